#include "app/qa/TextReadabilityStates.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWidget>

#include <algorithm>

namespace TextReadabilityStates {
namespace {

// Far outside any window: where a press is let go and the pointer rests afterwards.
const QPointF away(-10000, -10000);

struct Target
{
    // A state may take items away.
    QPointer<QQuickItem> item;
    // The part of the item that shows, in scene coordinates.
    QRectF shown;
    bool pointer;
    bool focus;
};

bool hasPointerHandler(const QQuickItem *item)
{
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickPointerHandler"))
            return true;
    }
    return false;
}

bool takesPointer(const QQuickItem *item)
{
    return item->inherits("QQuickMouseArea") || item->inherits("QQuickAbstractButton") || hasPointerHandler(item) ||
           (item->inherits("QQuickControl") && item->acceptHoverEvents());
}

// The item's box less what the window and the clipping items around it hide. The box,
// not the bounding rectangle: a text field's is only its text, a cursor's width when empty,
// which would leave its placeholder outside the area checked.
QRectF shownPart(QQuickItem *item, const QRectF &window)
{
    QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) & window;
    for (QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
        if (at->clip())
            shown &= at->mapRectToScene(at->clipRect());
    }
    return shown;
}

void collect(QQuickItem *item, const QRectF &window, QList<Target> &targets)
{
    if (!item->isVisible() || item->opacity() <= 0 || !item->isEnabled())
        return;
    const bool pointer = takesPointer(item);
    const bool focus = item->activeFocusOnTab();
    if (pointer || focus) {
        const QRectF shown = shownPart(item, window);
        if (!shown.isEmpty())
            targets.append({item, shown, pointer, focus});
    }
    for (QQuickItem *child : item->childItems())
        collect(child, window, targets);
}

void sendMouse(QQuickWindow *window, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, at, window->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

// Lets a press go without a click: the item that took it loses it first, then the
// pointer leaves by far (which a tap handler takes as a drag) and is released there.
void cancelPress(QQuickWindow *window)
{
    if (QQuickItem *grabber = window->mouseGrabberItem())
        grabber->ungrabMouse();
    sendMouse(window, QEvent::MouseMove, away, Qt::NoButton, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, away, Qt::LeftButton, Qt::NoButton);
}

struct Sweep
{
    const Scene &scene;
    QList<TextReadability::Finding> seen;
    QList<TextReadability::Finding> findings;

    void look(const QRectF &area, const QString &state)
    {
        const QImage image = scene.draw();
        for (const TextReadability::Finding &finding :
             TextReadability::checkArea(scene.window->contentItem(), image, area)) {
            if (seen.contains(finding))
                continue;
            seen.append(finding);
            findings.append({finding.text, finding.problem + QStringLiteral(" when ") + state});
        }
    }
};

QQuickItem *textItem(QQuickItem *item, const QString &text)
{
    if (!item->isVisible())
        return nullptr;
    if (item->inherits("QQuickText") && item->property("text").toString() == text)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = textItem(child, text))
            return found;
    }
    return nullptr;
}

} // namespace

bool hoverText(const Scene &scene, const QString &text)
{
    QQuickItem *item = scene.window ? textItem(scene.window->contentItem(), text) : nullptr;
    if (!item)
        return false;
    sendMouse(scene.window, QEvent::MouseMove, item->mapRectToScene(item->boundingRect()).center(), Qt::NoButton,
              Qt::NoButton);
    return true;
}

Scene sceneOf(QQuickWindow *window)
{
    return {window, [window] { return window->grabWindow(); }};
}

QList<Scene> scenesOf(QWidget *window)
{
    QList<Scene> scenes;
    if (!window)
        return scenes;
    const QList<QQuickWidget *> views = window->findChildren<QQuickWidget *>();
    for (QQuickWidget *view : views) {
        if (view->isVisible())
            scenes.append({view->quickWindow(), [view] { return view->grabFramebuffer(); }});
    }
    return scenes;
}

QList<TextReadability::Finding> check(const Scene &scene, const QList<TextReadability::Finding> &known)
{
    QQuickWindow *window = scene.window;
    if (!window || !window->contentItem())
        return {};
    QList<Target> targets;
    collect(window->contentItem(), QRectF(QPointF(), window->size()), targets);

    Sweep sweep{scene, known, {}};
    // Items nested at one spot are one pointer state.
    QList<QPointF> pressedAt;
    for (const Target &target : std::as_const(targets)) {
        if (!target.pointer || !target.item)
            continue;
        const QPointF at = target.shown.center();
        const bool again = std::any_of(pressedAt.cbegin(), pressedAt.cend(), [at](QPointF earlier) {
            return (earlier - at).manhattanLength() < 1;
        });
        if (again)
            continue;
        pressedAt.append(at);
        sendMouse(window, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        sweep.look(target.shown, QStringLiteral("hovered"));
        sendMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        sweep.look(target.shown, QStringLiteral("pressed"));
        cancelPress(window);
    }
    sendMouse(window, QEvent::MouseMove, away, Qt::NoButton, Qt::NoButton);

    // A window shown without being activated has not had the focus yet.
    if (!window->contentItem()->hasActiveFocus()) {
        QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(window, &focusIn);
    }
    for (const Target &target : std::as_const(targets)) {
        if (!target.focus || !target.item || !target.item->isVisible() || !target.item->isEnabled())
            continue;
        target.item->forceActiveFocus(Qt::TabFocusReason);
        if (target.item->hasActiveFocus())
            sweep.look(target.shown, QStringLiteral("focused"));
    }
    return sweep.findings;
}

} // namespace TextReadabilityStates
