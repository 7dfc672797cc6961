#include "core/system/PrintfFormat.h"

#include <QByteArray>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace {

// The C locale, made once and kept for the life of the process.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

QString PrintfFormat::format(const char *format, ...)
{
    // Switch this thread to the C locale for the call only.
    const locale_t previous = uselocale(cLocale());
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    QByteArray bytes;
    if (length > 0) {
        bytes.resize(length + 1);
        std::vsnprintf(bytes.data(), size_t(bytes.size()), format, args);
        bytes.resize(length);
    }
    va_end(args);
    uselocale(previous);
    return QString::fromUtf8(bytes);
}
