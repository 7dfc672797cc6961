#pragma once

#include "core/FexloCoreExport.h"

#include <QString>

#include <exception>

// How a failed translation is named in logs and shown to the user.
class FEXLOCORE_EXPORT TranslateErrors
{
public:
    TranslateErrors() = delete;

    // "http 429 daily_cap", "stream <code>", "decoding", "unreachable", or the type name of
    // any other error.
    static QString kind(const std::exception_ptr &error);
    // The text shown to the user for a failed translation.
    static QString message(const std::exception_ptr &error);
};
