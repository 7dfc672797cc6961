/*
 * Measures how long the panel takes from a begun timing to its window's first swapped frame. One
 * shared state carries the start time, the hook and the frame connection from call to call. The
 * order is begin, arm, then the frame signal ends it; arming without a begun timing does nothing.
 */
#include "app/panel/PanelTiming.h"

#include "app/panel/PanelLog.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QQuickWindow>

#include <cstdio>

namespace PanelTiming {
namespace {

struct State
{
    double start = 0;
    bool ended = true;
    double workBeforeOrderFrontMs = 0;
    QMetaObject::Connection link;
    std::function<void(double)> onFirstFrame;
    std::function<double()> clock;
};

State &state()
{
    static State shared;
    return shared;
}

double now()
{
    if (state().clock)
        return state().clock();
    // Counts from the first call, so a single value means little; only differences between two are
    // used.
    static QElapsedTimer monotonic = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return double(monotonic.nsecsElapsed()) / 1e9;
}

} // namespace

void beginTiming()
{
    state().start = now();
    state().ended = false;
}

void dropTiming()
{
    State &s = state();
    s.ended = true;
    QObject::disconnect(s.link);
}

void armFirstFrame(QQuickWindow *window)
{
    State &s = state();
    if (s.ended || !window)
        return;
    // With a start of 10.0 s and now at 10.25 s this stores 250.
    s.workBeforeOrderFrontMs = (now() - s.start) * 1000;
    // Arming twice keeps a single connection, to the latest window.
    QObject::disconnect(s.link);
    s.link = QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { endTiming(); });
}

void endTiming()
{
    State &s = state();
    QObject::disconnect(s.link);
    s.link = {};
    if (s.ended)
        return;
    const double start = s.start;
    s.start = 0;
    // Settled before the hook runs, so a hook may begin the next timing.
    s.ended = true;
    const double ms = (now() - start) * 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms);
    qCInfo(panelLog).noquote() << "panel open" << text << "ms";
    if (s.onFirstFrame)
        s.onFirstFrame(ms);
}

double workBeforeOrderFrontMs()
{
    return state().workBeforeOrderFrontMs;
}

bool inProgress()
{
    return !state().ended;
}

void setOnFirstFrame(std::function<void(double)> hook)
{
    state().onFirstFrame = std::move(hook);
}

void setClockForTesting(std::function<double()> seconds)
{
    state().clock = std::move(seconds);
}

void resetForTesting()
{
    QObject::disconnect(state().link);
    state() = State{};
}

} // namespace PanelTiming
