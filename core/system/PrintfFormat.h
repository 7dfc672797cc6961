#pragma once

#include "core/FexloCoreExport.h"

#include <QString>

// C's printf formatting in the C locale (a point for decimals whatever the user's
// locale, exact halves rounded as printf does). The format is UTF-8.
namespace PrintfFormat {

FEXLOCORE_EXPORT QString format(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace PrintfFormat
