#pragma once

#include "app/services/APIRouter.h"
#include "app/windows/WindowKind.h"
#include "core/learning/EnglishFirstStats.h"
#include "core/learning/MistakeProfile.h"
#include "core/system/Calendar.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class Clock;
class DayChangeWatcher;
class ModelContext;
class Preferences;

// The popover under the tray item: the user's day (streak, current gap, English-first
// share, today's drill, top mistakes) and the main entry points. Every figure is computed
// afresh from the store on each change (store saved, connection, explanation language,
// the day turning, the popover shown). Every row but Quit closes the popover first.
// Main thread only.
class MenuBarViewModel final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the popover's owner")

    Q_PROPERTY(QString brandName READ brandName CONSTANT)
    Q_PROPERTY(QString connectionState READ connectionState NOTIFY changed)
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY changed)
    Q_PROPERTY(QString streakText READ streakText NOTIFY changed)
    Q_PROPERTY(bool firstRun READ firstRun NOTIFY changed)
    Q_PROPERTY(QString hintTitle READ hintTitle CONSTANT)
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)
    Q_PROPERTY(QString gapLabel READ gapLabel NOTIFY changed)
    Q_PROPERTY(QString gapWrong READ gapWrong NOTIFY changed)
    Q_PROPERTY(QString gapFix READ gapFix NOTIFY changed)
    Q_PROPERTY(QString englishFirstValue READ englishFirstValue NOTIFY changed)
    Q_PROPERTY(double englishShare READ englishShare NOTIFY changed)
    Q_PROPERTY(QString drillValue READ drillValue NOTIFY changed)
    // One map per category: title, value, bar (0 to 1).
    Q_PROPERTY(QVariantList topMistakes READ topMistakes NOTIFY changed)
    // One map per menu row: title, shortcut.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString quitTitle READ quitTitle CONSTANT)

public:
    struct Routes
    {
        std::function<void()> checkText;
        std::function<void(WindowKind)> openWindow;
        std::function<void()> closePopover;
        // The update check; without it there is no updates row.
        std::function<void()> checkForUpdates;
        std::function<void()> quit;
        // The check shortcut as shown ("Ctrl+Alt+Y"); empty when none is set.
        std::function<QString()> checkTextShortcut;
    };

    MenuBarViewModel(ModelContext &context, Preferences &prefs, APIRouter &router, Clock &clock, Routes routes,
                     Calendar calendar = Calendar::current(), QObject *parent = nullptr);
    ~MenuBarViewModel() override;

    // The figures, from the statistics they show.
    static QString englishFirstValue(const EnglishFirstStats &stats);
    static double englishShare(const EnglishFirstStats &stats);
    static QString drillValue(qint64 due);
    static QString drillRowTitle(qint64 due);
    static QString streakText(qint64 streak);
    static QVariantList topMistakes(const MistakeProfile &profile);
    static QString connectionText(const APIRouter::Connection &connection);

    QString brandName() const;
    QString connectionState() const;
    QString connectionText() const;
    QString streakText() const { return streakText(m_streak); }
    bool firstRun() const { return m_firstRun; }
    static QString hintTitle() { return QStringLiteral("Fix your first message"); }
    QString hintText() const;
    QString gapLabel() const { return m_gapLabel; }
    QString gapWrong() const { return m_gapWrong; }
    QString gapFix() const { return m_gapFix; }
    QString englishFirstValue() const { return englishFirstValue(m_englishFirst); }
    double englishShare() const { return englishShare(m_englishFirst); }
    QString drillValue() const { return drillValue(m_due); }
    QVariantList topMistakes() const { return topMistakes(m_profile); }
    QVariantList rows() const;
    QString quitTitle() const;

    // Reads the store again (the popover is about to show).
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void activateRow(int index);
    Q_INVOKABLE void quit();
    // Ctrl+J, Ctrl+P, Ctrl+comma and Ctrl+Q act on their rows. True when the key was used.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

Q_SIGNALS:
    void changed();

private:
    enum class Row { checkText, drill, profile, settings, updates };
    QList<Row> rowKinds() const;
    void run(Row row);

    ModelContext &m_context;
    Preferences &m_prefs;
    APIRouter &m_router;
    Clock &m_clock;
    Routes m_routes;
    Calendar m_calendar;
    DayChangeWatcher *m_dayWatcher = nullptr;

    bool m_firstRun = true;
    qint64 m_streak = 0;
    QString m_gapLabel;
    QString m_gapWrong;
    QString m_gapFix;
    EnglishFirstStats m_englishFirst;
    qint64 m_due = 0;
    MistakeProfile m_profile;
};
