#include "app/ui/RelativeTime.h"

#include <array>
#include <cstdlib>

namespace {

struct Unit
{
    qint64 seconds;
    const char *singular;
    const char *plural;
    const char *last; // the named form one unit back, or nothing
    const char *next; // the named form one unit ahead, or nothing
};

constexpr qint64 day = 86'400;
constexpr std::array<Unit, 6> units{{
    {365 * day, "year", "years", "last year", "next year"},
    {30 * day, "month", "months", "last month", "next month"},
    {7 * day, "week", "weeks", "last week", "next week"},
    {day, "day", "days", "yesterday", "tomorrow"},
    {3600, "hour", "hours", nullptr, nullptr},
    {60, "minute", "minutes", nullptr, nullptr},
}};

} // namespace

namespace RelativeTime {

QString named(const QDateTime &date, const QDateTime &now)
{
    const qint64 distance = now.secsTo(date);
    const qint64 size = std::llabs(distance);
    for (const Unit &unit : units) {
        const qint64 amount = size / unit.seconds;
        if (amount < 1)
            continue;
        if (amount == 1 && unit.last)
            return QString::fromLatin1(distance < 0 ? unit.last : unit.next);
        const QString words = QStringLiteral("%1 %2").arg(amount).arg(QLatin1String(amount == 1 ? unit.singular : unit.plural));
        return distance < 0 ? words + QStringLiteral(" ago") : QStringLiteral("in ") + words;
    }
    return QStringLiteral("now");
}

} // namespace RelativeTime
