/*
 * Holds the state behind the profile window and works it out again after each change. A reload
 * reads the store into records and samples, then evaluates; a new period, selection, language or
 * theme only evaluates, over the records already held. An evaluation builds the period's profile,
 * the sidebar rows and the inputs of the pages, updates the model of the one page shown, and ends
 * with a single signal that covers all changing properties.
 */
#include "app/windows/ProfileViewModel.h"

#include "app/services/Preferences.h"
#include "app/store/ModelContext.h"
#include "app/ui/Theme.h"
#include "app/windows/CategoryPageModel.h"
#include "app/windows/ChunkBankPageModel.h"
#include "app/windows/OverviewPageModel.h"
#include "app/windows/ProfilePageInputs.h"
#include "app/windows/TodayPageModel.h"
#include "core/system/Clock.h"
#include "core/text/RuleCatalog.h"

#include <algorithm>

namespace {

QVariantMap pageRow(const ProfilePage &page, const QString &title, const QString &glyph, qint64 badge)
{
    return {{QStringLiteral("tag"), ProfilePageTag::of(page)},
            {QStringLiteral("title"), title},
            {QStringLiteral("glyph"), glyph},
            {QStringLiteral("badge"), badge}};
}

} // namespace

// The page models take the member m_routes because the parameter has been moved from by then. This
// depends on the header declaring m_routes before them, since members are initialised in
// declaration order.
ProfileViewModel::ProfileViewModel(ModelContext &context, Preferences &prefs, Clock &clock, ProfileRoutes routes,
                                   const Calendar &calendar, const QLocale &locale, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_prefs(prefs)
    , m_clock(clock)
    , m_routes(std::move(routes))
    , m_calendar(calendar)
    , m_locale(locale)
    , m_today(std::make_unique<TodayPageModel>(m_routes))
    , m_overview(std::make_unique<OverviewPageModel>())
    , m_category(std::make_unique<CategoryPageModel>(m_routes, clock))
    , m_chunkBank(std::make_unique<ChunkBankPageModel>())
{
    // Only a save changes the records, so only a save reads them again. The other signals change
    // how the same records are shown.
    connect(&context, &ModelContext::didSave, this, &ProfileViewModel::reload);
    connect(&prefs, &Preferences::explainInChanged, this, &ProfileViewModel::evaluate);
    connect(&prefs, &Preferences::nativeLanguageChanged, this, &ProfileViewModel::evaluate);
    connect(Theme::instance(), &Theme::darkChanged, this, &ProfileViewModel::evaluate);
    reload();
}

// Defined here, where the page models are complete types; the header only declares them, and
// unique_ptr can't delete an incomplete type.
ProfileViewModel::~ProfileViewModel() = default;

void ProfileViewModel::setWindowDays(int days)
{
    // Any period other than 7 or 30 is ignored and sends no signal, as is the period already set.
    if (days == m_windowDays || (days != 7 && days != 30))
        return;
    m_windowDays = days;
    evaluate();
}

QVariantList ProfileViewModel::periodChoices() const
{
    return {QVariantMap{{QStringLiteral("value"), 7}, {QStringLiteral("text"), QStringLiteral("7 days")}},
            QVariantMap{{QStringLiteral("value"), 30}, {QStringLiteral("text"), QStringLiteral("30 days")}}};
}

QString ProfileViewModel::sectionTitle() const
{
    return QStringLiteral("Last %1 days").arg(m_windowDays);
}

QString ProfileViewModel::noMistakesText() const
{
    return m_profile.categories.isEmpty() ? QStringLiteral("No mistakes yet") : QString();
}

void ProfileViewModel::select(const QString &tag)
{
    // A tag that doesn't parse leaves no selection: no row is marked, and the evaluation falls
    // back to the overview page.
    m_selection = ProfilePageTag::parse(tag);
    evaluate();
}

void ProfileViewModel::appear()
{
    // The start page comes first, so that the evaluation already computes the page asked for.
    takeStartPage();
    evaluate();
}

void ProfileViewModel::startPageRequested()
{
    takeStartPage();
    evaluate();
}

void ProfileViewModel::takeStartPage()
{
    if (!m_routes.takeStartPage)
        return;
    // Without a pending request the user's selection stays.
    if (std::optional<ProfilePage> page = m_routes.takeStartPage())
        m_selection = std::move(page);
}

void ProfileViewModel::reload()
{
    m_records = ProfileRecords::read(m_context, m_clock.now(), m_calendar);
    m_samples = m_records.samples();
    // Raised before the evaluation, so that the inputs carry the number of the records they point
    // to.
    ++m_recordsGeneration;
    evaluate();
}

void ProfileViewModel::evaluate()
{
    ProfilePageInputs inputs;
    // A pointer to the member, not a copy: the next reload replaces what it points to.
    inputs.records = &m_records;
    inputs.recordsGeneration = m_recordsGeneration;
    inputs.samples = m_samples;
    inputs.now = m_clock.now();
    inputs.calendar = m_calendar;
    inputs.locale = m_locale;
    inputs.explainIn = m_prefs.explainIn();
    inputs.profile = MistakeProfile(m_samples, inputs.now, m_windowDays, examplesPerCategory, m_calendar);
    // Kept beyond this call, because noMistakesText() and profile() read it later.
    m_profile = inputs.profile;

    // Needed whichever page is shown, since its size is the badge of the Today row.
    const QList<RecentCheck> todayChecks = m_records.todayChecks(inputs.now, m_calendar);
    m_pageRows = {
        pageRow(ProfilePage::today(), QStringLiteral("Today"), QStringLiteral("IconStreak"), todayChecks.size()),
        pageRow(ProfilePage::overview(), QStringLiteral("Overview"), QStringLiteral("chart.bar.doc.horizontal"), 0),
        pageRow(ProfilePage::chunks(), QStringLiteral("Chunk bank"), QStringLiteral("IconChunkSaved"),
                m_records.chunks.size()),
    };
    m_categoryRows.clear();
    for (const MistakeProfile::Category &category : m_profile.categories) {
        m_categoryRows.append(QVariantMap{{QStringLiteral("tag"), ProfilePageTag::of(ProfilePage::forCategory(category.key))},
                                          {QStringLiteral("title"), RuleCatalog::label(category.key, inputs.explainIn)},
                                          {QStringLiteral("badge"), category.count}});
    }

    // Only the page shown is computed.
    const ProfilePage page = m_selection.value_or(ProfilePage::overview());
    switch (page.kind) {
    case ProfilePage::Kind::today:
        m_today->update(todayChecks, inputs);
        m_pageKind = QStringLiteral("today");
        m_pageTitle = m_today->isEmpty() ? QString() : m_today->title();
        break;
    case ProfilePage::Kind::overview:
        m_overview->update(inputs);
        m_pageKind = QStringLiteral("overview");
        m_pageTitle = m_overview->hasContent() ? m_overview->title() : QString();
        break;
    case ProfilePage::Kind::chunks:
        m_chunkBank->update(inputs);
        m_pageKind = QStringLiteral("chunks");
        m_pageTitle = m_chunkBank->isEmpty() ? QString() : m_chunkBank->title();
        break;
    case ProfilePage::Kind::category: {
        // A selected category can drop out of the period: with its last mistake 20 days ago it is
        // found under 30 days but not under 7. The selection is kept, so going back to 30 days
        // shows its page again.
        const auto found = std::find_if(m_profile.categories.cbegin(), m_profile.categories.cend(),
                                        [&](const auto &category) { return category.key == page.category; });
        if (found == m_profile.categories.cend()) {
            m_pageKind = QStringLiteral("noCategory");
            m_pageTitle.clear();
        } else {
            m_category->update(*found, inputs);
            m_pageKind = QStringLiteral("category");
            m_pageTitle = m_category->title();
        }
        break;
    }
    }
    // Sent last, so that a binding reading any property sees the rows, page kind and title of the
    // same evaluation.
    Q_EMIT changed();
}
