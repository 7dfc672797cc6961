#pragma once

#include <functional>

class QQuickWindow;

// Time from the check shortcut to the panel's first frame on screen. The shortcut road
// begins a timing; showing the panel arms the first-frame detection; the window's first
// swapped frame ends it. Main thread only; the state lives for the program's life.
namespace PanelTiming {

// Starts (or restarts) a timing.
void beginTiming();
// Called right after the panel is shown: records the work before the show and waits for
// the window's next swapped frame. Does nothing when no timing is in progress or there
// is no window.
void armFirstFrame(QQuickWindow *window);
// Ends the timing at the first frame: logs "panel open <ms> ms" and calls the hook.
// A later call only drops the frame connection.
void endTiming();

// The panel closed before its first frame: the timing in progress is dropped, unlogged,
// so that the next opening starts its own.
void dropTiming();

// Milliseconds from the begin to the moment the panel was shown.
double workBeforeOrderFrontMs();
bool inProgress();
// The measurement modes' hook, called once per finished timing with the milliseconds.
void setOnFirstFrame(std::function<void(double)> hook);
// The monotonic clock in seconds; tests put a fake one in (nothing restores the real
// one but passing an empty function).
void setClockForTesting(std::function<double()> seconds);
void resetForTesting();

} // namespace PanelTiming
