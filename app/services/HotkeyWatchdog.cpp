/*
 * Checks that the registered shortcuts still hold their key grabs and takes the grabs anew when
 * they don't. start() connects the system events, starts timerLoop() and probes once; a wake event
 * goes through wakePath() to delayedCheck(), which forces a re-arm. Both routes meet in
 * probeHotkeys(), and rearmHotkeys() works through GlobalShortcuts rather than the grabber. The
 * waiting coroutines take their tokens from m_lifetime and end with the object.
 */
#include "app/services/HotkeyWatchdog.h"

#include "app/platform/HotkeyGrabber.h"
#include "app/platform/SystemEvents.h"
#include "app/platform/TrustCheck.h"
#include "app/services/GlobalShortcuts.h"
#include "core/system/Clock.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QWidget>

Q_LOGGING_CATEGORY(lcWake, "ai.tessolt.fexlo.mac.wake")

HotkeyWatchdog::HotkeyWatchdog(GlobalShortcuts &shortcuts, HotkeyGrabber &grabber, SystemEvents &events,
                               TrustCheck &trust, Clock &clock, QStringList names, QObject *parent)
    : QObject(parent)
    , m_shortcuts(shortcuts)
    , m_grabber(grabber)
    , m_events(events)
    , m_trust(trust)
    , m_clock(clock)
    , m_names(std::move(names))
{
}

HotkeyWatchdog::~HotkeyWatchdog()
{
    // Ends the sleeping coroutines with OperationCancelled, so that none goes on to use the
    // members of a destroyed object.
    m_lifetime.cancel();
    for (const auto &observer : std::as_const(m_observers))
        disconnect(observer);
    if (qApp)
        qApp->removeEventFilter(this);
}

void HotkeyWatchdog::start()
{
    m_observers.append(connect(&m_events, &SystemEvents::willSleep, this,
                               [] { qCInfo(lcWake) << "wake path: will sleep"; }));
    m_observers.append(connect(&m_events, &SystemEvents::didWake, this, [this] { wakePath(QStringLiteral("didWake")); }));
    m_observers.append(connect(&m_events, &SystemEvents::screensDidWake, this,
                               [this] { wakePath(QStringLiteral("screensDidWake")); }));
    m_observers.append(connect(&m_events, &SystemEvents::sessionDidBecomeActive, this,
                               [this] { wakePath(QStringLiteral("sessionDidBecomeActive")); }));
    // Menus opening and closing, for the log.
    if (qApp)
        qApp->installEventFilter(this);
    if (!m_timerRunning) {
        m_timerRunning = true;
        timerLoop(m_lifetime.token());
    }
    probeHotkeys(QStringLiteral("launch"), false);
    qCInfo(lcWake).noquote() << "watchdog started:" << probeLine();
}

bool HotkeyWatchdog::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application, the filter sees events for objects all over the program, so
    // the cheap type test comes first. It returns false to let them through.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && qobject_cast<QMenu *>(watched)) {
        if (event->type() == QEvent::Show)
            qCDebug(lcWake) << "menu tracking began";
        else
            qCDebug(lcWake) << "menu tracking ended";
    }
    return false;
}

QCoro::Task<void> HotkeyWatchdog::timerLoop(CancellationToken token)
{
    try {
        while (true) {
            co_await m_clock.sleep(checkInterval, token);
            probeHotkeys(QStringLiteral("timer"), false);
        }
    } catch (const OperationCancelled &) {
        // The watchdog is gone.
    }
}

// The reason is taken by value because the coroutine goes on after the caller's string is gone.
// Two wake signals in a row, such as didWake and screensDidWake, each get their own check.
QCoro::Task<void> HotkeyWatchdog::delayedCheck(QString reason, CancellationToken token)
{
    try {
        co_await m_clock.sleep(wakeDelay, token);
    } catch (const OperationCancelled &) {
        co_return;
    }
    probeHotkeys(reason, true);
}

void HotkeyWatchdog::wakePath(const QString &reason)
{
    qCInfo(lcWake).noquote() << QStringLiteral("wake path: %1 accessibility=%2")
                                    .arg(reason, m_trust.isTrusted() ? QStringLiteral("trusted")
                                                                     : QStringLiteral("not trusted"));
    delayedCheck(reason, m_lifetime.token());
}

bool HotkeyWatchdog::menuIsOpen() const
{
    if (m_menuTest)
        return m_menuTest();
    const auto widgets = QApplication::topLevelWidgets();
    // Goes by class name: a visible top-level widget counts when its name contains Menu with a
    // capital M, QMenu included.
    return std::any_of(widgets.cbegin(), widgets.cend(), [](const QWidget *widget) {
        return widget->isVisible() && QString::fromLatin1(widget->metaObject()->className()).contains(QLatin1String("Menu"));
    });
}

bool HotkeyWatchdog::probe(const QString &name)
{
    const auto combination = m_shortcuts.shortcut(name);
    return combination && m_grabber.isHeld(*combination);
}

QString HotkeyWatchdog::probeLine()
{
    QStringList states;
    for (const QString &name : std::as_const(m_names)) {
        if (m_shortcuts.shortcut(name))
            states.append(name + (probe(name) ? QStringLiteral("=ok") : QStringLiteral("=DEAD")));
    }
    return states.join(QLatin1Char(' '));
}

void HotkeyWatchdog::probeHotkeys(const QString &reason, bool force)
{
    // With a menu open nothing is probed or re-armed, even when forced; it is left to a later
    // check.
    if (menuIsOpen())
        return;
    QStringList dead;
    for (const QString &name : std::as_const(m_names)) {
        // A name without a grab of its own, because it is paused or another application has its
        // keys, isn't dead and is left out.
        if (m_shortcuts.shortcut(name) && m_shortcuts.isRegistered(name) && !probe(name))
            dead.append(name);
    }
    if (dead.isEmpty()) {
        // After a wake the grabs are renewed though they look alive, which also gives a name whose
        // earlier grab failed another try.
        if (force)
            rearmHotkeys(reason);
        return;
    }
    qCCritical(lcWake).noquote() << QStringLiteral("hotkey dead after %1: %2; re-arming").arg(reason, dead.join(QLatin1Char(',')));
    rearmHotkeys(reason);
}

void HotkeyWatchdog::rearmHotkeys(const QString &reason)
{
    ++m_rearmCount;
    // Only what is switched on now: a paused shortcut stays released, else its keys would
    // be grabbed system-wide and swallowed while its handler does nothing.
    QStringList enabled;
    for (const QString &name : m_names) {
        if (m_shortcuts.isEnabled(name))
            enabled.append(name);
    }
    // Disabling first matters: enable() alone would find the same combination in m_live and return
    // without grabbing again.
    m_shortcuts.disable(enabled);
    m_shortcuts.enable(enabled);
    qCInfo(lcWake).noquote() << QStringLiteral("hotkeys re-armed (%1): %2").arg(reason, probeLine());
}
