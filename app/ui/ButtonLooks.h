#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// How the shared buttons react to the pointer: the pressable look of chips and pill
// segments, and the compact button of small actions ("Allow…", "Try Again").
class ButtonLooks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Motion is reduced: presses dim instead of shrinking and lose their spring, and the
    // spoken word's mark and the phrase tint move at once. Set from the desktop's own
    // setting (DesktopMotion).
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

public:
    explicit ButtonLooks(QObject *parent); // QML takes the shared one from create()
    static ButtonLooks *instance();
    static ButtonLooks *create(QQmlEngine *, QJSEngine *);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    Q_INVOKABLE static double pressableScale(bool pressed, bool reduceMotion);
    Q_INVOKABLE static double pressableOpacity(bool pressed, bool reduceMotion);
    Q_INVOKABLE static double compactScale(bool pressed);
    Q_INVOKABLE static double compactOpacity(bool enabled, bool pressed);
    // The capsule's fill: pressed, else hovered, else resting.
    Q_INVOKABLE static QColor compactFill(bool pressed, bool hover);
    // A disabled button never shows the hover fill.
    Q_INVOKABLE static bool hoverShown(bool inside, bool enabled) { return inside && enabled; }

Q_SIGNALS:
    void reduceMotionChanged();

private:
    bool m_reduceMotion = false;
};
