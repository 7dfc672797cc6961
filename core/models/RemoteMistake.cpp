/*
 * Turns the service's stored mistake into a plain record and back. Reading is tolerant: older or
 * alternative keys are tried and gaps are filled with defaults, so a record needs nothing but its
 * id. Writing uses the first name of each key, so a value read from an alternative key comes back
 * under the primary one.
 */
#include "core/models/RemoteMistake.h"

#include "core/models/Json.h"

using namespace Qt::StringLiterals;

RemoteMistake::RemoteMistake(qint64 id, QString originalSentence, QString correctedSentence, QString wrong,
                             QString fix, QString category, QString explanation, QString lastSeenAt,
                             qint64 seenCount)
    : id(id)
    , originalSentence(std::move(originalSentence))
    , correctedSentence(std::move(correctedSentence))
    , wrong(std::move(wrong))
    , fix(std::move(fix))
    , category(std::move(category))
    , explanation(std::move(explanation))
    , lastSeenAt(std::move(lastSeenAt))
    , seenCount(seenCount)
{
}

QJsonObject RemoteMistake::toJson() const
{
    return QJsonObject{{u"id"_s, id},
                       {u"original_sentence"_s, originalSentence},
                       {u"corrected_sentence"_s, correctedSentence},
                       {u"wrong"_s, wrong},
                       {u"fix"_s, fix},
                       {u"category"_s, category},
                       {u"explanation"_s, explanation},
                       {u"last_seen_at"_s, lastSeenAt},
                       {u"seen_count"_s, seenCount}};
}

RemoteMistake RemoteMistake::fromJson(const QJsonObject &json)
{
    // The id has no default because nothing could stand in for it; the text "7" fails here just as
    // a missing key does.
    const auto id = Json::integer(json, {"id"_L1});
    if (!id)
        throw DecodingError(u"No whole number for the key \"id\"."_s);
    // Defaults replace missing members, not empty ones: {"id": 7} gives category "other" and
    // seen_count 1, while a "category" of "" stays empty. An empty "wrong" likewise wins over a
    // filled "original".
    return RemoteMistake(*id, Json::string(json, {"original_sentence"_L1}).value_or(QString()),
                         Json::string(json, {"corrected_sentence"_L1}).value_or(QString()),
                         Json::string(json, {"wrong"_L1, "original"_L1}).value_or(QString()),
                         Json::string(json, {"fix"_L1, "fixed"_L1}).value_or(QString()),
                         Json::string(json, {"category"_L1, "rule_key"_L1}).value_or(u"other"_s),
                         Json::string(json, {"explanation"_L1, "explanation_en"_L1, "explanation_tr"_L1})
                             .value_or(QString()),
                         Json::string(json, {"last_seen_at"_L1}).value_or(QString()),
                         Json::integer(json, {"seen_count"_L1}).value_or(1));
}
