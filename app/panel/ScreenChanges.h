#pragma once

#include <QObject>

class QGuiApplication;
class QScreen;

// Tells when the screens change in a way that can leave a remembered place off them: a
// screen added or removed, another primary screen, or a screen's size, position or
// work area (its resolution, a panel or dock of the desktop) changing.
class ScreenChanges : public QObject
{
    Q_OBJECT

public:
    explicit ScreenChanges(QGuiApplication &app, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    void watch(QScreen *screen);
};
