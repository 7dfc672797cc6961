#pragma once

#include <QDateTime>
#include <QString>

// A point in time written relative to now in full words, with the named forms where
// they exist: "now", "yesterday", "tomorrow", "last week", "3 days ago", "in 2 hours".
// The largest whole unit of the distance is used.
namespace RelativeTime {

QString named(const QDateTime &date, const QDateTime &now);

} // namespace RelativeTime
