#pragma once

#include "core/system/Cancellation.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace detail {

// Resumes a suspended coroutine from the event loop rather than from the caller's
// stack, so that a producer (say, a network reply's signal handler) never runs its
// consumer's code re-entrantly.
inline void resumeLater(std::coroutine_handle<> handle)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

} // namespace detail

// A one-shot result that one coroutine awaits and any callback settles: the bridge
// between callback-style Qt code and `co_await`. Main thread only.
//
//   Completion<int> done;
//   connect(x, &X::finished, [done](int v) mutable { done.resolve(v); });
//   int v = co_await done.wait(token);
template<typename T = void>
class Completion
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State
    {
        std::optional<Value> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
        // The wait in progress (see Awaiter for why they live here).
        CancellationToken waitToken;
        CancellationToken::Registration registration;
        bool settled() const { return value.has_value() || error; }
        void wake()
        {
            if (auto handle = std::exchange(waiter, {}))
                detail::resumeLater(handle);
        }
    };

public:
    Completion()
        : m_state(std::make_shared<State>())
    {
    }

    template<typename U = T>
        requires(!std::is_void_v<U>)
    void resolve(U value)
    {
        if (m_state->settled())
            return;
        m_state->value.emplace(std::move(value));
        m_state->wake();
    }

    template<typename U = T>
        requires std::is_void_v<U>
    void resolve()
    {
        if (m_state->settled())
            return;
        m_state->value.emplace();
        m_state->wake();
    }

    void reject(std::exception_ptr error)
    {
        if (m_state->settled())
            return;
        m_state->error = std::move(error);
        m_state->wake();
    }

    bool isSettled() const { return m_state->settled(); }

    // Holds only a raw pointer on purpose: g++ 12 copies an awaiter bitwise and destroys
    // both copies when await_resume() throws, so an awaiter must own nothing. The token
    // and its registration live in the state, which the Completion keeps alive for as
    // long as the awaiting coroutine holds it.
    class Awaiter
    {
    public:
        explicit Awaiter(State *state)
            : m_state(state)
        {
        }
        bool await_ready() const
        {
            return m_state->settled() || m_state->waitToken.isCancelled();
        }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_state->waiter = handle;
            State *state = m_state;
            m_state->registration = m_state->waitToken.onCancel([state] { state->wake(); });
        }
        T await_resume()
        {
            m_state->registration.reset();
            m_state->waiter = {};
            const bool cancelled = m_state->waitToken.isCancelled();
            m_state->waitToken = CancellationToken();
            if (!m_state->settled() && cancelled)
                throw OperationCancelled();
            if (m_state->error)
                std::rethrow_exception(m_state->error);
            if constexpr (!std::is_void_v<T>)
                return *m_state->value;
        }

    private:
        State *m_state;
    };

    // Waits for the result; throws the rejection, or OperationCancelled when `token`
    // is cancelled first. The Completion (or a copy) must live until the wait ends.
    Awaiter wait(CancellationToken token = {}) const
    {
        m_state->waitToken = std::move(token);
        return Awaiter(m_state.get());
    }

private:
    std::shared_ptr<State> m_state;
};
