#pragma once

#include "core/FexloCoreExport.h"

#include <QJsonObject>
#include <QString>

// One mistake as the service stores it for the user, read during sync.
struct FEXLOCORE_EXPORT RemoteMistake
{
    qint64 id = 0;
    QString originalSentence;
    QString correctedSentence;
    QString wrong;
    QString fix;
    QString category;
    QString explanation;
    // The last time the user made it, as the ISO 8601 text the service sent; may be empty.
    QString lastSeenAt;
    qint64 seenCount = 1;

    RemoteMistake(qint64 id, QString originalSentence, QString correctedSentence, QString wrong, QString fix,
                  QString category, QString explanation, QString lastSeenAt, qint64 seenCount);

    // Writes the nine primary keys only.
    QJsonObject toJson() const;
    // Lenient: alternative keys and defaults; only a missing or non-integer "id" throws
    // DecodingError.
    static RemoteMistake fromJson(const QJsonObject &json);

    friend bool operator==(const RemoteMistake &, const RemoteMistake &) = default;
};
