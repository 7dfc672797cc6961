#pragma once

#include "core/FexloCoreExport.h"
#include "core/system/Completion.h"

#include <QCoro/QCoroTask>

#include <deque>
#include <type_traits>
#include <utility>

// Lets one replacement of text in another application run at a time. A replacement
// swaps the clipboard, sends a synthetic paste and puts the user's clipboard back; two
// interleaved runs would paste each other's text or restore the wrong clipboard.
//
// Runs are served strictly first in, first out: when the holder finishes, the gate
// passes straight to the oldest waiter, so a caller arriving in between queues behind
// it. Waiting has no time limit and is not cancellable: a caller cancelled while it
// waits keeps its place and its body still runs (the body may look at its own token).
// Main thread only; the gate must outlive every run. A body must not run on its own
// gate (it would wait behind itself).
class FEXLOCORE_EXPORT ReplaceGate
{
public:
    ReplaceGate();
    ReplaceGate(const ReplaceGate &) = delete;
    ReplaceGate &operator=(const ReplaceGate &) = delete;

    // Runs `body` (a callable returning QCoro::Task<T>) while holding the gate and hands
    // back its value. Should the body throw anyway, the gate is still released and the
    // exception reaches the caller.
    // g++ 12 destroys a class temporary made inside a co_await expression twice: bind
    // the body to a local first (`auto body = [...]{...}; co_await gate.run(body);`).
    template<typename Body>
    auto run(Body body) -> std::invoke_result_t<Body &>
    {
        using Result = typename TaskValue<std::invoke_result_t<Body &>>::type;
        co_await acquire();
        Holding holding(*this);
        if constexpr (std::is_void_v<Result>) {
            co_await body();
        } else {
            co_return co_await body();
        }
    }

    // A run holds the gate.
    bool isBusy() const { return m_busy; }
    // Callers waiting for the gate.
    int waitingCount() const { return int(m_waiters.size()); }

private:
    template<typename>
    struct TaskValue;
    template<typename T>
    struct TaskValue<QCoro::Task<T>>
    {
        using type = T;
    };

    // Releases the gate when the body's scope ends, also by an exception.
    class Holding
    {
    public:
        explicit Holding(ReplaceGate &gate)
            : m_gate(gate)
        {
        }
        Holding(const Holding &) = delete;
        Holding &operator=(const Holding &) = delete;
        ~Holding() { m_gate.release(); }

    private:
        ReplaceGate &m_gate;
    };

    // Returns when the caller holds the gate.
    QCoro::Task<void> acquire();
    // Gives the gate to the oldest waiter, or frees it.
    void release();

    bool m_busy = false;
    std::deque<Completion<>> m_waiters;
};
