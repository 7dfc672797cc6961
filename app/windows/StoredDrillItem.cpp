/*
 * Lets a drill treat stored mistakes and chunks alike, and plans, checks and captions its
 * questions. An item holds one record, and whether the chunk pointer is set picks the branch in
 * its methods. `drillPlan` returns identity strings, and `find` turns such a string back into an
 * item from the record lists. Answers are compared in `checkDrillAnswer`, while `setCard` passes
 * new review state to the record itself.
 */
#include "app/windows/StoredDrillItem.h"

#include "app/ui/RelativeTime.h"
#include "core/learning/DrillPlanner.h"
#include "core/learning/DrillScheduler.h"
#include "core/text/RuleCatalog.h"
#include "core/text/Unicode.h"

namespace {

// Stands in the planner's category field for chunks, which have no mistake category.
const QString chunkCategory = QStringLiteral("chunk");

} // namespace

// The record must not be null: the methods take an unset chunk to mean that the mistake can be
// dereferenced.
StoredDrillItem::StoredDrillItem(std::shared_ptr<MistakeRecord> mistake)
    : m_mistake(std::move(mistake))
{
}

StoredDrillItem::StoredDrillItem(std::shared_ptr<ChunkRecord> chunk)
    : m_chunk(std::move(chunk))
{
}

QString StoredDrillItem::identity(const QUuid &id)
{
    // `find` compares these strings exactly, case included, so an identity kept for later lookup
    // has to be made here.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString StoredDrillItem::id() const
{
    return identity(m_chunk ? m_chunk->id : m_mistake->id);
}

QString StoredDrillItem::prompt() const
{
    return m_chunk ? m_chunk->turkish : m_mistake->original;
}

QString StoredDrillItem::expectedAnswer() const
{
    return m_chunk ? m_chunk->english : m_mistake->corrected;
}

QString StoredDrillItem::highlight() const
{
    return m_chunk ? m_chunk->english : m_mistake->fix;
}

QString StoredDrillItem::instruction() const
{
    return m_chunk ? QStringLiteral("Say it in English.") : QStringLiteral("Write this sentence correctly.");
}

ReviewCard StoredDrillItem::card() const
{
    return m_chunk ? m_chunk->card() : m_mistake->card();
}

// Const because the item's pointers stay as they are; the card is written to the shared record,
// where other holders of it see the change.
void StoredDrillItem::setCard(const ReviewCard &card) const
{
    if (m_chunk)
        m_chunk->setCard(card);
    else
        m_mistake->setCard(card);
}

std::optional<StoredDrillItem> StoredDrillItem::find(const QString &identity, const QList<std::shared_ptr<MistakeRecord>> &mistakes,
                                         const QList<std::shared_ptr<ChunkRecord>> &chunks)
{
    // Searches both lists from the start on each call and makes a new item around the shared
    // record, without copying the record.
    for (const std::shared_ptr<MistakeRecord> &mistake : mistakes) {
        if (StoredDrillItem::identity(mistake->id) == identity)
            return StoredDrillItem(mistake);
    }
    for (const std::shared_ptr<ChunkRecord> &chunk : chunks) {
        if (StoredDrillItem::identity(chunk->id) == identity)
            return StoredDrillItem(chunk);
    }
    return std::nullopt;
}

bool checkDrillAnswer(const QString &answer, const StoredDrillItem &item)
{
    // Settled here, so a blank answer never reaches the comparison.
    if (Unicode::trimmedWhitespace(answer).isEmpty())
        return false;
    if (item.isChunk()) {
        // A wrong part that normalises to nothing is never contained.
        const QString english = item.chunk()->english;
        // A chunk has no wrong part, so a null character fills that argument. Its English serves
        // as both the full sentence and the fix, which lets a longer answer that contains the
        // phrase count.
        return DrillScheduler::isCorrect(answer, english, QString(QChar(u'\0')), english);
    }
    const MistakeRecord &mistake = *item.mistake();
    return DrillScheduler::isCorrect(answer, mistake.corrected, mistake.wrong, mistake.fix);
}

QString drillExplanation(ExplainLanguage language, const StoredDrillItem &item)
{
    if (!item.isChunk())
        return item.mistake()->explanation(language);
    const ChunkRecord &chunk = *item.chunk();
    // An empty note gives way to the general sentence, not to the note in the other language.
    const QString note = language == ExplainLanguage::native ? chunk.noteTR : chunk.noteEN;
    return note.isEmpty() ? QStringLiteral("A phrase you can reuse in your chats.") : note;
}

QString drillCaption(ExplainLanguage language, const StoredDrillItem &item, const QDateTime &now)
{
    if (item.isChunk())
        return QStringLiteral("Chunk from your messages");
    const MistakeRecord &mistake = *item.mistake();
    QString caption = QStringLiteral("You wrote this ") + RelativeTime::named(mistake.lastSeenAt, now);
    // Without a source app this part is left out, as in "You wrote this yesterday · Articles".
    if (mistake.sourceApp)
        caption += QStringLiteral(" in ") + *mistake.sourceApp;
    return caption + QStringLiteral(" · ") + RuleCatalog::label(mistake.category, language);
}

QStringList drillPlan(const QList<std::shared_ptr<MistakeRecord>> &mistakes,
                      const QList<std::shared_ptr<ChunkRecord>> &chunks, bool includeNotDue, const QDateTime &now,
                      const Calendar &calendar)
{
    // Each mistake is entered twice: as a sample, to find the weak category, and as a candidate to
    // be asked. Chunks are candidates only, so they have no say in that category.
    QList<MistakeSample> samples;
    QList<DrillPlanner::Candidate> candidates;
    for (const std::shared_ptr<MistakeRecord> &mistake : mistakes) {
        MistakeSample sample;
        sample.category = mistake->category;
        sample.date = mistake->lastSeenAt;
        sample.count = mistake->seenCount;
        samples.append(sample);
        // The identity is what comes back in the plan, so it must be the form that `find` compares
        // with.
        candidates.append({StoredDrillItem::identity(mistake->id), mistake->category, mistake->card(), mistake->seenCount});
    }
    for (const std::shared_ptr<ChunkRecord> &chunk : chunks)
        candidates.append({StoredDrillItem::identity(chunk->id), chunkCategory, chunk->card(), chunk->seenCount});
    // May hold nothing; the plan is then made without a leading category.
    const std::optional<QString> gap = DrillPlanner::currentGap(samples, now, calendar);
    // `dailyCount` is the limit on the plan's length, and `includeNotDue` is passed on for the
    // planner to apply.
    return DrillPlanner::plan(candidates, gap, now, DrillScheduler::dailyCount, includeNotDue);
}
