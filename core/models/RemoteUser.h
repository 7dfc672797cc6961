#pragma once

#include "core/FexloCoreExport.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The account record of the "me" endpoint. Level and explanation language are kept as the
// service sent them, unchecked.
struct FEXLOCORE_EXPORT RemoteUser
{
    std::optional<QString> userID;
    std::optional<QString> level;
    std::optional<QString> explainIn;

    RemoteUser(std::optional<QString> userID = std::nullopt, std::optional<QString> level = std::nullopt,
               std::optional<QString> explainIn = std::nullopt);

    QJsonObject toJson() const;
    // Strict: a present member of the wrong type throws DecodingError.
    static RemoteUser fromJson(const QJsonObject &json);

    friend bool operator==(const RemoteUser &, const RemoteUser &) = default;
};
