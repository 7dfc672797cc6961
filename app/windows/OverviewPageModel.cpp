/*
 * Computes what the profile's overview page shows and keeps it in members that the getters return.
 * update() works in two parts: the gap, today's line and the day chart are rebuilt on each call
 * because they depend on the current time, while words, sources and progress are rebuilt only when
 * the generation number of the records has changed. One changed signal at the end covers both
 * parts, so the view doesn't see a half-updated page.
 */
#include "app/windows/OverviewPageModel.h"

#include "app/ui/Theme.h"
#include "app/windows/DiffLine.h"
#include "app/windows/ProfileFigures.h"
#include "app/windows/ProfilePageInputs.h"
#include "core/client/Brand.h"
#include "core/learning/DrillPlanner.h"
#include "core/learning/WritingInsights.h"
#include "core/text/RuleCatalog.h"

namespace {

// The number becomes text so that it has the same form as the fourth figure, which can read "4/6".
QVariantMap stat(qint64 value, const QString &label)
{
    return {{QStringLiteral("value"), QString::number(value)}, {QStringLiteral("label"), label}};
}

} // namespace

OverviewPageModel::OverviewPageModel(QObject *parent)
    : QObject(parent)
{
}

QString OverviewPageModel::emptyText() const
{
    return QStringLiteral("Check 3 messages with the shortcut. ") + Brand::name()
           + QStringLiteral(" shows what you write about and where you slip.");
}

QStringList OverviewPageModel::shareAxisLabels() const
{
    return {QStringLiteral("0%"), QStringLiteral("50%"), QStringLiteral("100%")};
}

// inputs.records is dereferenced without a check and must not be null.
void OverviewPageModel::update(const ProfilePageInputs &inputs)
{
    const ProfileRecords &records = *inputs.records;
    // Saved chunks alone don't count as content; it takes a mistake or an event.
    m_hasContent = !records.mistakes.isEmpty() || records.anyEvents;

    // The gap is chosen over the last 14 days; its figures are the period's.
    m_gapVisible = false;
    // Cleared first, so a gap that has closed leaves no old text behind.
    m_gapLabel.clear();
    m_gapSentence.clear();
    m_gapExample.clear();
    // The planner gives only a key, which is looked up among the period's categories. If the
    // period has no such category, the gap stays hidden.
    if (const std::optional<QString> gap = DrillPlanner::currentGap(inputs.samples, inputs.now, inputs.calendar)) {
        for (const MistakeProfile::Category &category : inputs.profile.categories) {
            if (category.key != *gap)
                continue;
            m_gapVisible = true;
            m_gapLabel = RuleCatalog::label(*gap, inputs.explainIn);
            m_gapSentence = ProfileFigures::gapSentence(category.count, category.previousCount,
                                                        inputs.profile.windowDays);
            if (!category.examples.isEmpty()) {
                const MistakeSample &example = category.examples.first();
                // The theme's colour is written into the rich text here, so a change of theme
                // shows only after the next update.
                m_gapExample = DiffLine::make(example.wrong, example.fix, example.original)
                                   .html(Theme::instance()->secondary());
            }
            break;
        }
    }

    // Only the last 14 days count for today's line and the chart.
    const auto recent = records.eventsSince(ProfileRecords::eventsFrom(inputs.now, inputs.calendar));
    QList<EnglishFirstStats::Event> pairs;
    pairs.reserve(recent.size());
    for (const auto &event : recent)
        pairs.append({event->date, ProfileFigures::modeOf(event->modeRaw)});
    m_englishFirstLine = ProfileFigures::englishFirstLine(EnglishFirstStats(pairs, inputs.now, inputs.calendar));
    m_dayShares.clear();
    const QList<ProfileFigures::DayShare> shares = ProfileFigures::dayShares(recent, inputs.now, inputs.calendar);
    // Labels fall on indexes 0 and 7. If today is the 20th, the bars run from the 7th to the 20th,
    // with labels at the 7th and the 14th; today's bar has none.
    for (qsizetype index = 0; index < shares.size(); ++index) {
        const ProfileFigures::DayShare &share = shares.at(index);
        m_dayShares.append(QVariantMap{
            {QStringLiteral("share"), share.share},
            {QStringLiteral("total"), share.total},
            {QStringLiteral("label"), index % 7 == 0 ? ProfileFigures::dayLabel(inputs.calendar.dayOf(share.day),
                                                                                inputs.locale)
                                                     : QString()},
        });
    }

    // The stored generation starts as an empty optional, which differs from any number, so the
    // first update builds the figures even when the generation is 0.
    if (m_recordsGeneration != inputs.recordsGeneration) {
        updateRecordFigures(inputs);
        m_recordsGeneration = inputs.recordsGeneration;
    }
    Q_EMIT changed();
}

// Nothing here may depend on inputs.now, the locale or the explanation language: this runs only
// for a new generation, so such a figure would go stale when they change.
void OverviewPageModel::updateRecordFigures(const ProfilePageInputs &inputs)
{
    const ProfileRecords &records = *inputs.records;
    QStringList texts;
    texts.reserve(records.mistakes.size() + records.chunks.size());
    for (const auto &record : records.mistakes)
        texts.append(record->original);
    for (const auto &record : records.chunks)
        texts.append(record->english);
    const QList<WritingInsights::Count> words = WritingInsights::topWords(texts, 8, 3);
    // The first word is taken as the most frequent one, and the sizes are scaled to it. The 1 for
    // an empty list is just a filler, as the loop then doesn't run.
    const qint64 topWord = words.isEmpty() ? 1 : words.first().count;
    m_words.clear();
    for (const WritingInsights::Count &word : words) {
        m_words.append(QVariantMap{
            {QStringLiteral("text"), word.key},
            {QStringLiteral("size"), ProfileFigures::wordSize(word.count, topWord)},
            {QStringLiteral("help"), ProfileFigures::counted(word.count, QLatin1StringView("message"), QLatin1StringView("messages"))},
        });
    }

    QList<WritingInsights::SourceRow> rows;
    rows.reserve(records.mistakes.size());
    for (const auto &record : records.mistakes)
        rows.append({record->sourceApp, record->seenCount});
    const QList<WritingInsights::Count> sources = WritingInsights::bySource(rows);
    // The first source is taken as the largest: counts of 8 and 2 give bars of 1.0 and 0.25. The
    // test on topSource below avoids a division by zero.
    const double topSource = sources.isEmpty() ? 1 : double(sources.first().count);
    m_sources.clear();
    for (const WritingInsights::Count &source : sources.mid(0, 5)) {
        m_sources.append(QVariantMap{
            {QStringLiteral("key"), source.key},
            {QStringLiteral("fraction"), topSource > 0 ? double(source.count) / topSource : 0.0},
            {QStringLiteral("count"), QString::number(source.count)},
        });
    }

    // Mistakes and chunks are added into the same three sums: 3 right of 4 tries on mistakes and 1
    // of 2 on chunks show as "4/6".
    qint64 mastered = 0;
    qint64 tries = 0;
    qint64 right = 0;
    for (const auto &record : records.mistakes) {
        mastered += record->card().isMastered() ? 1 : 0;
        tries += record->retries;
        right += record->retriesCorrect;
    }
    for (const auto &record : records.chunks) {
        mastered += record->card().isMastered() ? 1 : 0;
        tries += record->retries;
        right += record->retriesCorrect;
    }
    m_stats = {
        stat(records.mistakes.size(), QStringLiteral("mistakes you're learning")),
        stat(records.chunks.size(), QStringLiteral("chunks in your bank")),
        stat(mastered, QStringLiteral("mastered (3 weeks+)")),
        QVariantMap{{QStringLiteral("value"), ProfileFigures::tryFigure(right, tries)},
                    {QStringLiteral("label"), QStringLiteral("Try again right from memory")}},
    };
}
