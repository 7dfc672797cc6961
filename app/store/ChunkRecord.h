/*
 * Holds a saved phrase as plain members, which values() ties together in one fixed order. The
 * review card is not a member itself: card() and setCard() gather it from five fields and spread
 * it over them again.
 */
#pragma once

#include "app/store/StoredRecord.h"
#include "core/learning/ReviewCard.h"
#include "core/models/Chunk.h"
#include "core/system/Calendar.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <tuple>

// One saved English phrase with its meaning, notes and review card.
class ChunkRecord : public StoredRecord
{
public:
    ChunkRecord() = default;
    // The id starts null here, where the other constructors make a random one.
    explicit ChunkRecord(FromRow)
        : id()
    {
    }
    ChunkRecord(const Chunk &chunk, std::optional<QString> sourceApp, const QDateTime &now,
                const Calendar &calendar = Calendar::current());

    QUuid id = QUuid::createUuid();
    QDateTime createdAt;
    QString english;
    QString turkish;
    QString noteTR;
    QString noteEN;
    std::optional<QString> sourceApp;
    // Starts at 1, so the saving itself counts as a sighting.
    qint64 seenCount = 1;
    qint64 retries = 0;
    qint64 retriesCorrect = 0;
    // From here to `due`, without gaps, are the fields of the review card; change them together
    // through setCard().
    double ease = 2.5;
    qint64 intervalDays = 0;
    qint64 reps = 0;
    qint64 lapses = 0;
    QDateTime due;

    ReviewCard card() const;
    void setCard(const ReviewCard &card);

    auto values() const
    {
        // Ties references, not copies, so the tuple must not outlive the record. Its fields are
        // told apart by position alone, so a new or moved field shifts those after it.
        return std::tie(id, createdAt, english, turkish, noteTR, noteEN, sourceApp, seenCount,
                        retries, retriesCorrect, ease, intervalDays, reps, lapses, due);
    }
};
