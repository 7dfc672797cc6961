#pragma once

#include "core/system/Cancellation.h"
#include "core/system/Clock.h"
#include "core/system/Completion.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

namespace Deadline {

// Whether a running task finishes (with a value or an error) within `limit`: true when
// it does, false when the limit runs out first. The task is never cancelled here; after
// a false answer it keeps running to its end. Cancelling the caller does not end the
// wait early. Main thread only; `clock` must outlive the task.
template<typename T>
QCoro::Task<bool> wait(QCoro::Task<T> task, std::chrono::milliseconds limit, Clock &clock = Clock::system())
{
    // Settles once: whichever of the sleeper and the waiter comes first answers.
    Completion<bool> answer;
    auto stopSleeper = std::make_shared<CancellationSource>();

    [](Completion<bool> answer, std::shared_ptr<CancellationSource> stop, std::chrono::milliseconds limit,
       Clock *clock) -> QCoro::Task<void> {
        try {
            co_await clock->sleep(limit, stop->token());
        } catch (const OperationCancelled &) {
            co_return;
        }
        answer.resolve(false);
    }(answer, stopSleeper, limit, &clock);

    [](QCoro::Task<T> watched, Completion<bool> answer, std::shared_ptr<CancellationSource> stop) -> QCoro::Task<void> {
        try {
            co_await std::move(watched);
        } catch (...) {
            // An error counts as finished.
        }
        stop->cancel();
        answer.resolve(true);
    }(std::move(task), answer, stopSleeper);

    co_return co_await answer.wait();
}

} // namespace Deadline
