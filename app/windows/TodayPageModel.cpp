/*
 * Turns recent checks into row maps for QML and sends the actions on a row to the profile routes.
 * `update` keeps the checks beside the rows in the same order, so a row number from the view finds
 * its check. An action with a row out of range, or with no route set, does nothing.
 */
#include "app/windows/TodayPageModel.h"

#include "app/windows/ProfileFigures.h"
#include "app/windows/ProfilePageInputs.h"

TodayPageModel::TodayPageModel(const ProfileRoutes &routes, QObject *parent)
    : QObject(parent)
    , m_routes(routes)
{
}

void TodayPageModel::update(const QList<RecentCheck> &checks, const ProfilePageInputs &inputs)
{
    m_checks = checks;
    m_rows.clear();
    for (const RecentCheck &check : checks) {
        const bool struck = !check.original.isEmpty() && check.original != check.corrected;
        m_rows.append(QVariantMap{
            {QStringLiteral("id"), check.id},
            {QStringLiteral("corrected"), check.corrected},
            {QStringLiteral("original"), struck ? check.original : QString()},
            {QStringLiteral("meta"), ProfileFigures::checkMeta(check.sourceApp, check.date, inputs.calendar,
                                                               inputs.locale)},
            {QStringLiteral("appID"), check.sourceBundleID.value_or(QString())},
        });
    }
    // Sent once both lists are replaced, so a view that rereads them finds them in step.
    Q_EMIT changed();
}

void TodayPageModel::copy(int row)
{
    if (row >= 0 && row < m_checks.size() && m_routes.copyText)
        m_routes.copyText(m_checks.at(row).corrected);
}

void TodayPageModel::tryAgain(int row)
{
    if (row < 0 || row >= m_checks.size() || !m_routes.tryAgainFromMemory)
        return;
    // A copy: the panel's work may refresh this page.
    const RecentCheck check = m_checks.at(row);
    m_routes.tryAgainFromMemory(check);
}
