/*
 * Computes the pane's texts from the local store on demand and caches nothing. `current` fetches
 * the mistakes, chunks and check events and hands them with the time and calendar to the static
 * `figures`, which depends only on its arguments and the records they point to. Each of the four
 * figure getters runs the whole computation and takes one field, so one `changed` can cost four
 * passes over the store. Saves of the store and changes of the user id, level or explanation
 * language emit `changed`.
 */
#include "app/settings/ProfilePaneModel.h"

#include "app/services/Preferences.h"
#include "app/store/CheckEvent.h"
#include "app/store/ModelContext.h"
#include "app/store/StoreQueries.h"
#include "core/client/Brand.h"
#include "core/learning/DrillPlanner.h"
#include "core/learning/MistakeSample.h"
#include "core/system/Clock.h"
#include "core/text/RuleCatalog.h"

#include <cmath>

namespace {
// Seven times 24 hours: a rolling week, not a calendar one.
constexpr qint64 weekSeconds = 604800;
} // namespace

ProfilePaneModel::ProfilePaneModel(Preferences &prefs, ModelContext &context, Clock &clock,
                                   std::function<void()> openProfile, Calendar calendar, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_context(context)
    , m_clock(clock)
    , m_openProfile(std::move(openProfile))
    , m_calendar(std::move(calendar))
{
    for (auto signal : {&Preferences::userIDChanged, &Preferences::levelChanged, &Preferences::explainInChanged})
        connect(&m_prefs, signal, this, &ProfilePaneModel::changed);
    // Any save counts, whatever was saved, since mistakes, chunks and events all feed the figures.
    connect(&m_context, &ModelContext::didSave, this, &ProfilePaneModel::changed);
}

QVariantMap ProfilePaneModel::texts()
{
    return {
        {QStringLiteral("youCard"), QStringLiteral("You")},
        {QStringLiteral("user"), QStringLiteral("User")},
        {QStringLiteral("userDetail"), QStringLiteral("Your profile on the ") + Brand::name() + QStringLiteral(" server.")},
        {QStringLiteral("level"), QStringLiteral("Level")},
        {QStringLiteral("gap"), QStringLiteral("Current gap")},
        {QStringLiteral("gapDetail"),
         QStringLiteral("Your top mistake type in the last 14 days. Most of the drill is about it.")},
        {QStringLiteral("weekCard"), QStringLiteral("This week")},
        {QStringLiteral("englishFirst"), QStringLiteral("English first")},
        {QStringLiteral("englishFirstDetail"), QStringLiteral("Messages you started in English.")},
        {QStringLiteral("learning"), QStringLiteral("Learning")},
        {QStringLiteral("mastered"), QStringLiteral("Mastered")},
        {QStringLiteral("openProfile"), QStringLiteral("Open Mistake Profile")},
    };
}

QString ProfilePaneModel::userID() const
{
    return m_prefs.userID();
}

QString ProfilePaneModel::levelText() const
{
    return m_prefs.level().label();
}

ProfilePaneModel::Figures ProfilePaneModel::figures(const QList<std::shared_ptr<MistakeRecord>> &mistakes,
                                                    const QList<std::shared_ptr<ChunkRecord>> &chunks,
                                                    const QList<std::shared_ptr<CheckEvent>> &events,
                                                    ExplainLanguage explainIn, const QDateTime &now,
                                                    const Calendar &calendar)
{
    Figures figures;

    // DrillPlanner works on plain samples, not store records. Each record gives one sample, dated
    // by its last sighting and carrying its full count, so a mistake seen 5 times and last seen
    // yesterday enters as 5 with yesterday's date.
    QList<MistakeSample> samples;
    for (const auto &record : mistakes) {
        MistakeSample sample;
        sample.category = record->category;
        sample.date = record->lastSeenAt;
        sample.count = record->seenCount;
        sample.wrong = record->wrong;
        sample.fix = record->fix;
        samples.append(sample);
    }
    // The planner returns a category key or nothing; the key is turned into a label in the
    // language of explanations, which is why a change of that language must refresh the pane.
    const std::optional<QString> gap = DrillPlanner::currentGap(samples, now, calendar);
    figures.gap = gap ? RuleCatalog::label(*gap, explainIn) : QStringLiteral("Not enough data");

    const QDateTime weekStart = now.addSecs(-weekSeconds);
    qint64 week = 0;
    qint64 englishFirst = 0;
    for (const auto &event : events) {
        // The start itself is excluded: an event exactly 604800 seconds old no longer counts, one
        // a second younger does.
        if (event->date <= weekStart)
            continue;
        ++week;
        // Every mode other than "say" counts as started in English, so a newly added mode would
        // raise the share unless it is excluded here.
        if (event->modeRaw != QLatin1String("say"))
            ++englishFirst;
    }
    // Without events a dash is shown, which also avoids dividing by zero. With 7 events, 2 of them
    // "say", 5 of 7 is 71.4 and shows as "71%".
    figures.englishFirst = week == 0
        ? QStringLiteral("–")
        : QString::number(qint64(std::round(100.0 * double(englishFirst) / double(week)))) + QLatin1Char('%');

    // Totals of all records, mastered ones included, so "Learning" and "Mastered" overlap and
    // don't add up to a whole.
    figures.learning = QString::number(mistakes.size()) + QStringLiteral(" mistakes · ") + QString::number(chunks.size())
        + QStringLiteral(" chunks");

    // Mistakes and chunks go into one number; whether a record is mastered is decided by its card.
    qint64 mastered = 0;
    for (const auto &record : mistakes)
        mastered += record->card().isMastered() ? 1 : 0;
    for (const auto &record : chunks)
        mastered += record->card().isMastered() ? 1 : 0;
    figures.mastered = QString::number(mastered);
    return figures;
}

ProfilePaneModel::Figures ProfilePaneModel::current() const
{
    return figures(allMistakes(m_context), allChunks(m_context), m_context.fetchAll<CheckEvent>(), m_prefs.explainIn(),
                   m_clock.now(), m_calendar);
}

void ProfilePaneModel::openMistakeProfile()
{
    // An empty function is allowed and makes the button do nothing.
    if (m_openProfile)
        m_openProfile();
}
