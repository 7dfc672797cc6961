#pragma once

#include "app/store/StoredRecord.h"
#include "core/models/Vocabulary.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <tuple>

// One finished check, whatever its outcome. Its id is not unique and may be missing in
// stored data; readers handle that.
class CheckEvent : public StoredRecord
{
public:
    CheckEvent() = default;
    explicit CheckEvent(FromRow)
        : id(std::nullopt)
    {
    }
    CheckEvent(const QDateTime &date, InputMode mode, std::optional<QString> sourceApp);

    QDateTime date;
    QString modeRaw = QStringLiteral("check");
    std::optional<QString> sourceApp;
    std::optional<QUuid> id = QUuid::createUuid();
    std::optional<QString> original;
    std::optional<QString> corrected;
    std::optional<QString> sourceBundleID;
    std::optional<QString> wrong;
    std::optional<QString> fix;

    auto values() const
    {
        return std::tie(date, modeRaw, sourceApp, id, original, corrected, sourceBundleID, wrong, fix);
    }
};
