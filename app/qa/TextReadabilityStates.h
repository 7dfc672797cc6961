#pragma once

#include "app/qa/TextReadability.h"

#include <QImage>
#include <QList>

#include <functional>

class QQuickWindow;
class QWidget;

// How the texts of a Qt Quick scene read while the user works its controls. Each control
// in turn is hovered, pressed and given the keyboard focus as Tab gives it; the scene is
// drawn in that state and the texts over the control are checked as TextReadability
// checks a still picture. A press is let go outside the control after its grab is taken
// away, so nothing a control does on a click runs.
namespace TextReadabilityStates {

// One scene to drive: its window takes the events, `draw` renders it as it is now (the
// scene's origin at the picture's).
struct Scene
{
    QQuickWindow *window = nullptr;
    std::function<QImage()> draw;
};

// A Qt Quick window, drawn with its own grab.
Scene sceneOf(QQuickWindow *window);
// Every visible Qt Quick view inside the widget `window`.
QList<Scene> scenesOf(QWidget *window);

// Moves the pointer over the first visible text that reads `text`, as a user hovers it;
// false when no text reads so.
bool hoverText(const Scene &scene, const QString &text);

// The findings of every state, each once and named by its state ("… when hovered"),
// leaving out those `known` holds (the still picture's own).
QList<TextReadability::Finding> check(const Scene &scene, const QList<TextReadability::Finding> &known = {});

} // namespace TextReadabilityStates
