#pragma once

#include "app/store/CheckEvent.h"
#include "core/client/FeedbackOutbox.h"
#include "core/learning/EnglishFirstStats.h"
#include "core/learning/MistakeSample.h"
#include "core/system/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <memory>

// The sentences and figures of the profile pages, from plain values.
namespace ProfileFigures {

// A count with its noun: "1 time", "4 times".
QString counted(qint64 count, QLatin1StringView one, QLatin1StringView many);
// "C times in W days" followed by the comparison with the period before.
QString trendSentence(qint64 count, qint64 previousCount, qint64 windowDays);
// The trend sentence of the current gap, which ends by naming the drill.
QString gapSentence(qint64 count, qint64 previousCount, qint64 windowDays);

// The stored mode of an event: "mixed" and "say" as written, anything else a check.
InputMode modeOf(const QString &modeRaw);
// "64% English first today." (halves round up), or "No messages today yet.".
QString englishFirstLine(const EnglishFirstStats &stats);

// One bar of the English-first chart: a calendar day and its English-first share.
struct DayShare
{
    QDateTime day; // the first instant of the day
    double share = 0;
    qint64 total = 0;
    bool operator==(const DayShare &other) const = default;
};
// The 14 days ending today, oldest first. `events` are sorted oldest first.
QList<DayShare> dayShares(const QList<std::shared_ptr<CheckEvent>> &events, const QDateTime &now,
                          const Calendar &calendar);
// The label of a date on a day axis: the day number and the short month, in the
// locale's order ("Mar 2" or "2 Mar").
QString dayLabel(const QDate &date, const QLocale &locale);

// "7/10", or "–" when nothing was tried.
QString tryFigure(qint64 right, qint64 tries);
// The point size of a word chip: 16 for the most frequent word, towards 12 for rare ones.
double wordSize(qint64 count, qint64 topCount);

// The two labels of a category chart's day axis: "W days ago" for the first mark (0),
// "Today" for the other.
QString categoryAxisLabel(qint64 value, qint64 windowDays);
// An example's detail line: its application, its age and, when seen twice or more, the
// number of sightings: "Mail · 3 days ago · 3×".
QString exampleDetail(const MistakeSample &sample, const QDateTime &now);
// The confirmation that replaces an example's detail line after a feedback pick.
QString feedbackConfirmation(const FeedbackOutcome &outcome);

// A row of today's checks: its application and time ("Mail · 09:41"), either left out
// when missing.
QString checkMeta(const std::optional<QString> &sourceApp, const QDateTime &date, const Calendar &calendar,
                  const QLocale &locale);

} // namespace ProfileFigures
