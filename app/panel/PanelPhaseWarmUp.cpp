#include "app/panel/PanelPhaseWarmUp.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

int PanelPhaseWarmUp::run(QQuickWindow &window)
{
    const QList<QQuickItem *> children = window.contentItem()->childItems();
    QQuickItem *view = children.isEmpty() ? nullptr : children.first();
    if (!view)
        return 0;
    // The ids of the view's own file live in its children's context.
    const QList<QQuickItem *> parts = view->childItems();
    QQmlContext *context = parts.isEmpty() ? nullptr : qmlContext(parts.first());
    if (!context)
        return 0;
    // A hidden holder: the views lay out but draw nothing and take no focus.
    QQuickItem holder;
    holder.setVisible(false);
    holder.setWidth(view->width());
    int made = 0;
    for (const char *id : componentIds) {
        auto *component = qobject_cast<QQmlComponent *>(context->objectForName(QString::fromLatin1(id)));
        if (!component)
            continue;
        std::unique_ptr<QObject> object(component->beginCreate(context));
        auto *item = qobject_cast<QQuickItem *>(object.get());
        if (!item)
            continue;
        item->setParentItem(&holder);
        item->setWidth(holder.width());
        component->completeCreate();
        item->polish();
        ++made;
    }
    return made;
}
