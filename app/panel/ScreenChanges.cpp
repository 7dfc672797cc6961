/*
 * Funnels screen events from the application and from each screen into one signal that carries no
 * detail, so a listener has to look at the screens again. Screens present at construction and ones
 * added later both go through watch().
 */
#include "app/panel/ScreenChanges.h"

#include <QGuiApplication>
#include <QScreen>

ScreenChanges::ScreenChanges(QGuiApplication &app, QObject *parent)
    : QObject(parent)
{
    // screenAdded tells only of later screens, so those already present are connected here.
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    connect(&app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watch(screen);
        Q_EMIT changed();
    });
    connect(&app, &QGuiApplication::screenRemoved, this, &ScreenChanges::changed);
    connect(&app, &QGuiApplication::primaryScreenChanged, this, &ScreenChanges::changed);
}

void ScreenChanges::watch(QScreen *screen)
{
    // A screen announced twice is still watched once.
    connect(screen, &QScreen::geometryChanged, this, &ScreenChanges::changed, Qt::UniqueConnection);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenChanges::changed, Qt::UniqueConnection);
}
