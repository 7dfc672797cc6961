#pragma once

#include "app/panel/PanelController.h"
#include "app/panel/PanelSurface.h"
#include "app/shell/ObservationLog.h"
#include "tests/support/RenderOutput.h"
#include "tests/support/SteppedAnimations.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <functional>
#include <optional>

// The frames of a fade from one view of the panel to another, drawn while the test steps
// the animations by hand.
namespace FadeFrames {

// How much of an item shows: nothing when it or an item around it is hidden.
inline double shownPart(const QQuickItem *item)
{
    double part = 1;
    for (const QQuickItem *each = item; each; each = each->parentItem()) {
        if (!each->isVisible())
            return 0.0;
        part *= each->opacity();
    }
    return part;
}

struct Frame
{
    int at = 0;           // milliseconds since the fade began
    QStringList texts;    // what the frame shows, as the observation log reads it
    double leaving = 0;   // how much of the view going out shows
    double coming = 0;    // how much of the view coming in shows
    QString extra;        // what the test reads of the frame itself
};

// Draws a frame at the start and every 30 ms after for 240 ms, each picture kept as
// `name`-<ms>ms. With `closeHalfway` Escape is pressed at 90 ms; the animations go on to
// the end, and no frame is drawn after. Nothing when Escape did not hide the panel.
inline std::optional<QList<Frame>> stepThrough(SteppedAnimations &animations, PanelController &controller,
                                               const QQuickItem *leaving, const QQuickItem *coming,
                                               const QString &name, bool closeHalfway,
                                               const std::function<QString()> &extra = {})
{
    using namespace std::chrono_literals;
    QQuickWindow *window = controller.surface()->quickWindow();
    QList<Frame> frames;
    int at = 0;
    const auto draw = [&] {
        keepRender(window->grabWindow(), QStringLiteral("%1-%2ms").arg(name).arg(at, 3, 10, QLatin1Char('0')));
        frames.append({at, ObservationLog::visibleTexts(*window), shownPart(leaving), shownPart(coming),
                       extra ? extra() : QString()});
    };
    draw();
    bool closed = false;
    while (at < 240) {
        if (closeHalfway && at == 90) {
            QTest::keyClick(window, Qt::Key_Escape);
            if (controller.isVisible())
                return std::nullopt;
            closed = true;
        }
        animations.step(30ms);
        at += 30;
        if (!closed)
            draw();
    }
    return frames;
}

// The frames as lines for a failure's message, the two views named.
inline QString describe(const QList<Frame> &frames, const QString &leavingName, const QString &comingName)
{
    QStringList lines;
    for (const Frame &frame : frames)
        lines.append(QStringLiteral("%1 ms: %2 %3, %4 %5: %6")
                         .arg(frame.at)
                         .arg(leavingName)
                         .arg(frame.leaving)
                         .arg(comingName)
                         .arg(frame.coming)
                         .arg(frame.texts.join(QStringLiteral(" | "))));
    return lines.join(u'\n');
}

} // namespace FadeFrames
