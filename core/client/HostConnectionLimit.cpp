/*
 * Counts the requests in flight per origin and queues those above perHost. acquire() either raises
 * the count or parks a waiter; when the last reference to a slot's holder goes, release() passes
 * the slot to the oldest waiter or lowers the count. A waiting coroutine keeps the shared state
 * alive by itself, while a slot refers to it weakly and may outlive it.
 */
#include "core/client/HostConnectionLimit.h"

#include "core/client/HttpRequest.h"

#include "core/system/Completion.h"

#include <QNetworkAccessManager>

#include <deque>
#include <map>

namespace {
struct Waiter
{
    Completion<> granted;
};
struct HostState
{
    int active = 0;
    std::deque<std::shared_ptr<Waiter>> waiters;
};
const char *const ownerName = "fexlo-host-connection-limit";
} // namespace

struct HostConnectionLimit::State
{
    std::map<QString, HostState> hosts;

    void release(const QString &key)
    {
        auto it = hosts.find(key);
        if (it == hosts.end())
            return;
        HostState &host = it->second;
        if (!host.waiters.empty()) {
            // The slot passes straight to the next waiter: the count stays.
            auto next = std::move(host.waiters.front());
            host.waiters.pop_front();
            next->granted.resolve();
            return;
        }
        // No one waits here, so the entry goes with its last slot, and active() reads a missing
        // entry as 0.
        if (--host.active <= 0)
            hosts.erase(it);
    }
};

struct HostConnectionLimit::Slot::Holder
{
    // Weak, so that a slot dropped after the session has ended finds no state and does nothing.
    std::weak_ptr<State> state;
    QString key;
    ~Holder()
    {
        if (auto owner = state.lock())
            owner->release(key);
    }
};

// Keeps a session's limit alive exactly as long as the session.
struct LimitOwner : QObject
{
    explicit LimitOwner(QObject *parent)
        : QObject(parent)
    {
        setObjectName(QLatin1String(ownerName));
    }
    HostConnectionLimit limit;
};

HostConnectionLimit::HostConnectionLimit()
    : m_state(std::make_shared<State>())
{
}

HostConnectionLimit::Slot &HostConnectionLimit::Slot::operator=(Slot &&other) noexcept = default;
HostConnectionLimit::Slot::~Slot() = default;

void HostConnectionLimit::Slot::release()
{
    m_holder.reset();
}

HostConnectionLimit &HostConnectionLimit::of(QNetworkAccessManager *session)
{
    // LimitOwner has no meta-object of its own: the lookup goes by name, and the cast relies on no
    // other child using that name.
    auto *owner = static_cast<LimitOwner *>(
        session->findChild<QObject *>(QLatin1String(ownerName), Qt::FindDirectChildrenOnly));
    if (!owner)
        owner = new LimitOwner(session);
    return owner->limit;
}

int HostConnectionLimit::active(const QUrl &url) const
{
    const auto it = m_state->hosts.find(HttpRequest::origin(url));
    return it == m_state->hosts.end() ? 0 : it->second.active;
}

QCoro::Task<HostConnectionLimit::Slot> HostConnectionLimit::acquire(QUrl url, CancellationToken token)
{
    token.throwIfCancelled();
    const QString key = HttpRequest::origin(url);
    std::shared_ptr<State> state = m_state;
    HostState &host = state->hosts[key];
    // With perHost 4 and four active, a fifth request queues; a release then hands it the slot and
    // the count stays 4. The check for waiters keeps a newcomer from overtaking them.
    if (host.active >= perHost || !host.waiters.empty()) {
        auto waiter = std::make_shared<Waiter>();
        host.waiters.push_back(waiter);
        bool cancelled = false;
        try {
            co_await waiter->granted.wait(token);
        } catch (const OperationCancelled &) {
            cancelled = true;
        }
        if (cancelled) {
            auto found = state->hosts.find(key);
            if (found != state->hosts.end())
                std::erase(found->second.waiters, waiter);
            throw OperationCancelled();
        }
    } else {
        ++host.active;
    }
    Slot slot;
    slot.m_holder = std::make_shared<Slot::Holder>();
    slot.m_holder->state = state;
    slot.m_holder->key = key;
    co_return slot;
}
