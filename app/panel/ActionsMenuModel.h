#pragma once

#include "app/panel/PanelViewModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The state of one opening of the actions list: the search query, the selected row of
// the filtered list, and what Return, the arrows and clicks do. The list makes a new one
// each time it opens, so it always starts with an empty query on the first row.
class ActionsMenuModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(PanelViewModel *panel READ panel WRITE setPanel NOTIFY panelChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(QVariantList shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY shownChanged)
    // The list keeps the height of the whole catalogue while it filters.
    Q_PROPERTY(int menuHeight READ menuHeight NOTIFY shownChanged)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString disabledHelp READ disabledHelp CONSTANT)

public:
    static constexpr int width = 280;

    explicit ActionsMenuModel(QObject *parent = nullptr);

    PanelViewModel *panel() const { return m_panel; }
    void setPanel(PanelViewModel *panel);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int index() const { return m_index; }
    QVariantList shown() const;
    QList<PanelAction> filtered() const;
    bool empty() const { return filtered().isEmpty(); }
    int menuHeight() const;
    static int heightFor(qsizetype actionCount);
    static QString placeholder() { return QStringLiteral("Search actions…"); }
    static QString emptyText() { return QStringLiteral("No matching actions"); }
    static QString disabledHelp() { return QStringLiteral("Only for answers from the server"); }

    // Input from the view.
    Q_INVOKABLE void moveDown();
    Q_INVOKABLE void moveUp();
    // The pointer entered a row of the filtered list.
    Q_INVOKABLE void hover(int row);
    // Return: runs the selected action when it is enabled; the list closes first.
    Q_INVOKABLE void activate();
    // A click on a row: runs it when it is enabled.
    Q_INVOKABLE void click(int row);
    // Escape, or Ctrl+K typed in the search field.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void panelChanged();
    void queryChanged();
    void indexChanged();
    void shownChanged();

private:
    void setIndex(int index);

    QPointer<PanelViewModel> m_panel;
    QString m_query;
    int m_index = 0;
};
