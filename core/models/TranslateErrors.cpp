/*
 * Names a caught failure in two ways: a short label for logs and a sentence for the user. Both
 * rethrow the stored exception to learn its type, then choose by the kind of API error and, for
 * HTTP, by its status and code. The exception pointer must not be null, since rethrowing a null
 * one is undefined.
 */
#include "core/models/TranslateErrors.h"

#include "core/models/APIError.h"

#include <cxxabi.h>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace {

QString unqualifiedTypeName(const std::type_info &type)
{
    // The demangler allocates its result with malloc, so it is released with free after the copy
    // into a QString. If demangling fails, the raw type name is used.
    int status = 0;
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    const qsizetype bracket = name.indexOf(u'<');
    // The search for the last "::" starts at the first "<", so scopes inside template arguments
    // are not taken for the type's own. In "ns::Error<std::string>" the bracket is at 9 and the
    // scope at 2, leaving "Error<std::string>".
    const qsizetype scope = name.lastIndexOf("::"_L1, bracket < 0 ? -1 : bracket);
    return scope >= 0 ? name.mid(scope + 2) : name;
}

} // namespace

QString TranslateErrors::kind(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &apiError) {
        switch (apiError.kind()) {
        case APIError::Case::Http:
            return u"http %1 %2"_s.arg(apiError.status()).arg(apiError.code());
        case APIError::Case::Stream:
            return u"stream "_s + apiError.code();
        case APIError::Case::Decoding:
            return u"decoding"_s;
        case APIError::Case::Unreachable:
            return u"unreachable"_s;
        }
    } catch (const std::exception &other) {
        return unqualifiedTypeName(typeid(other));
    } catch (...) {
        // Reached for thrown values not derived from std::exception, which this function does not
        // name by type.
        return u"unknown"_s;
    }
    // Reached only when an APIError has a kind outside the cases above; the label is then empty.
    return {};
}

QString TranslateErrors::message(const std::exception_ptr &error)
{
    const QString general = u"Couldn't translate this. Try again."_s;
    try {
        std::rethrow_exception(error);
    } catch (const APIError &apiError) {
        switch (apiError.kind()) {
        case APIError::Case::Unreachable:
            return u"Translate needs the Quendix server. Check your connection, or turn on AI services in Settings."_s;
        case APIError::Case::Http:
            switch (apiError.status()) {
            case 400:
                return u"Couldn't translate this. Try again, or update Quendix."_s;
            case 401:
                return u"Quendix couldn't sign you in to the server. Try again in a moment."_s;
            case 404:
                return u"Translate isn't on the server yet. It's coming in the next update."_s;
            case 413:
                return u"That's too long to translate. Try up to 1,000 characters."_s;
            case 429:
                // Status 429 covers two different limits, and only the code tells whether to wait
                // until tomorrow or just a moment. Any other code gets the general text.
                if (apiError.code() == "daily_cap"_L1)
                    return u"You reached today's limit. It resets tomorrow."_s;
                if (apiError.code() == "rate_limited"_L1)
                    return u"Too many translations in a minute. Wait a moment and try again."_s;
                return general;
            case 503:
                return u"Translate is paused for a moment. Try again soon."_s;
            default:
                return general;
            }
        case APIError::Case::Stream:
            return general;
        case APIError::Case::Decoding:
            return u"Couldn't translate this. Try again, or update Quendix."_s;
        }
    } catch (...) {
        // Errors other than APIError get the general text, so no internal detail reaches the user.
        return general;
    }
    return general;
}
