#include "core/system/ReplaceGate.h"

ReplaceGate::ReplaceGate() = default;

QCoro::Task<void> ReplaceGate::acquire()
{
    if (!m_busy) {
        m_busy = true;
        co_return;
    }
    Completion<> turn;
    m_waiters.push_back(turn);
    // Not cancellable: a waiter keeps its place until its turn comes.
    co_await turn.wait();
    // The gate was handed over by release(); it stayed busy throughout.
}

void ReplaceGate::release()
{
    if (m_waiters.empty()) {
        m_busy = false;
        return;
    }
    Completion<> next = std::move(m_waiters.front());
    m_waiters.pop_front();
    next.resolve();
}
