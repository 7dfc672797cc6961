#pragma once

#include "app/windows/StoredDrillItem.h"
#include "core/learning/DrillQueue.h"
#include "core/learning/ReviewCard.h"
#include "core/system/Calendar.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class Clock;
class DayChangeWatcher;
class ModelContext;
class Preferences;

// The daily drill: today's items asked one after the other. The user writes the answer
// from memory and checks it, or shows the answer; then grades it Again, Good or Easy. A
// grade reviews the item's card and saves the store at once; Again brings the item back
// once more later in the drill. Each check of a mistake's typed answer goes to
// `sendAnswer` (the service report; it decides whether anything is sent).
//
// The view shows one of three states: "item", "finished" or "nothingDue". Only a grade
// changes a card: a drill closed after a check but before a grade leaves the item as it
// was, due as before. Main thread only.
class DrillViewModel final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window's owner")

    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QString progress READ progress NOTIFY changed)
    Q_PROPERTY(QString instruction READ instruction NOTIFY changed)
    Q_PROPERTY(QString prompt READ prompt NOTIFY changed)
    Q_PROPERTY(QString answer READ answer WRITE setAnswer NOTIFY answerChanged)
    Q_PROPERTY(bool revealed READ revealed NOTIFY changed)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY answerChanged)
    Q_PROPERTY(QString verdict READ verdict NOTIFY changed)
    Q_PROPERTY(bool correct READ correct NOTIFY changed)
    // The expected answer as rich text, user text escaped, the highlight set semibold and
    // underlined in the appearance's yellow.
    Q_PROPERTY(QString expectedAnswerText READ expectedAnswerText NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    // One map per grade button, in order: title, key (the keycap it answers to), help,
    // isDefault.
    Q_PROPERTY(QVariantList gradeButtons READ gradeButtons NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)
    Q_PROPERTY(bool canPracticeAnyway READ canPracticeAnyway NOTIFY changed)

public:
    struct Routes
    {
        // Reports a checked answer to a mistake with its server id (may be nothing).
        std::function<void(std::optional<qint64> remoteID, QString answer)> sendAnswer;
        // Closes the drill window.
        std::function<void()> close;
    };
    // Fills the first item without typing (the screenshot scenes).
    struct Preset
    {
        std::optional<QString> answer;
        bool reveal = false;
    };

    DrillViewModel(ModelContext &context, Preferences &prefs, Clock &clock, Routes routes,
                   std::optional<Preset> preset = std::nullopt, Calendar calendar = Calendar::current(),
                   QObject *parent = nullptr);
    ~DrillViewModel() override;

    static QString windowTitle() { return QStringLiteral("Today's Drill"); }
    // The grade buttons' texts for a card, after a right answer or not.
    static QVariantList gradeButtons(const ReviewCard &card, bool correct);

    QString state() const;
    QString caption() const;
    QString progress() const;
    QString instruction() const;
    QString prompt() const;
    QString answer() const { return m_answer; }
    void setAnswer(const QString &answer);
    bool revealed() const { return m_revealed; }
    bool canCheck() const;
    QString verdict() const;
    bool correct() const { return m_correct; }
    QString expectedAnswerText() const;
    // `expected` escaped, its first case-insensitive occurrence of `highlight` semibold
    // and underlined in `underline`.
    static QString expectedAnswerRichText(const QString &expected, const QString &highlight, const QColor &underline);
    QString explanation() const;
    QVariantList gradeButtons() const;
    QString summary() const;
    QString emptyTitle() const;
    QString emptyText() const;
    QString emptySymbol() const;
    bool canPracticeAnyway() const;
    // The current identities of the drill, in asking order (for tests and logs).
    QStringList queue() const { return m_queue ? m_queue->items() : QStringList(); }

    // Plans today's drill afresh.
    Q_INVOKABLE void start();
    Q_INVOKABLE void check();
    Q_INVOKABLE void showAnswer();
    // 0 again, 1 good, 2 easy.
    Q_INVOKABLE void grade(int index);
    // Plans again with items not yet due.
    Q_INVOKABLE void practiceMore();
    Q_INVOKABLE void close();
    // The window's keys: Return runs the default button (or checks while answering, even
    // with an empty field); 1, 2 and 3 grade unless that grade is the default; Escape
    // closes the window. True when the key was used.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

Q_SIGNALS:
    void changed();
    void answerChanged();

private:
    void reload();
    std::optional<StoredDrillItem> currentItem() const;
    void checkAnswer(const StoredDrillItem &item, bool giveUp);
    void gradeAnswer(Grade grade);
    Grade defaultGrade() const { return m_correct ? Grade::good : Grade::again; }
    void dayChanged();

    ModelContext &m_context;
    Preferences &m_prefs;
    Clock &m_clock;
    Routes m_routes;
    std::optional<Preset> m_preset;
    Calendar m_calendar;
    QList<std::shared_ptr<MistakeRecord>> m_mistakes;
    QList<std::shared_ptr<ChunkRecord>> m_chunks;
    std::optional<DrillQueue> m_queue;
    QString m_answer;
    bool m_revealed = false;
    bool m_correct = false;
    // First-try result per item identity, in the order they were graded.
    QHash<QString, bool> m_results;
    bool m_practiceAhead = false;
    DayChangeWatcher *m_dayWatcher = nullptr;
};
