/*
 * Keeps one single-shot timer aimed at the next start of the chosen hour. schedule() drops the old
 * target, waits to hear whether notifications can be shown, then calls arm(); fire() sends if
 * sentences are waiting and arms the following day, so the chain keeps itself going. m_at is the
 * state they share: a value means armed, and wake() and fire() do nothing without it.
 */
#include "app/services/DrillReminder.h"

#include "app/platform/DesktopNotifications.h"
#include "app/platform/SystemEvents.h"
#include "app/services/SettingsValues.h"
#include "core/system/Clock.h"

#include <QTimeZone>

#include <algorithm>

DrillReminder::DrillReminder(DesktopNotifications *notifications, Clock &clock, std::function<qint64()> waiting,
                             Calendar calendar, QObject *parent)
    : QObject(parent)
    , m_notifications(notifications)
    , m_clock(clock)
    , m_waiting(std::move(waiting))
    , m_calendar(std::move(calendar))
{
    m_timer.setSingleShot(true);
    // A coarse timer may end minutes early over a day.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DrillReminder::fire);
}

void DrillReminder::watch(SystemEvents &events)
{
    connect(&events, &SystemEvents::didWake, this, &DrillReminder::wake);
}

void DrillReminder::armFromSettings(const QSettings &standardDefaults, qint64 hour)
{
    if (SettingsValues::readBool(standardDefaults, onKey).value_or(false))
        schedule(true, hour);
}

QDateTime DrillReminder::nextOccurrence(const QDateTime &now, qint64 hour, const Calendar &calendar)
{
    const QTimeZone zone = calendar.timeZone();
    QDate day = calendar.dayOf(now);
    // The comparison is strict: with hour 20, 19:30 gives today at 20:00, while exactly 20:00
    // gives tomorrow. A day on which that hour has no valid time is passed over.
    for (int step = 0; step < 3; ++step, day = day.addDays(1)) {
        const QDateTime candidate(day, QTime(int(hour), 0), zone);
        if (candidate.isValid() && candidate > now)
            return candidate.toUTC();
    }
    return QDateTime(day, QTime(int(hour), 0), zone).toUTC();
}

QCoro::Task<DrillReminder::Outcome> DrillReminder::schedule(bool on, qint64 hour)
{
    // Counts up for switching off too, so a run still waiting to arm finds itself outdated.
    const quint64 generation = ++m_generation;
    // Done before the checks, so a run that ends in invalidHour or unavailable leaves no older
    // reminder behind.
    disarm();
    if (!on)
        co_return Outcome::removed;
    if (!isValidHour(hour))
        co_return Outcome::invalidHour;
    if (!m_notifications)
        co_return Outcome::unavailable;
    QPointer<DrillReminder> self(this);
    auto asked = m_notifications->isAvailable();
    const bool available = co_await std::move(asked);
    // The object may be deleted during the wait, so self is tested before the member is read.
    if (!self || generation != m_generation)
        co_return Outcome::superseded;
    if (!available)
        co_return Outcome::unavailable;
    arm(hour, {});
    co_return Outcome::armed;
}

void DrillReminder::arm(qint64 hour, const QDateTime &after)
{
    const QDateTime now = m_clock.now();
    m_hour = hour;
    m_at = nextOccurrence(after.isValid() && after > now ? after : now, hour, m_calendar);
    m_timer.start(std::max<qint64>(0, now.msecsTo(*m_at)));
    Q_EMIT pendingChanged();
}

void DrillReminder::disarm()
{
    m_timer.stop();
    if (!m_at)
        return;
    m_at.reset();
    Q_EMIT pendingChanged();
}

void DrillReminder::wake()
{
    if (!m_at)
        return;
    // Timers don't count the time asleep: measure again from the clock.
    if (m_clock.now() >= *m_at)
        fire();
    else
        m_timer.start(std::max<qint64>(0, m_clock.now().msecsTo(*m_at)));
}

void DrillReminder::fire()
{
    if (!m_at)
        return;
    const QDateTime due = *m_at;
    // A timer ending just before midnight for hour 0 must count for the day it was due, else the
    // day before, already sent, would block it.
    const QDate today = m_calendar.dayOf(due > m_clock.now() ? due : m_clock.now());
    const bool deliver = m_lastSent != today && m_waiting && m_waiting() > 0;
    if (deliver) {
        m_lastSent = today;
        send(m_notifications);
    }
    arm(m_hour, due); // the next day's, however early the timer ended
    Q_EMIT fired(deliver);
}

QCoro::Task<void> DrillReminder::send(DesktopNotifications *notifications)
{
    if (!notifications)
        co_return;
    // Nothing to do when it was not taken: the next day's reminder is armed either way.
    auto sending = notifications->notify(title(), body());
    co_await std::move(sending);
}
