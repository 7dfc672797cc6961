/*
 * Rethrows the error to learn its type, so the pointer must hold one, not null.
 */
#include "app/session/UserErrorText.h"

#include "core/models/APIError.h"

QString userErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &e) {
        return e.errorDescription();
    } catch (...) {
    }
    return QStringLiteral("Something went wrong.");
}
