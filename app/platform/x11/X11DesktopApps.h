#pragma once

#include "app/platform/DesktopApps.h"

#include <QHash>

// The frontmost application from the EWMH root properties; focus is given back by a
// _NET_ACTIVE_WINDOW request (source 2) to the window seen at capture.
class X11DesktopApps final : public DesktopApps
{
public:
    std::optional<DesktopApp> frontmost() override;
    qint32 ownPid() const override;
    std::optional<QString> ownID() const override;
    std::optional<DesktopApp> running(qint32 pid) override;
    void activate(const DesktopApp &app) override;
    bool hasFocus(const DesktopApp &app) override;
    bool ownWindowHasFocus() override;
    std::optional<DesktopEntries::Entry> entryOf(qint32 pid) override;
    QImage windowIcon(qint32 pid, int side) override;

private:
    std::optional<DesktopApp> appOfWindow(quint32 window);
    // The window each process was last seen frontmost with: focus goes back there.
    QHash<qint32, quint32> m_lastWindow;
};
