/*
 * Turns stored mistakes and check events into the popover's figures and runs its menu rows.
 * refresh() reads the store, fills the cached members and emits one signal; the getters then
 * format those members through static functions that need no model. The connection and the check
 * shortcut are not cached but asked for at each read. Clicks and keys both end in run(), except
 * for quitting, and actions leave through the owner's routes, where an empty slot is skipped.
 */
#include "app/windows/MenuBarViewModel.h"

#include "app/services/Preferences.h"
#include "app/store/ModelContext.h"
#include "app/store/StoreQueries.h"
#include "app/windows/DayChangeWatcher.h"
#include "core/client/Brand.h"
#include "core/learning/DrillPlanner.h"
#include "core/system/Clock.h"
#include "core/text/RuleCatalog.h"

#include <QVariantMap>

#include <cmath>

namespace {

// Rounds a share to a whole percentage: 0.456 gives 45.6 and so "46".
QString percent(double share)
{
    return QString::number(qint64(std::round(share * 100)));
}

} // namespace

MenuBarViewModel::MenuBarViewModel(ModelContext &context, Preferences &prefs, APIRouter &router, Clock &clock,
                                   Routes routes, Calendar calendar, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_prefs(prefs)
    , m_router(router)
    , m_clock(clock)
    , m_routes(std::move(routes))
    , m_calendar(std::move(calendar))
{
    // refresh() runs on each save, so it must only read: a save inside it would call it again.
    connect(&m_context, &ModelContext::didSave, this, &MenuBarViewModel::refresh);
    connect(&m_prefs, &Preferences::explainInChanged, this, &MenuBarViewModel::refresh);
    // The connection is read live from the router, so the view only has to ask again; no store
    // read is needed.
    connect(&m_router, &APIRouter::connectionChanged, this, &MenuBarViewModel::changed);
    m_dayWatcher = new DayChangeWatcher(m_clock, m_calendar, this);
    connect(m_dayWatcher, &DayChangeWatcher::dayChanged, this, &MenuBarViewModel::refresh);
    // Fills the members before a view can read them.
    refresh();
}

MenuBarViewModel::~MenuBarViewModel() = default;

void MenuBarViewModel::refresh()
{
    const QDateTime now = m_clock.now();
    const QList<std::shared_ptr<MistakeRecord>> mistakes = allMistakes(m_context);
    const QList<std::shared_ptr<CheckEvent>> events = m_context.fetchAll<CheckEvent>();

    QList<MistakeSample> samples;
    for (const std::shared_ptr<MistakeRecord> &mistake : mistakes) {
        // One sample stands for all sightings of a record: a mistake seen five times is one sample
        // with count 5, dated by the last sighting.
        MistakeSample sample;
        sample.category = mistake->category;
        sample.date = mistake->lastSeenAt;
        sample.original = mistake->original;
        sample.corrected = mistake->corrected;
        sample.wrong = mistake->wrong;
        sample.fix = mistake->fix;
        sample.count = mistake->seenCount;
        samples.append(sample);
    }
    QList<EnglishFirstStats::Event> modes;
    QList<QDateTime> days;
    for (const std::shared_ptr<CheckEvent> &event : events) {
        // A stored mode that InputMode doesn't know counts as a check, so the event is kept and
        // not dropped.
        modes.append({event->date, InputMode::fromRawValue(event->modeRaw).value_or(InputMode::check)});
        days.append(event->date);
    }

    // Either kind of record ends the first run, even when every figure is still zero.
    m_firstRun = events.isEmpty() && mistakes.isEmpty();
    m_streak = EnglishFirstStats::streak(days, now, m_calendar);
    m_englishFirst = EnglishFirstStats(modes, now, m_calendar);
    m_profile = MistakeProfile(samples, now, 30, 5, m_calendar);
    m_due = dueCount(now, m_context);
    // Cleared first, because without a current gap nothing below sets them and the last gap would
    // stay on show.
    m_gapLabel.clear();
    m_gapWrong.clear();
    m_gapFix.clear();
    if (const std::optional<QString> gap = DrillPlanner::currentGap(samples, now, m_calendar)) {
        // The label is stored already worded in the explanation language, which is why a change of
        // that language needs a full refresh().
        m_gapLabel = RuleCatalog::label(*gap, m_prefs.explainIn());
        // The most recently seen mistake of the gap is its example.
        for (const std::shared_ptr<MistakeRecord> &mistake : mistakes) {
            // The loop stops at the first match, so the example is the latest one only while
            // allMistakes() lists the most recently seen first.
            if (mistake->category == *gap) {
                m_gapWrong = mistake->wrong;
                m_gapFix = mistake->fix;
                break;
            }
        }
    }
    // Emitted last, so a view reading on the signal gets figures that all belong to the same
    // moment.
    Q_EMIT changed();
}

QString MenuBarViewModel::englishFirstValue(const EnglishFirstStats &stats)
{
    // No share means there is nothing to count today; a share of 0 is a real figure and shows as
    // "0% today".
    const std::optional<double> share = stats.shareToday();
    if (!share)
        return QStringLiteral("No messages yet");
    QString text = percent(*share) + QStringLiteral("% today");
    // Shares of 0.8 today and 0.65 before give "80% today · up from 65%". The unrounded shares are
    // compared, and an equal one counts as up. Without an earlier share the text ends after
    // "today".
    if (stats.previousShare) {
        text += (*share >= *stats.previousShare ? QStringLiteral(" · up from ") : QStringLiteral(" · down from "))
            + percent(*stats.previousShare) + QStringLiteral("%");
    }
    return text;
}

double MenuBarViewModel::englishShare(const EnglishFirstStats &stats)
{
    // A day without messages gives 0, an empty bar, while the text beside it tells it apart from a
    // true zero.
    return stats.shareToday().value_or(0);
}

QString MenuBarViewModel::drillValue(qint64 due)
{
    if (due <= 0)
        return QStringLiteral("All done");
    // The number shown is capped at 3: with 7 due it reads "3 due · 2 min", with 2 due "2 due · 2
    // min".
    return QString::number(std::min<qint64>(due, 3)) + QStringLiteral(" due · 2 min");
}

QString MenuBarViewModel::drillRowTitle(qint64 due)
{
    return due > 0 ? QStringLiteral("Start Today's Drill") : QStringLiteral("Today's Drill");
}

QString MenuBarViewModel::streakText(qint64 streak)
{
    // A streak of 0 gives an empty text, not "0-day streak".
    return streak >= 1 ? QString::number(streak) + QStringLiteral("-day streak") : QString();
}

QVariantList MenuBarViewModel::topMistakes(const MistakeProfile &profile)
{
    QVariantList rows;
    const QList<MistakeProfile::Category> top = profile.top3();
    // Bars are scaled to the first category, so they stay within 0 to 1 only if top3() puts the
    // largest count first. Counts of 8, 4 and 2 give 1, 0.5 and 0.25. The lower bound of 1
    // prevents a division by zero.
    const double largest = double(std::max<qint64>(top.isEmpty() ? 1 : top.first().count, 1));
    for (const MistakeProfile::Category &category : top) {
        QVariantMap row;
        // Titles here are always English, unlike the gap's label, which follows the explanation
        // language.
        row[QStringLiteral("title")] = RuleCatalog::label(category.key, ExplainLanguage::en);
        row[QStringLiteral("value")] = QString::number(category.count);
        row[QStringLiteral("bar")] = double(category.count) / largest;
        rows.append(row);
    }
    return rows;
}

QString MenuBarViewModel::connectionText(const APIRouter::Connection &connection)
{
    // There is no default case, so a compiler that checks switches can point out a new kind; the
    // empty return covers a value outside the list.
    switch (connection.kind()) {
    case APIRouter::Connection::Kind::live:
        return QStringLiteral("Online");
    case APIRouter::Connection::Kind::checking:
        return QStringLiteral("Connecting…");
    case APIRouter::Connection::Kind::offline:
        return QStringLiteral("Offline — using local answers");
    }
    return {};
}

QString MenuBarViewModel::brandName() const
{
    return Brand::name();
}

QString MenuBarViewModel::connectionState() const
{
    return m_router.connection().kindName();
}

QString MenuBarViewModel::connectionText() const
{
    return connectionText(m_router.connection());
}

QString MenuBarViewModel::hintText() const
{
    const QString shortcut = m_routes.checkTextShortcut ? m_routes.checkTextShortcut() : QString();
    // Without a shortcut the sentence says where to set one (the settings' row of it).
    if (shortcut.isEmpty())
        return QStringLiteral("No check shortcut yet: set one in Settings → General → Fix text, then select text in any "
                              "app and press it.");
    return QStringLiteral("Select text in any app and press ") + shortcut + QStringLiteral(".");
}

QList<MenuBarViewModel::Row> MenuBarViewModel::rowKinds() const
{
    // This order is what a row's index means, both in rows() and in activateRow(). The optional
    // row comes last, so its absence shifts no other index.
    QList<Row> kinds{Row::checkText, Row::drill, Row::profile, Row::settings};
    if (m_routes.checkForUpdates)
        kinds.append(Row::updates);
    return kinds;
}

QVariantList MenuBarViewModel::rows() const
{
    // The shortcuts here are only labels. The keys themselves are in handleKey(), so the two must
    // be changed together; the updates row has no key and leaves its label empty.
    QVariantList rows;
    for (const Row kind : rowKinds()) {
        QString title;
        QString shortcut;
        switch (kind) {
        case Row::checkText:
            title = QStringLiteral("Check Text…");
            shortcut = m_routes.checkTextShortcut ? m_routes.checkTextShortcut() : QString();
            if (shortcut.isEmpty())
                shortcut = QStringLiteral("No shortcut");
            break;
        case Row::drill:
            title = drillRowTitle(m_due);
            shortcut = QStringLiteral("Ctrl+J");
            break;
        case Row::profile:
            title = QStringLiteral("Mistake Profile");
            shortcut = QStringLiteral("Ctrl+P");
            break;
        case Row::settings:
            title = QStringLiteral("Settings…");
            shortcut = QStringLiteral("Ctrl+,");
            break;
        case Row::updates:
            title = QStringLiteral("Check for Updates…");
            break;
        }
        rows.append(QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("shortcut"), shortcut}});
    }
    return rows;
}

QString MenuBarViewModel::quitTitle() const
{
    return QStringLiteral("Quit ") + Brand::name();
}

void MenuBarViewModel::activateRow(int index)
{
    // The index comes from the view, so one outside the current rows is ignored.
    const QList<Row> kinds = rowKinds();
    if (index >= 0 && index < kinds.size())
        run(kinds.at(index));
}

void MenuBarViewModel::run(Row row)
{
    // Closed before the action, so the popover is already told to go when a window or the panel
    // opens.
    if (m_routes.closePopover)
        m_routes.closePopover();
    auto open = [this](WindowKind kind) {
        if (m_routes.openWindow)
            m_routes.openWindow(kind);
    };
    switch (row) {
    case Row::checkText:
        if (m_routes.checkText)
            m_routes.checkText();
        break;
    case Row::drill:
        open(WindowKind::drill);
        break;
    case Row::profile:
        open(WindowKind::profile);
        break;
    case Row::settings:
        open(WindowKind::settings);
        break;
    case Row::updates:
        // Checked again although rowKinds() hides the row without this route, since calling an
        // empty std::function throws.
        if (m_routes.checkForUpdates)
            m_routes.checkForUpdates();
        break;
    }
}

void MenuBarViewModel::quit()
{
    if (m_routes.quit)
        m_routes.quit();
}

bool MenuBarViewModel::handleKey(int key, int modifiers)
{
    // Ctrl must be held without Alt or Meta. Shift and the keypad flag are not looked at, so
    // Ctrl+Shift+J works like Ctrl+J, while Ctrl+Alt+J is left to others.
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != Qt::ControlModifier)
        return false;
    switch (key) {
    case Qt::Key_J:
        run(Row::drill);
        return true;
    case Qt::Key_P:
        run(Row::profile);
        return true;
    case Qt::Key_Comma:
        run(Row::settings);
        return true;
    case Qt::Key_Q:
        // Goes straight to the route, without closing the popover first as run() does.
        quit();
        return true;
    default:
        return false;
    }
}
