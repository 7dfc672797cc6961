#pragma once

#include "core/system/Cancellation.h"
#include "core/system/Completion.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <type_traits>
#include <utility>

// Work too long for the event loop, done on a worker thread of the global pool. `work`
// runs there and must touch nothing the main thread changes: it captures copies of
// what it reads. Its result comes back to the main thread through the application
// object; nothing comes back once the program is ending.

// Hands the result of `work` to `deliver(result)` on the main thread.
template<typename Work, typename Deliver>
void runOffThread(Work work, Deliver deliver)
{
    QThreadPool::globalInstance()->start([work = std::move(work), deliver = std::move(deliver)]() mutable {
        auto result = work();
        QCoreApplication *application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [deliver = std::move(deliver), result = std::move(result)]() mutable { deliver(std::move(result)); },
            Qt::QueuedConnection);
    });
}

// Hands the result of `work` to `deliver(receiver, result)` on the main thread, unless
// the receiver is gone by then.
template<typename Receiver, typename Work, typename Deliver>
void runOffThread(Receiver *receiver, Work work, Deliver deliver)
{
    QPointer<Receiver> target(receiver);
    runOffThread(std::move(work), [target, deliver = std::move(deliver)](auto result) mutable {
        if (target)
            deliver(*target, std::move(result));
    });
}

// The result of `work`, awaited on the main thread; OperationCancelled when `cancel` is
// cancelled first (the work still runs to its end, and its result is dropped).
template<typename Work>
QCoro::Task<std::invoke_result_t<Work>> awaitOffThread(Work work, CancellationToken cancel)
{
    using Result = std::invoke_result_t<Work>;
    Completion<Result> done;
    runOffThread(std::move(work), [done](Result result) mutable { done.resolve(std::move(result)); });
    Result result = co_await done.wait(cancel);
    // A result that arrived in the same turn as the cancellation is dropped as well.
    cancel.throwIfCancelled();
    co_return result;
}
