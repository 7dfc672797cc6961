#pragma once

#include "core/FexloCoreExport.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The spaced-repetition state of one stored mistake or chunk.
struct FEXLOCORE_EXPORT ReviewCard
{
    double ease = 2.5;
    qint64 intervalDays = 0;
    qint64 reps = 0;
    qint64 lapses = 0;
    QDateTime due;

    ReviewCard() = default;
    ReviewCard(double ease, qint64 intervalDays, qint64 reps, qint64 lapses, QDateTime due);

    // Three good reviews in a row and an interval of three weeks or more.
    bool isMastered() const { return reps >= 3 && intervalDays > 20; }

    bool operator==(const ReviewCard &other) const;

    // {"ease", "intervalDays", "reps", "lapses", "due"}; "due" is an ISO 8601 UTC time with
    // milliseconds. fromJson needs all five keys and throws DecodingError otherwise.
    QJsonObject toJson() const;
    static ReviewCard fromJson(const QJsonObject &object);
};

// How the user graded a drill item.
enum class Grade { again, good, easy };

namespace Grades {
// Every grade, in order: again, good, easy.
FEXLOCORE_EXPORT QList<Grade> all();
FEXLOCORE_EXPORT QString rawValue(Grade grade);
FEXLOCORE_EXPORT std::optional<Grade> fromRawValue(const QString &raw);
FEXLOCORE_EXPORT QJsonValue toJson(Grade grade);
// Throws DecodingError for anything but one of the three strings.
FEXLOCORE_EXPORT Grade fromJson(const QJsonValue &value);
} // namespace Grades
