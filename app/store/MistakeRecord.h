#pragma once

#include "app/store/StoredRecord.h"
#include "core/learning/ReviewCard.h"
#include "core/models/Mistake.h"
#include "core/system/Calendar.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <tuple>

// One explained mistake the user made, with its review card and its sync state.
class MistakeRecord : public StoredRecord
{
public:
    MistakeRecord() = default;
    explicit MistakeRecord(FromRow)
        : id()
    {
    }
    // A first sighting: seen once, created and last seen at `now`, a new review card
    // due at the start of the next day in `calendar`.
    MistakeRecord(QString original, QString corrected, const Mistake &mistake,
                  std::optional<QString> sourceApp, std::optional<qint64> remoteID, bool needsSync,
                  const QDateTime &now, const Calendar &calendar = Calendar::current());

    QUuid id = QUuid::createUuid();
    QDateTime createdAt;
    QDateTime lastSeenAt;
    qint64 seenCount = 1;
    QString original;
    QString corrected;
    QString wrong;
    QString fix;
    QString category;
    QString explanationTR;
    QString explanationEN;
    std::optional<QString> sourceApp;
    std::optional<qint64> remoteID;
    std::optional<QString> runID;
    bool needsSync = false;
    qint64 retries = 0;
    qint64 retriesCorrect = 0;
    double ease = 2.5;
    qint64 intervalDays = 0;
    qint64 reps = 0;
    qint64 lapses = 0;
    QDateTime due;

    ReviewCard card() const;
    void setCard(const ReviewCard &card);

    // The explanation for the chosen language, falling back to the other one.
    QString explanation(ExplainLanguage language) const;

    auto values() const
    {
        return std::tie(id, createdAt, lastSeenAt, seenCount, original, corrected, wrong, fix,
                        category, explanationTR, explanationEN, sourceApp, remoteID, runID,
                        needsSync, retries, retriesCorrect, ease, intervalDays, reps, lapses, due);
    }
};
