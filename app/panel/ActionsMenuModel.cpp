/*
 * Keeps the query and the selected row of the actions list, and turns arrows, hovering and clicks
 * into calls on the panel. Nothing filtered is stored: each read runs the panel's current actions
 * through the query again, so the shown rows, the emptiness and the bounds checks agree. The
 * panel's actionsChanged signal and a new query both make views read the rows again, while the
 * index is held within the rows or put back to 0.
 */
#include "app/panel/ActionsMenuModel.h"

#include <QVariantMap>

ActionsMenuModel::ActionsMenuModel(QObject *parent)
    : QObject(parent)
{
}

void ActionsMenuModel::setPanel(PanelViewModel *panel)
{
    if (m_panel == panel)
        return;
    // Without this the previous panel would go on moving the index and announcing rows of a list
    // that no longer shows it.
    if (m_panel)
        disconnect(m_panel, nullptr, this, nullptr);
    m_panel = panel;
    if (m_panel) {
        connect(m_panel, &PanelViewModel::actionsChanged, this, [this] {
            // The selection stays unless the list became shorter: index 4 with 3 rows left becomes
            // 2, and with none left 0, since the inner max lifts -1 to 0.
            setIndex(std::min(m_index, std::max(int(filtered().size()) - 1, 0)));
            Q_EMIT shownChanged();
        });
    }
    Q_EMIT panelChanged();
    Q_EMIT shownChanged();
}

void ActionsMenuModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    Q_EMIT shownChanged();
    setIndex(0);
}

QList<PanelAction> ActionsMenuModel::filtered() const
{
    return m_panel ? PanelViewModel::filtered(m_panel->actions(), m_query) : QList<PanelAction>();
}

QVariantList ActionsMenuModel::shown() const
{
    QVariantList list;
    const QList<PanelAction> actions = filtered();
    for (qsizetype row = 0; row < actions.size(); ++row) {
        const PanelAction &action = actions[row];
        list.append(QVariantMap{{QStringLiteral("row"), int(row)},
                                {QStringLiteral("id"), action.id},
                                {QStringLiteral("title"), action.title},
                                {QStringLiteral("symbol"), action.symbol},
                                {QStringLiteral("keys"), action.keys},
                                {QStringLiteral("destructive"), action.destructive},
                                {QStringLiteral("enabled"), action.enabled},
                                {QStringLiteral("help"), action.enabled ? QString() : disabledHelp()}});
    }
    return list;
}

int ActionsMenuModel::heightFor(qsizetype actionCount)
{
    // No actions still take the room of one row: 0 gives 45 + 30 = 75, the same as 1, and 4 give
    // 165.
    return 45 + 30 * int(std::max<qsizetype>(1, actionCount));
}

int ActionsMenuModel::menuHeight() const
{
    return heightFor(m_panel ? m_panel->actions().size() : 0);
}

void ActionsMenuModel::setIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    Q_EMIT indexChanged();
}

void ActionsMenuModel::moveDown()
{
    setIndex(std::min(m_index + 1, std::max(int(filtered().size()) - 1, 0)));
}

void ActionsMenuModel::moveUp()
{
    setIndex(std::max(m_index - 1, 0));
}

void ActionsMenuModel::hover(int row)
{
    if (row >= 0 && row < filtered().size())
        setIndex(row);
}

void ActionsMenuModel::activate()
{
    click(m_index);
}

void ActionsMenuModel::click(int row)
{
    const QList<PanelAction> actions = filtered();
    // On an empty list the index is 0, so Return gets here with a row that doesn't exist, and
    // nothing runs.
    if (!m_panel || row < 0 || row >= actions.size() || !actions[row].enabled)
        return;
    // runAction closes the list before the action runs.
    m_panel->runAction(actions[row].id);
}

void ActionsMenuModel::close()
{
    if (m_panel)
        m_panel->closeActions();
}
