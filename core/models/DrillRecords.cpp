/*
 * Converts drill items and answer verdicts to and from JSON objects. Unlike the lenient decoding
 * of a correction, a missing or wrongly typed required key throws through the Json helpers, so no
 * half-filled record comes out. The key names in each toJson and fromJson pair must stay the same
 * for a record to survive the round trip.
 */
#include "core/models/DrillRecords.h"

#include "core/models/Json.h"

using namespace Qt::StringLiterals;

DrillItem::DrillItem(qint64 id, QString prompt, QString hint, std::optional<qint64> seenCount)
    : id(id)
    , prompt(std::move(prompt))
    , hint(std::move(hint))
    , seenCount(seenCount)
{
}

QJsonObject DrillItem::toJson() const
{
    QJsonObject json{{u"id"_s, id}, {u"prompt"_s, prompt}, {u"hint"_s, hint}};
    // An absent count is left out rather than written as null. fromJson reads both forms as
    // absent.
    if (seenCount)
        json.insert(u"seen_count"_s, *seenCount);
    return json;
}

DrillItem DrillItem::fromJson(const QJsonObject &json)
{
    // C++ does not fix the order in which these arguments are evaluated, so with several bad keys
    // it is open which one the error names.
    return DrillItem(Json::requireInteger(json, "id"_L1), Json::requireString(json, "prompt"_L1),
                     Json::requireString(json, "hint"_L1), Json::optionalInteger(json, "seen_count"_L1));
}

DrillAnswerResult::DrillAnswerResult(bool correct, QString fix, QString correctedSentence, QString explanation,
                                     std::optional<QString> nextDueAt)
    : correct(correct)
    , fix(std::move(fix))
    , correctedSentence(std::move(correctedSentence))
    , explanation(std::move(explanation))
    , nextDueAt(std::move(nextDueAt))
{
}

QJsonObject DrillAnswerResult::toJson() const
{
    QJsonObject json{{u"correct"_s, correct},
                     {u"fix"_s, fix},
                     {u"corrected_sentence"_s, correctedSentence},
                     {u"explanation"_s, explanation}};
    if (nextDueAt)
        json.insert(u"next_due_at"_s, *nextDueAt);
    return json;
}

DrillAnswerResult DrillAnswerResult::fromJson(const QJsonObject &json)
{
    // The due time may be absent or null, but a value of another type, such as a number, still
    // throws.
    return DrillAnswerResult(Json::requireBool(json, "correct"_L1), Json::requireString(json, "fix"_L1),
                             Json::requireString(json, "corrected_sentence"_L1),
                             Json::requireString(json, "explanation"_L1),
                             Json::optionalString(json, "next_due_at"_L1));
}
