#pragma once

#include "core/FexloCoreExport.h"
#include "core/system/Clock.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <type_traits>

FEXLOCORE_EXPORT Q_DECLARE_LOGGING_CATEGORY(fexloApiLog)

// The one retry rule of the live client: a passing failure (the service out of reach,
// or a server error other than a deliberate refusal) gets one more try after a short
// pause; everything else reaches the caller at once. It also writes the log lines that
// tell what happened. Stateless.
class FEXLOCORE_EXPORT RetryPolicy
{
public:
    RetryPolicy() = delete;

    // The pause before the second attempt.
    static constexpr std::chrono::milliseconds delay{600};

    // True for APIError::unreachable and for HTTP 500 or 502..599 whose code is not one
    // the service uses to refuse on purpose ("killed", "global_cap").
    static bool isRetryable(const std::exception_ptr &error);
    // A short text for log lines: "http 503 busy", "stream quota", "decoding",
    // "unreachable", "cancelled", or the type name of any other error.
    static QString kind(const std::exception_ptr &error);

    // Runs `body`; when it fails with a retryable error, waits `delay` on `clock` (ended
    // early, with OperationCancelled, by `token`) and runs it once more. The caller sees
    // the body's own error, never a wrapped one.
    template<typename T>
    static QCoro::Task<T> once(QString label, std::chrono::milliseconds delay,
                               std::function<QCoro::Task<T>()> body, Clock &clock,
                               CancellationToken token = {})
    {
        std::exception_ptr first;
        try {
            // Named, never a temporary inside the co_await: g++ 12 mishandles the
            // temporaries of an awaited expression that throws.
            auto attempt = body();
            if constexpr (std::is_void_v<T>) {
                co_await std::move(attempt);
                co_return;
            } else {
                co_return co_await std::move(attempt);
            }
        } catch (...) {
            first = std::current_exception();
        }
        if (!isRetryable(first)) {
            if (!isCancellation(first))
                logFailed(label, first);
            std::rethrow_exception(first);
        }
        logRetrying(label, first);
        auto pause = clock.sleep(delay, token);
        co_await std::move(pause);
        try {
            // Named, never a temporary inside the co_await: g++ 12 mishandles the
            // temporaries of an awaited expression that throws.
            auto attempt = body();
            if constexpr (std::is_void_v<T>) {
                co_await std::move(attempt);
                co_return;
            } else {
                co_return co_await std::move(attempt);
            }
        } catch (...) {
            logFailedAfterRetry(label, std::current_exception());
            throw;
        }
    }

private:
    static bool isCancellation(const std::exception_ptr &error);
    static void logRetrying(const QString &label, const std::exception_ptr &error);
    static void logFailed(const QString &label, const std::exception_ptr &error);
    static void logFailedAfterRetry(const QString &label, const std::exception_ptr &error);
};
