#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <utility>

// Runs `work` on a worker thread of the global pool and hands its result to
// `deliver(receiver, result)` on the main thread. The result travels through the
// application object, which outlives every receiver; nothing is delivered once the
// receiver is gone or the program is ending.
template<typename Receiver, typename Work, typename Deliver>
void runOffThread(Receiver *receiver, Work work, Deliver deliver)
{
    QPointer<Receiver> target(receiver);
    QThreadPool::globalInstance()->start([target, work = std::move(work), deliver = std::move(deliver)]() mutable {
        auto result = work();
        QCoreApplication *application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [target, deliver = std::move(deliver), result = std::move(result)]() mutable {
                if (target)
                    deliver(*target, std::move(result));
            },
            Qt::QueuedConnection);
    });
}
