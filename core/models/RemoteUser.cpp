/*
 * Carries the optional account fields to and from JSON. An absent field is left out when writing,
 * never written as null, so a null that was read does not come back. An empty string counts as
 * present and is written.
 */
#include "core/models/RemoteUser.h"

#include "core/models/Json.h"

using namespace Qt::StringLiterals;

RemoteUser::RemoteUser(std::optional<QString> userID, std::optional<QString> level,
                       std::optional<QString> explainIn)
    : userID(std::move(userID))
    , level(std::move(level))
    , explainIn(std::move(explainIn))
{
}

QJsonObject RemoteUser::toJson() const
{
    QJsonObject json;
    if (userID)
        json.insert(u"user_id"_s, *userID);
    if (level)
        json.insert(u"level"_s, *level);
    if (explainIn)
        json.insert(u"explain_in"_s, *explainIn);
    return json;
}

RemoteUser RemoteUser::fromJson(const QJsonObject &json)
{
    return RemoteUser(Json::optionalString(json, "user_id"_L1), Json::optionalString(json, "level"_L1),
                      Json::optionalString(json, "explain_in"_L1));
}
