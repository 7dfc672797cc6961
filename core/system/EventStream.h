#pragma once

#include "core/system/Completion.h"

#include <deque>
#include <functional>

// An asynchronous stream of events with one consumer. The producer starts at once
// (the request goes out before anyone reads), events queue without bound, and the
// consumer awaits them one by one with `next()`. When the consumer cancels its wait,
// calls `cancel()` or drops the stream, the producer's termination callback runs once,
// so it can abort its work. Main thread only.
//
//   auto [stream, producer] = EventStream<int>::make();
//   producer.onTermination([reply] { reply->abort(); });
//   producer.yield(1); producer.finish();
//   while (auto event = co_await stream.next(token)) { ... }
template<typename T>
class EventStream
{
    struct State
    {
        std::deque<T> queue;
        bool finished = false;
        std::exception_ptr error;
        bool terminated = false;
        std::coroutine_handle<> waiter;
        std::function<void()> onTermination;
        // The wait in progress (see NextAwaiter for why they live here).
        CancellationToken waitToken;
        CancellationToken::Registration registration;

        void wake()
        {
            if (auto handle = std::exchange(waiter, {}))
                detail::resumeLater(handle);
        }
        void terminate()
        {
            if (terminated)
                return;
            terminated = true;
            queue.clear();
            wake();
            if (finished) // the producer is done: nothing left to stop
                return;
            if (auto callback = std::exchange(onTermination, nullptr))
                callback();
        }
        bool hasOutcome() const { return !queue.empty() || finished || terminated; }
    };

public:
    // The producer's end. Copies share one stream.
    class Producer
    {
    public:
        // Queues an event; dropped once the consumer is gone.
        void yield(T value) const
        {
            if (m_state->terminated || m_state->finished)
                return;
            m_state->queue.push_back(std::move(value));
            m_state->wake();
        }
        // Ends the stream; queued events are still delivered.
        void finish() const
        {
            if (m_state->finished)
                return;
            m_state->finished = true;
            m_state->wake();
        }
        // Ends the stream with an error, thrown to the consumer after the queued events.
        void fail(std::exception_ptr error) const
        {
            if (m_state->finished)
                return;
            m_state->error = std::move(error);
            finish();
        }
        // True once the consumer has stopped listening.
        bool isTerminated() const { return m_state->terminated; }
        // Runs once when the consumer stops or drops the stream (not after a normal end
        // that the consumer read to the last event). Runs at once if it already did.
        void onTermination(std::function<void()> callback) const
        {
            if (m_state->terminated) {
                callback();
                return;
            }
            m_state->onTermination = std::move(callback);
        }

    private:
        friend class EventStream;
        explicit Producer(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        std::shared_ptr<State> m_state;
    };

    struct Channel;
    static Channel make();

    EventStream(EventStream &&other) noexcept = default;
    EventStream &operator=(EventStream &&other) noexcept
    {
        if (this != &other) {
            if (m_state)
                m_state->terminate();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    EventStream(const EventStream &) = delete;
    EventStream &operator=(const EventStream &) = delete;
    ~EventStream()
    {
        if (m_state)
            m_state->terminate();
    }

    // The consumer stops listening: the producer is told, later events are dropped.
    void cancel()
    {
        if (m_state)
            m_state->terminate();
    }

    // Holds only a raw pointer on purpose: g++ 12 copies an awaiter bitwise and destroys
    // both copies when await_resume() throws, so an awaiter must own nothing. The token
    // and its registration live in the state, which the stream keeps alive while the
    // consumer awaits it.
    class NextAwaiter
    {
    public:
        explicit NextAwaiter(State *state)
            : m_state(state)
        {
        }
        bool await_ready() const { return m_state->hasOutcome() || m_state->waitToken.isCancelled(); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_state->waiter = handle;
            State *state = m_state;
            m_state->registration = m_state->waitToken.onCancel([state] { state->terminate(); });
        }
        std::optional<T> await_resume()
        {
            m_state->registration.reset();
            m_state->waiter = {};
            const bool cancelled = m_state->waitToken.isCancelled();
            m_state->waitToken = CancellationToken();
            if (cancelled) {
                m_state->terminate();
                throw OperationCancelled();
            }
            if (!m_state->queue.empty()) {
                T value = std::move(m_state->queue.front());
                m_state->queue.pop_front();
                return value;
            }
            if (m_state->terminated)
                throw OperationCancelled();
            // finished and drained
            if (m_state->error)
                std::rethrow_exception(std::exchange(m_state->error, nullptr));
            return std::nullopt;
        }

    private:
        State *m_state;
    };

    // The next event; nothing at the normal end; throws the producer's error at the
    // end, or OperationCancelled when `token` is cancelled (which also ends the stream)
    // or the stream was cancelled.
    NextAwaiter next(CancellationToken token = {})
    {
        m_state->waitToken = std::move(token);
        return NextAwaiter(m_state.get());
    }

private:
    explicit EventStream(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    std::shared_ptr<State> m_state;
};

template<typename T>
struct EventStream<T>::Channel
{
    EventStream<T> stream;
    Producer producer;
};

template<typename T>
typename EventStream<T>::Channel EventStream<T>::make()
{
    auto state = std::make_shared<State>();
    return Channel{EventStream<T>(state), Producer(state)};
}
