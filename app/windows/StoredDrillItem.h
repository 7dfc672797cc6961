#pragma once

#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"
#include "core/learning/ReviewCard.h"
#include "core/models/Vocabulary.h"
#include "core/system/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// One stored record as the drill asks it: an explained mistake ("Write this sentence
// correctly.") or a saved chunk ("Say it in English."). It only refers to the record,
// which belongs to the store's context. Not the service's drill record (DrillItem of the
// core's models), which the drill window does not use. Main thread only.
class StoredDrillItem
{
public:
    explicit StoredDrillItem(std::shared_ptr<MistakeRecord> mistake);
    explicit StoredDrillItem(std::shared_ptr<ChunkRecord> chunk);

    // The record's id as an uppercase UUID string; mistakes and chunks share the space.
    static QString identity(const QUuid &id);
    QString id() const;
    bool isChunk() const { return m_chunk != nullptr; }
    const std::shared_ptr<MistakeRecord> &mistake() const { return m_mistake; }
    const std::shared_ptr<ChunkRecord> &chunk() const { return m_chunk; }

    // What is shown: the sentence as first written, or the chunk's meaning.
    QString prompt() const;
    // The corrected sentence, or the chunk's English.
    QString expectedAnswer() const;
    // The part of the expected answer to emphasise: the fix, or the whole phrase.
    QString highlight() const;
    QString instruction() const;
    ReviewCard card() const;
    void setCard(const ReviewCard &card) const;

    // The item of that identity among the records, mistakes first; nothing when none has it.
    static std::optional<StoredDrillItem> find(const QString &identity, const QList<std::shared_ptr<MistakeRecord>> &mistakes,
                                         const QList<std::shared_ptr<ChunkRecord>> &chunks);

private:
    std::shared_ptr<MistakeRecord> m_mistake;
    std::shared_ptr<ChunkRecord> m_chunk;
};

// Whether a typed answer counts as right. Blank (spaces and tabs only) is wrong; a chunk
// is right when the answer is its English or holds it as whole words.
bool checkDrillAnswer(const QString &answer, const StoredDrillItem &item);
// The explanation shown once the answer is revealed.
QString drillExplanation(ExplainLanguage language, const StoredDrillItem &item);
// The line above the prompt: "Chunk from your messages", or when and where the mistake
// was made and its category ("You wrote this yesterday in Mail · Articles").
QString drillCaption(ExplainLanguage language, const StoredDrillItem &item, const QDateTime &now);
// Today's items (at most three, each once), in the order they are asked. Mistakes lead in
// the category the user gets wrong most lately; with `includeNotDue` items not yet due
// fill up. Empty when nothing qualifies.
QStringList drillPlan(const QList<std::shared_ptr<MistakeRecord>> &mistakes,
                      const QList<std::shared_ptr<ChunkRecord>> &chunks, bool includeNotDue, const QDateTime &now,
                      const Calendar &calendar = Calendar::current());
