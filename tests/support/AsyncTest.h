#pragma once

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

// Runs a task to its end inside a test, spinning the event loop; fails the test (and
// returns nothing) when it takes longer than `limit`, so a hang shows as a failure.
namespace AsyncTest {

template<typename T>
std::optional<T> run(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    // The outcome lives on the heap: a task that overruns the limit goes on running after
    // this returns, and must then write into nothing that is gone.
    struct Outcome
    {
        std::optional<T> result;
        std::exception_ptr error;
        bool done = false;
    };
    auto outcome = std::make_shared<Outcome>();
    [](QCoro::Task<T> inner, std::shared_ptr<Outcome> out) -> QCoro::Task<void> {
        try {
            out->result.emplace(co_await std::move(inner));
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    }(std::move(task), outcome);
    QDeadlineTimer deadline(limit);
    while (!outcome->done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!outcome->done) {
        QTest::qFail("the task did not finish in time", __FILE__, __LINE__);
        return std::nullopt;
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(outcome->result);
}

// For tasks without a value: true when it finished in time (its exception is rethrown).
inline bool run(QCoro::Task<void> task, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    return run<bool>([](QCoro::Task<void> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    }(std::move(task)), limit).has_value();
}

// Spins the event loop until `condition` holds or `limit` passes; returns whether it held.
template<typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

} // namespace AsyncTest
