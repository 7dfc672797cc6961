#pragma once

#include "core/FexloCoreExport.h"
#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

// Holds one session to a fixed number of requests per host at once (Qt 6.4's network
// access manager has no setting for it). A request takes a slot before it is sent and
// gives it back when its reply is over; further requests to that host wait in order.
// Main thread only.
class FEXLOCORE_EXPORT HostConnectionLimit
{
public:
    static constexpr int perHost = 4;

    // A taken slot; dropping it frees the slot for the next waiter.
    class FEXLOCORE_EXPORT Slot
    {
    public:
        Slot() = default;
        Slot(Slot &&other) noexcept = default;
        Slot &operator=(Slot &&other) noexcept;
        Slot(const Slot &) = delete;
        Slot &operator=(const Slot &) = delete;
        ~Slot();
        void release();

    private:
        friend class HostConnectionLimit;
        struct Holder;
        std::shared_ptr<Holder> m_holder;
    };

    // The limit that belongs to `session` (made on first use, lives as long as it).
    static HostConnectionLimit &of(QNetworkAccessManager *session);

    // Waits for a free slot for the host of `url`; throws OperationCancelled when `token`
    // is cancelled first.
    QCoro::Task<Slot> acquire(QUrl url, CancellationToken token);

    // Requests to the host of `url` holding a slot now.
    int active(const QUrl &url) const;

    struct State;

private:
    HostConnectionLimit();
    std::shared_ptr<State> m_state;
    friend struct LimitOwner;
};
