/*
 * Stores and restores review cards and grades as JSON. Reading is strict: a missing or unusable
 * member ends in an exception instead of a default, so a damaged card cannot pass as a new one.
 * Grades travel as short strings, and a single switch defines the spelling for both directions.
 */
#include "core/learning/ReviewCard.h"

#include "core/models/Json.h"

ReviewCard::ReviewCard(double ease, qint64 intervalDays, qint64 reps, qint64 lapses, QDateTime due)
    : ease(ease)
    , intervalDays(intervalDays)
    , reps(reps)
    , lapses(lapses)
    , due(std::move(due))
{
}

bool ReviewCard::operator==(const ReviewCard &other) const
{
    // The ease is compared exactly, without a tolerance; the due times are compared as moments, so
    // the same instant in two time zones is equal.
    return ease == other.ease && intervalDays == other.intervalDays && reps == other.reps
        && lapses == other.lapses && due == other.due;
}

QJsonObject ReviewCard::toJson() const
{
    return QJsonObject{
        {QStringLiteral("ease"), ease},
        {QStringLiteral("intervalDays"), intervalDays},
        {QStringLiteral("reps"), reps},
        {QStringLiteral("lapses"), lapses},
        {QStringLiteral("due"), due.toUTC().toString(Qt::ISODateWithMs)},
    };
}

ReviewCard ReviewCard::fromJson(const QJsonObject &object)
{
    ReviewCard card;
    card.ease = Json::requireNumber(object, QLatin1StringView("ease"));
    card.intervalDays = Json::requireInteger(object, QLatin1StringView("intervalDays"));
    card.reps = Json::requireInteger(object, QLatin1StringView("reps"));
    card.lapses = Json::requireInteger(object, QLatin1StringView("lapses"));
    const QString due = Json::requireString(object, QLatin1StringView("due"));
    // A text that is not in this format gives an invalid date rather than an error, so the check
    // below has to raise it.
    card.due = QDateTime::fromString(due, Qt::ISODateWithMs);
    if (!card.due.isValid())
        throw DecodingError(QStringLiteral("The member \"due\" is not a date."));
    // A time with an offset is accepted and keeps its instant: 12:00+03:00 becomes 09:00 UTC.
    card.due = card.due.toUTC();
    return card;
}

namespace Grades {

QList<Grade> all()
{
    return {Grade::again, Grade::good, Grade::easy};
}

QString rawValue(Grade grade)
{
    switch (grade) {
    case Grade::again:
        return QStringLiteral("again");
    case Grade::good:
        return QStringLiteral("good");
    case Grade::easy:
        return QStringLiteral("easy");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::optional<Grade> fromRawValue(const QString &raw)
{
    // Searching through rawValue keeps the spellings in one place; a new grade must be added both
    // to all() and to the switch. The match is exact, so "Good" is not found.
    for (const Grade grade : all()) {
        if (rawValue(grade) == raw)
            return grade;
    }
    return std::nullopt;
}

QJsonValue toJson(Grade grade)
{
    return rawValue(grade);
}

Grade fromJson(const QJsonValue &value)
{
    // A value that is not a string and an unknown string both end at the throw below.
    if (value.isString()) {
        if (const auto grade = fromRawValue(value.toString()))
            return *grade;
    }
    throw DecodingError(QStringLiteral("Not a grade."));
}

} // namespace Grades
