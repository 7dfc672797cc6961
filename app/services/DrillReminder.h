#pragma once

#include "core/system/Calendar.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class Clock;
class DesktopNotifications;
class QSettings;
class SystemEvents;

// The daily drill reminder. The desktop keeps no schedule for us, so the program arms
// its own timer for the next start of the chosen hour while it runs; it is armed again
// at start-up and after a wake. When the hour comes and sentences are waiting, one
// desktop notification goes out (at most one a day); then the next day's is armed.
//
// Runs of schedule() may overlap (the switch flipped twice quickly, two hour changes):
// each run takes a new generation, and a run that is no longer the newest after its wait
// arms nothing. Main thread only.
class DrillReminder final : public QObject
{
    Q_OBJECT

public:
    // The switch's key, always in the standard settings domain.
    static inline const QString onKey = QStringLiteral("drillReminderOn");
    static inline const QString identifier = QStringLiteral("app.fexlo.drill-reminder");
    static QString title() { return QStringLiteral("Today's drill is ready"); }
    static QString body() { return QStringLiteral("3 sentences from your own messages. 2 minutes."); }

    enum class Outcome
    {
        armed,
        removed,     // asked for no reminder
        unavailable, // no notification service answered
        invalidHour, // the hour is not one of 0 to 23
        superseded,  // a newer run took over; this one armed nothing
    };
    // False only when a reminder was wanted and could not be armed.
    static bool allowed(Outcome outcome) { return outcome != Outcome::unavailable && outcome != Outcome::invalidHour; }
    static bool isValidHour(qint64 hour) { return hour >= 0 && hour <= 23; }

    // `waiting` counts the sentences ready for the drill when the hour comes.
    DrillReminder(DesktopNotifications *notifications, Clock &clock, std::function<qint64()> waiting,
                  Calendar calendar = Calendar::current(), QObject *parent = nullptr);

    // Removes the armed reminder, then, when `on`, arms the one for `hour`.
    QCoro::Task<Outcome> schedule(bool on, qint64 hour);
    // Re-arms after a wake: a reminder whose time passed during the sleep goes out now.
    void wake();
    void watch(SystemEvents &events);
    // At start-up: arms the reminder when the stored switch is on; nobody waits.
    void armFromSettings(const QSettings &standardDefaults, qint64 hour);

    // The armed reminder's time (UTC) and hour; nothing when none is armed.
    std::optional<QDateTime> pendingAt() const { return m_at; }
    std::optional<qint64> pendingHour() const { return m_at ? std::optional<qint64>(m_hour) : std::nullopt; }
    // The first start of `hour` after `now` in the calendar's zone.
    static QDateTime nextOccurrence(const QDateTime &now, qint64 hour, const Calendar &calendar);

Q_SIGNALS:
    void pendingChanged();
    // A reminder went out (true) or its hour came with nothing waiting (false).
    void fired(bool sent);

private:
    // Arms for the first start of `hour` after now and after `after`.
    void arm(qint64 hour, const QDateTime &after);
    void disarm();
    void fire();
    static QCoro::Task<void> send(DesktopNotifications *notifications);

    DesktopNotifications *m_notifications;
    Clock &m_clock;
    std::function<qint64()> m_waiting;
    Calendar m_calendar;
    quint64 m_generation = 0;
    QTimer m_timer;
    std::optional<QDateTime> m_at;
    qint64 m_hour = 20;
    std::optional<QDate> m_lastSent;
};
