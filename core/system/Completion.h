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

    class Awaiter
    {
    public:
        Awaiter(std::shared_ptr<State> state, CancellationToken token)
            : m_state(std::move(state))
            , m_token(std::move(token))
        {
        }
        bool await_ready() const
        {
            return m_state->settled() || m_token.isCancelled();
        }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_state->waiter = handle;
            std::weak_ptr<State> weak = m_state;
            m_registration = m_token.onCancel([weak] {
                if (auto state = weak.lock())
                    state->wake();
            });
        }
        T await_resume()
        {
            m_registration.reset();
            m_state->waiter = {};
            if (!m_state->settled() && m_token.isCancelled())
                throw OperationCancelled();
            if (m_state->error)
                std::rethrow_exception(m_state->error);
            if constexpr (!std::is_void_v<T>)
                return *m_state->value;
        }

    private:
        std::shared_ptr<State> m_state;
        CancellationToken m_token;
        CancellationToken::Registration m_registration;
    };

    // Waits for the result; throws the rejection, or OperationCancelled when `token`
    // is cancelled first.
    Awaiter wait(CancellationToken token = {}) const { return Awaiter(m_state, std::move(token)); }

private:
    std::shared_ptr<State> m_state;
};
