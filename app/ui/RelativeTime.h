#pragma once

#include <QDateTime>
#include <QString>

// A point in time written relative to now, with the named forms where they exist: "now",
// "yesterday", "tomorrow", "last week", "3 days ago", "in 2 hours". The largest whole
// unit of the distance is used.
namespace RelativeTime {

// Wide units are written out ("5 minutes ago"); abbreviated ones are short ("5 min ago"),
// for a narrow column. The named forms are the same in both.
enum class Units { wide, abbreviated };

QString named(const QDateTime &date, const QDateTime &now, Units units = Units::wide);

} // namespace RelativeTime
