#pragma once

#include <QObject>

// Sleep, wake, screen and session changes of the desktop.
class SystemEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~SystemEvents() override;

Q_SIGNALS:
    void willSleep();
    void didWake();
    void screensDidWake();
    void sessionDidBecomeActive();
};
