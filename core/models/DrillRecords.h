#pragma once

#include "core/FexloCoreExport.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One item of the server-side drill.
struct FEXLOCORE_EXPORT DrillItem
{
    qint64 id = 0;
    QString prompt;
    QString hint;
    std::optional<qint64> seenCount;

    DrillItem(qint64 id, QString prompt, QString hint, std::optional<qint64> seenCount = std::nullopt);

    // Keys "id", "prompt", "hint", "seen_count" (left out when absent).
    QJsonObject toJson() const;
    // Strict: throws DecodingError.
    static DrillItem fromJson(const QJsonObject &json);

    friend bool operator==(const DrillItem &, const DrillItem &) = default;
};

// The service's verdict on one drill answer.
struct FEXLOCORE_EXPORT DrillAnswerResult
{
    bool correct = false;
    QString fix;
    QString correctedSentence;
    QString explanation;
    // When the item is due again, as the ISO 8601 text the service sent (not parsed).
    std::optional<QString> nextDueAt;

    DrillAnswerResult(bool correct, QString fix, QString correctedSentence, QString explanation,
                      std::optional<QString> nextDueAt = std::nullopt);

    QJsonObject toJson() const;
    // Strict: throws DecodingError.
    static DrillAnswerResult fromJson(const QJsonObject &json);

    friend bool operator==(const DrillAnswerResult &, const DrillAnswerResult &) = default;
};
