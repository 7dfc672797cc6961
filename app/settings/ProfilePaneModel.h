#pragma once

#include "core/models/Vocabulary.h"
#include "core/system/Calendar.h"

#include <QDateTime>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class CheckEvent;
class ChunkRecord;
class Clock;
class MistakeRecord;
class ModelContext;
class Preferences;

// The Profile pane: the user id, the level, the category the drill favours now (the
// "current gap" of the last 14 days) and this week's figures, read from the local store
// again whenever it is saved; and a button that opens the profile window. Main thread
// only. QML: ProfilePane.qml.
class ProfilePaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings window")

    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QString userID READ userID NOTIFY changed)
    Q_PROPERTY(QString levelText READ levelText NOTIFY changed)
    Q_PROPERTY(QString gapText READ gapText NOTIFY changed)
    Q_PROPERTY(QString englishFirstText READ englishFirstText NOTIFY changed)
    Q_PROPERTY(QString learningText READ learningText NOTIFY changed)
    Q_PROPERTY(QString masteredText READ masteredText NOTIFY changed)

public:
    // What the pane shows of the store.
    struct Figures
    {
        QString gap;
        QString englishFirst;
        QString learning;
        QString mastered;
        bool operator==(const Figures &) const = default;
    };

    ProfilePaneModel(Preferences &prefs, ModelContext &context, Clock &clock, std::function<void()> openProfile,
                     Calendar calendar = Calendar::current(), QObject *parent = nullptr);

    static Figures figures(const QList<std::shared_ptr<MistakeRecord>> &mistakes,
                           const QList<std::shared_ptr<ChunkRecord>> &chunks,
                           const QList<std::shared_ptr<CheckEvent>> &events, ExplainLanguage explainIn,
                           const QDateTime &now, const Calendar &calendar);

    static QVariantMap texts();
    QString userID() const;
    QString levelText() const;
    QString gapText() const { return current().gap; }
    QString englishFirstText() const { return current().englishFirst; }
    QString learningText() const { return current().learning; }
    QString masteredText() const { return current().mastered; }

    Q_INVOKABLE void openMistakeProfile();

Q_SIGNALS:
    void changed();

private:
    Figures current() const;

    Preferences &m_prefs;
    ModelContext &m_context;
    Clock &m_clock;
    std::function<void()> m_openProfile;
    Calendar m_calendar;
};
