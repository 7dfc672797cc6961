/*
 * Keeps the newest few checks with the state shown around them, and turns them into display rows.
 * Each setter compares first and emits changed() only on a difference; the view then reads
 * rowList(), which builds the rows afresh from m_items, m_now, the selection and the copied mark.
 * Input from the view passes a bounds check and leaves as a signal carrying the check itself, so
 * the receiver needs no row number.
 */
#include "app/panel/RecentListModel.h"

#include "app/panel/AppIconProvider.h"
#include "app/ui/RelativeTime.h"

#include "core/text/Unicode.h"

#include <QVariantMap>

#include <algorithm>

namespace {

// The first line of a text with something on it; an ellipsis stands for the lines left out.
QString firstLine(const QString &text)
{
    // Trimming first keeps leading blank lines from giving an empty result and a trailing newline
    // from adding an ellipsis: "\nHi \nthere" becomes "Hi \nthere", is cut at index 3 and gives
    // "Hi…".
    const QString trimmed = Unicode::trimmedWhitespaceAndNewlines(text);
    for (qsizetype at = 0; at < trimmed.size(); ++at) {
        if (Unicode::isNewline(trimmed.at(at).unicode()))
            return Unicode::trimmedWhitespace(trimmed.left(at)) + QStringLiteral("…");
    }
    return trimmed;
}

} // namespace

RecentListModel::RecentListModel(QObject *parent)
    : QObject(parent)
{
}

void RecentListModel::setChecks(const QList<RecentCheck> &checks, const QDateTime &now)
{
    // The comparison uses the shortened list, so a change among checks that did not make it emits
    // nothing.
    QList<RecentCheck> items = RecentCheck::latest(checks, limit);
    if (items == m_items && now == m_now)
        return;
    m_items = std::move(items);
    m_now = now;
    // The selection stays as it is: the rows it points at may change, selectedRecent()
    // checks its bounds.
    Q_EMIT changed();
}

void RecentListModel::setNow(const QDateTime &now)
{
    // Both wordings are compared because a row holds both: the short one in age, the long one in
    // accessibleName. This must run while m_now is still the old time.
    const bool agesMoved = std::any_of(m_items.cbegin(), m_items.cend(), [&](const RecentCheck &check) {
        return RelativeTime::named(check.date, m_now) != RelativeTime::named(check.date, now)
            || RelativeTime::named(check.date, m_now, RelativeTime::Units::abbreviated)
            != RelativeTime::named(check.date, now, RelativeTime::Units::abbreviated);
    });
    m_now = now;
    if (agesMoved)
        Q_EMIT changed();
}

void RecentListModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT changed();
}

void RecentListModel::setRetryAvailable(bool available)
{
    if (available == m_retryAvailable)
        return;
    m_retryAvailable = available;
    Q_EMIT changed();
}

void RecentListModel::setCopiedID(const std::optional<QString> &id)
{
    if (id == m_copiedID)
        return;
    m_copiedID = id;
    Q_EMIT changed();
}

void RecentListModel::setSelection(std::optional<qsizetype> selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    Q_EMIT changed();
}

std::optional<RecentCheck> RecentListModel::selectedRecent() const
{
    if (m_items.isEmpty())
        return std::nullopt;
    // An index left over from a longer list falls back to the first check: selection 2 with two
    // items gives item 0, while rows() then marks no row as selected.
    if (m_selection && *m_selection >= 0 && *m_selection < m_items.size())
        return m_items.at(*m_selection);
    return m_items.first();
}

bool RecentListModel::moveSelection(int step)
{
    if (!m_shown)
        return false;
    // The result is true even when the selection ends where it was; false means only that the list
    // is hidden.
    setSelection(RecentCheck::move(m_selection, step, m_items.size()));
    return true;
}

QList<RecentRow> RecentListModel::rows() const
{
    QList<RecentRow> rows;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const RecentCheck &check = m_items.at(i);
        RecentRow row;
        row.id = check.id;
        row.corrected = firstLine(check.corrected);
        row.iconSource = AppIconProvider::source(check.sourceBundleID.value_or(QString()));
        row.age = RelativeTime::named(check.date, m_now, RelativeTime::Units::abbreviated);
        // An unset selection equals no index, and an unset m_copiedID below equals no id, so
        // neither needs a test of its own.
        row.selected = m_selection == i;
        row.copyTitle = m_copiedID == check.id ? QStringLiteral("Copied") : QStringLiteral("Copy");
        // The accessible name takes the whole corrected text, not just its first line.
        row.accessibleName = check.corrected + QStringLiteral(", ") + check.sourceApp.value_or(QStringLiteral("typed"))
            + QStringLiteral(", ") + RelativeTime::named(check.date, m_now);
        rows.append(row);
    }
    return rows;
}

QVariantList RecentListModel::rowList() const
{
    QVariantList list;
    for (const RecentRow &row : rows()) {
        list.append(QVariantMap{{QStringLiteral("id"), row.id},
                                {QStringLiteral("corrected"), row.corrected},
                                {QStringLiteral("iconSource"), row.iconSource},
                                {QStringLiteral("age"), row.age},
                                {QStringLiteral("selected"), row.selected},
                                {QStringLiteral("copyTitle"), row.copyTitle},
                                {QStringLiteral("accessibleName"), row.accessibleName}});
    }
    return list;
}

void RecentListModel::select(int index)
{
    if (index >= 0 && index < m_items.size())
        setSelection(index);
}

void RecentListModel::copy(int index)
{
    // The "Copied" mark is not set here; it appears once setCopiedID() is called.
    if (index >= 0 && index < m_items.size())
        Q_EMIT copyRequested(m_items.at(index));
}

void RecentListModel::retry(int index)
{
    if (m_retryAvailable && index >= 0 && index < m_items.size())
        Q_EMIT retryRequested(m_items.at(index));
}

void RecentListModel::seeAll()
{
    Q_EMIT seeAllRequested();
}
