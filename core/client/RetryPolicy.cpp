/*
 * Sorts a caught error into worth retrying, cancelled or final, and words it for the log. The
 * retry template in the header asks isRetryable first, then isCancellation, so that a cancelled
 * first attempt is rethrown without a failure line. Errors are rethrown inside each function to
 * reach their type, and none escapes.
 */
#include "core/client/RetryPolicy.h"

#include "core/models/APIError.h"
#include "core/system/Cancellation.h"

#include <cxxabi.h>
#include <typeinfo>

Q_LOGGING_CATEGORY(fexloApiLog, "ai.tessolt.fexlo.api")

namespace {

// Codes with which the service refuses on purpose; trying again would not help.
bool isNeverRetriedCode(const QString &code)
{
    return code == QLatin1String("killed") || code == QLatin1String("global_cap");
}

// The unqualified, demangled name of a type.
QString typeName(const std::type_info &type)
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // When demangling fails, the raw name is used instead.
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    // Drop namespaces, but not the "::" inside template arguments.
    const qsizetype bracket = name.indexOf(QLatin1Char('<'));
    // The search runs backwards from the "<", so "a::Foo<b::Bar>" gives "Foo<b::Bar>". Without a
    // bracket, -1 starts it at the end.
    const qsizetype scope = name.lastIndexOf(QLatin1String("::"), bracket < 0 ? -1 : bracket);
    if (scope >= 0)
        name = name.mid(scope + 2);
    return name;
}

} // namespace

bool RetryPolicy::isRetryable(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &apiError) {
        if (apiError.is(APIError::Case::Unreachable))
            return true;
        if (apiError.is(APIError::Case::Http)) {
            const int status = apiError.status();
            // 501 is left out on purpose of the range test, so it is final, as is a 503 whose code
            // is "global_cap".
            return (status == 500 || (status >= 502 && status <= 599)) && !isNeverRetriedCode(apiError.code());
        }
        // Decoding and stream errors end here and are not tried again.
        return false;
    } catch (...) {
        return false;
    }
}

QString RetryPolicy::kind(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &apiError) {
        switch (apiError.kind()) {
        case APIError::Case::Http:
            return QStringLiteral("http %1 %2").arg(apiError.status()).arg(apiError.code());
        case APIError::Case::Stream:
            return QStringLiteral("stream ") + apiError.code();
        case APIError::Case::Decoding:
            return QStringLiteral("decoding");
        case APIError::Case::Unreachable:
            return QStringLiteral("unreachable");
        }
    } catch (const OperationCancelled &) {
        return QStringLiteral("cancelled");
    } catch (const std::exception &other) {
        // typeid on the reference gives the thrown object's dynamic type, not std::exception.
        return typeName(typeid(other));
    } catch (...) {
        return QStringLiteral("unknown");
    }
    // Reached only if the switch matches no case.
    return {};
}

bool RetryPolicy::isCancellation(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OperationCancelled &) {
        return true;
    } catch (...) {
        return false;
    }
}

void RetryPolicy::logRetrying(const QString &label, const std::exception_ptr &error)
{
    qCInfo(fexloApiLog, "%s: %s, retrying once", qUtf8Printable(label), qUtf8Printable(kind(error)));
}

void RetryPolicy::logFailed(const QString &label, const std::exception_ptr &error)
{
    qCCritical(fexloApiLog, "%s: failed: %s", qUtf8Printable(label), qUtf8Printable(kind(error)));
}

// Logged for whatever ends the second attempt, a cancellation included.
void RetryPolicy::logFailedAfterRetry(const QString &label, const std::exception_ptr &error)
{
    qCCritical(fexloApiLog, "%s: failed after retry: %s", qUtf8Printable(label), qUtf8Printable(kind(error)));
}
