#pragma once

#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>

class Clock;
class GlobalShortcuts;
class HotkeyGrabber;
class SystemEvents;
class TrustCheck;

// Notices when a global shortcut's grab has silently gone (after sleep, a screen or
// session change, or at any time) and registers the shortcuts again: a check every
// 120 s, and a forced re-arm 1.5 s after each wake. Started once and never stopped.
// Main thread only.
class HotkeyWatchdog final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds checkInterval{120};
    static constexpr std::chrono::milliseconds wakeDelay{1500};

    HotkeyWatchdog(GlobalShortcuts &shortcuts, HotkeyGrabber &grabber, SystemEvents &events, TrustCheck &trust,
                   Clock &clock, QStringList names, QObject *parent = nullptr);
    ~HotkeyWatchdog() override;

    void start();
    void probeHotkeys(const QString &reason, bool force);
    void rearmHotkeys(const QString &reason);
    void wakePath(const QString &reason);
    // A menu of this program is on screen (its key grab keeps our shortcuts from firing).
    bool menuIsOpen() const;
    // Replaces the menu test (tests).
    void setMenuTest(std::function<bool()> test) { m_menuTest = std::move(test); }

    int rearmCount() const { return m_rearmCount; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // "checkText=ok translateText=DEAD" for the names that have a combination.
    QString probeLine();
    bool probe(const QString &name);
    QCoro::Task<void> timerLoop(CancellationToken token);
    QCoro::Task<void> delayedCheck(QString reason, CancellationToken token);

    GlobalShortcuts &m_shortcuts;
    HotkeyGrabber &m_grabber;
    SystemEvents &m_events;
    TrustCheck &m_trust;
    Clock &m_clock;
    QStringList m_names;
    QList<QMetaObject::Connection> m_observers;
    bool m_timerRunning = false;
    int m_rearmCount = 0;
    std::function<bool()> m_menuTest;
    CancellationSource m_lifetime;
};
