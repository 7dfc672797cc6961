/*
 * Connects sources and tokens through one shared state: a source sets its flag and runs the
 * callbacks, while tokens read the flag or register callbacks. Sources and tokens own the state,
 * so a token still works after its source is gone; registrations refer to it weakly and do not
 * keep it alive. Nothing here locks, so all use has to stay on one thread.
 */
#include "core/system/Cancellation.h"

#include <map>
#include <vector>

namespace detail {
struct CancelState
{
    bool cancelled = false;
    // Starts at 1, leaving 0 for an empty registration.
    quint64 nextId = 1;
    // Ids only grow and the map is ordered by id, so callbacks run in the order they were
    // registered.
    std::map<quint64, std::function<void()>> callbacks;

    void cancel()
    {
        if (cancelled)
            return;
        // Set before any callback runs: a nested cancel() then returns at once, and a callback
        // registered meanwhile is called directly instead of being stored.
        cancelled = true;
        // Callbacks may unregister others or drop this state's owners: take them out first.
        auto pending = std::move(callbacks);
        // The standard does not promise that a moved-from map is empty, so it is cleared
        // explicitly.
        callbacks.clear();
        for (auto &[id, callback] : pending)
            callback();
    }
};
} // namespace detail

const char *OperationCancelled::what() const noexcept
{
    return "operation cancelled";
}

CancellationToken::CancellationToken() = default;

CancellationToken::CancellationToken(std::shared_ptr<detail::CancelState> state)
    : m_state(std::move(state))
{
}

bool CancellationToken::isCancelled() const
{
    return m_state && m_state->cancelled;
}

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled())
        throw OperationCancelled();
}

CancellationToken::Registration CancellationToken::onCancel(std::function<void()> callback) const
{
    Registration registration;
    // A default-made token has no state and can never be cancelled, so the callback is dropped.
    if (!m_state)
        return registration;
    if (m_state->cancelled) {
        // Runs before onCancel() returns, so the callback cannot rely on the caller already
        // holding the registration.
        callback();
        return registration;
    }
    const quint64 id = m_state->nextId++;
    m_state->callbacks.emplace(id, std::move(callback));
    registration.m_state = m_state;
    registration.m_id = id;
    return registration;
}

// Leaves the other registration empty, so its destructor does not unregister the callback that
// moved here.
CancellationToken::Registration::Registration(Registration &&other) noexcept
    : m_state(std::move(other.m_state))
    , m_id(std::exchange(other.m_id, 0))
{
}

CancellationToken::Registration &CancellationToken::Registration::operator=(Registration &&other) noexcept
{
    if (this != &other) {
        // Unregisters the callback held so far before taking over the other one.
        reset();
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

CancellationToken::Registration::~Registration()
{
    reset();
}

void CancellationToken::Registration::reset()
{
    // If the state is gone, its callbacks went with it. After a cancellation the id is no longer
    // in the map and erase() does nothing, so repeated resets have no further effect.
    if (auto state = m_state.lock())
        state->callbacks.erase(m_id);
    m_state.reset();
    m_id = 0;
}

CancellationSource::CancellationSource()
    : m_state(std::make_shared<detail::CancelState>())
{
}

CancellationSource::CancellationSource(const CancellationToken &parent)
    : CancellationSource()
{
    // Held weakly so that the parent's callback list does not keep this state alive.
    std::weak_ptr<detail::CancelState> weak = m_state;
    // If the parent is already cancelled, the callback runs during this call and the new source
    // starts out cancelled. A registration can only be moved, so a shared pointer keeps sources
    // copyable; the link ends with the last copy.
    m_parentLink = std::make_shared<CancellationToken::Registration>(parent.onCancel([weak] {
        if (auto state = weak.lock())
            state->cancel();
    }));
}

CancellationToken CancellationSource::token() const
{
    return CancellationToken(m_state);
}

void CancellationSource::cancel()
{
    m_state->cancel();
}

bool CancellationSource::isCancelled() const
{
    return m_state->cancelled;
}
