/*
 * Removes the seconds from the locale's short time pattern and formats with what is left:
 * "HH:mm:ss" becomes "HH:mm".
 */
#include "app/ui/ShortTime.h"

#include <QRegularExpression>

namespace ShortTime {

QString format(const QLocale &locale)
{
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    pattern.remove(seconds);
    return pattern;
}

QString text(const QTime &time, const QLocale &locale)
{
    return locale.toString(time, format(locale));
}

} // namespace ShortTime
