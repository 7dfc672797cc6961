#pragma once

#include "tests/support/FakeClock.h"

#include <QCoreApplication>

#include <chrono>
#include <optional>

// Runs a task to its end while moving the fake clock on, one millisecond at a time,
// whenever the task waits on it; the clock then tells how long the task took.
template<typename T>
std::optional<T> driveWithClock(QCoro::Task<T> task, FakeClock &clock, int maxSteps = 200000)
{
    std::optional<T> result;
    bool done = false;
    [](QCoro::Task<T> inner, std::optional<T> &out, bool &finished) -> QCoro::Task<void> {
        out.emplace(co_await std::move(inner));
        finished = true;
    }(std::move(task), result, done);
    for (int step = 0; !done && step < maxSteps; ++step) {
        QCoreApplication::processEvents();
        if (!done && clock.pendingSleeps() > 0)
            clock.advance(std::chrono::milliseconds(1));
    }
    return result;
}
