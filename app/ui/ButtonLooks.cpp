/*
 * Gives buttons their scale, opacity and fill for a pointer state, and holds one shared
 * reduced-motion flag. The look functions are static and take that flag as an argument, so a QML
 * binding that passes reduceMotion is evaluated again when reduceMotionChanged fires.
 */
#include "app/ui/ButtonLooks.h"

#include "app/ui/Theme.h"

#include <QCoreApplication>
#include <QQmlEngine>

ButtonLooks::ButtonLooks(QObject *parent)
    : QObject(parent)
{
}

ButtonLooks *ButtonLooks::instance()
{
    // The application is the parent and deletes the object, so the first call must come after the
    // application object exists.
    static auto *const looks = new ButtonLooks(QCoreApplication::instance());
    return looks;
}

ButtonLooks *ButtonLooks::create(QQmlEngine *, QJSEngine *)
{
    ButtonLooks *looks = instance();
    // Otherwise the QML engine could delete the object that instance() keeps handing out.
    QQmlEngine::setObjectOwnership(looks, QQmlEngine::CppOwnership);
    return looks;
}

void ButtonLooks::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    Q_EMIT reduceMotionChanged();
}

double ButtonLooks::pressableScale(bool pressed, bool reduceMotion)
{
    // Pressed gives 0.96 here and opacity 1; with reduced motion it gives 1 here and opacity 0.7.
    return pressed && !reduceMotion ? 0.96 : 1;
}

double ButtonLooks::pressableOpacity(bool pressed, bool reduceMotion)
{
    return pressed && reduceMotion ? 0.7 : 1;
}

double ButtonLooks::compactScale(bool pressed)
{
    return pressed ? 0.97 : 1;
}

double ButtonLooks::compactOpacity(bool enabled, bool pressed)
{
    if (!enabled)
        return 0.45;
    return pressed ? 0.75 : 1;
}

QColor ButtonLooks::compactFill(bool pressed, bool hover)
{
    const Theme *theme = Theme::instance();
    if (pressed)
        return theme->pressedFill();
    return hover ? theme->selectionFill() : theme->subtleFill();
}
