/*
 * Turns counts, dates and check events into the short texts and numbers of the profile pages. The
 * functions keep no state between calls; the time, calendar and locale come in as arguments. Most
 * format a single value, while dayShares() groups events by day and needs them sorted by date.
 */
#include "app/windows/ProfileFigures.h"

#include "app/ui/RelativeTime.h"
#include "app/ui/ShortTime.h"


#include <algorithm>
#include <cmath>

namespace ProfileFigures {

namespace {
const QString separator = QStringLiteral(" \u00B7 ");
}

QString counted(qint64 count, QLatin1StringView one, QLatin1StringView many)
{
    // Only 1 takes the singular: "0 times", "1 time", "2 times".
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

// With 3 now, 5 before and 30 days it gives "3 times in 30 days, down from 5."; with nothing
// before, the comparison is left out.
QString trendSentence(qint64 count, qint64 previousCount, qint64 windowDays)
{
    const QString head = counted(count, QLatin1StringView("time"), QLatin1StringView("times")) + QStringLiteral(" in %1 days").arg(windowDays);
    if (previousCount < 1)
        return head + QLatin1Char('.');
    if (count < previousCount)
        return head + QStringLiteral(", down from %1.").arg(previousCount);
    if (count == previousCount)
        return head + QStringLiteral(", same as before.");
    return head + QStringLiteral(", up from %1.").arg(previousCount);
}

QString gapSentence(qint64 count, qint64 previousCount, qint64 windowDays)
{
    return trendSentence(count, previousCount, windowDays) + QStringLiteral(" Most of your drill is about this.");
}

InputMode modeOf(const QString &modeRaw)
{
    if (modeRaw == QLatin1String("mixed"))
        return InputMode::mixed;
    if (modeRaw == QLatin1String("say"))
        return InputMode::say;
    // Unknown text counts as check. dayShares() agrees with this, since it treats every mode but
    // "say" as English first.
    return InputMode::check;
}

QString englishFirstLine(const EnglishFirstStats &stats)
{
    const qint64 total = stats.englishFirstToday + stats.turkishOnlyToday;
    // Also keeps the division below from dividing by zero. With 2 and 1 the share is 0.667, shown
    // as 67%.
    if (total == 0)
        return QStringLiteral("No messages today yet.");
    const double share = double(stats.englishFirstToday) / double(total);
    return QStringLiteral("%1% English first today.").arg(std::lround(share * 100));
}

// Events must be sorted oldest first: both the binary search and the single pass through the days
// depend on it. Days without events stay in the list with total 0 and share 0.
QList<DayShare> dayShares(const QList<std::shared_ptr<CheckEvent>> &events, const QDateTime &now,
                          const Calendar &calendar)
{
    const QDateTime today = calendar.startOfDay(now);
    // Thirteen days back plus today makes 14: from the 20th, the first day is the 7th.
    const QDate firstDay = calendar.dayOf(today).addDays(-13);
    // Events before the first day are skipped without a look at their day.
    auto event = std::lower_bound(events.cbegin(), events.cend(), calendar.startOfDay(firstDay),
                                  [](const auto &item, const QDateTime &at) { return item->date < at; });
    QList<DayShare> shares;
    for (int offset = -13; offset <= 0; ++offset) {
        const QDate date = firstDay.addDays(offset + 13);
        if (!date.isValid())
            continue;
        DayShare share{calendar.startOfDay(date), 0, 0};
        // The day ends where the calendar starts the next one, not 24 hours later, so a day of 23
        // or 25 hours keeps its own events.
        const QDateTime end = calendar.startOfDay(date.addDays(1));
        qint64 englishFirst = 0;
        // The iterator isn't reset between days, so each event is visited once; events after the
        // end of today stay uncounted.
        for (; event != events.cend() && (*event)->date < end; ++event) {
            share.total += 1;
            englishFirst += (*event)->modeRaw == QLatin1String("say") ? 0 : 1;
        }
        share.share = share.total > 0 ? double(englishFirst) / double(share.total) : 0;
        shares.append(share);
    }
    return shares;
}

QString dayLabel(const QDate &date, const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    // The locale's short format shows which comes first: "M/d/yy" gives "Mar 5", "dd.MM.yy" gives
    // "5 Mar".
    const bool monthFirst = format.indexOf(QLatin1Char('M')) < format.indexOf(QLatin1Char('d'));
    return locale.toString(date, monthFirst ? QStringLiteral("MMM d") : QStringLiteral("d MMM"));
}

QString tryFigure(qint64 right, qint64 tries)
{
    // Without tries a dash is shown in place of "0/0".
    return tries > 0 ? QStringLiteral("%1/%2").arg(right).arg(tries) : QStringLiteral("\u2013");
}

double wordSize(qint64 count, qint64 topCount)
{
    // Runs from 12 up to 16 for the top word: 5 of 10 gives 14. The lower bound of 1 avoids a
    // division by zero.
    return 12 + 4 * double(count) / double(std::max<qint64>(topCount, 1));
}

QString categoryAxisLabel(qint64 value, qint64 windowDays)
{
    // The axis has two ends: 0 is the start of the period, any other value is today.
    return value != 0 ? QStringLiteral("Today") : QStringLiteral("%1 days ago").arg(windowDays);
}

QString exampleDetail(const MistakeSample &sample, const QDateTime &now)
{
    // Collected in a list so that a missing app or count leaves no stray separator.
    QStringList parts;
    if (sample.sourceApp)
        parts.append(*sample.sourceApp);
    parts.append(RelativeTime::named(sample.date, now));
    if (sample.count >= 2)
        parts.append(QStringLiteral("%1\u00D7").arg(sample.count));
    return parts.join(separator);
}

QString feedbackConfirmation(const FeedbackOutcome &outcome)
{
    // Without a default case, compilers can warn when a new kind isn't handled here.
    switch (outcome.kind()) {
    case FeedbackOutcome::Kind::sent:
        return QStringLiteral("Thanks, added to tests");
    case FeedbackOutcome::Kind::queued:
        return QStringLiteral("Thanks \u00B7 will send when the server is back");
    case FeedbackOutcome::Kind::rejected:
        return QStringLiteral("Couldn't send: ") + outcome.message();
    }
    return {};
}

QString checkMeta(const std::optional<QString> &sourceApp, const QDateTime &date, const Calendar &calendar,
                  const QLocale &locale)
{
    // The date is converted by the calendar first, so the time shown is the calendar's local time.
    const QString time = ShortTime::text(calendar.local(date).time(), locale);
    return sourceApp ? *sourceApp + separator + time : time;
}

} // namespace ProfileFigures
