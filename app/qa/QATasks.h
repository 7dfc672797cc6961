#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

class Clock;

// What every QA mode's task does between its steps.
namespace QATasks {

// Waits `duration` on `clock`; a wait that ends early lets the next step follow at once.
QCoro::Task<void> pause(Clock &clock, std::chrono::milliseconds duration);
// Ends the application with `exitCode` once the event loop runs (also when the mode's
// task finishes before the loop has started).
void endApplication(int exitCode);

} // namespace QATasks
