#pragma once

#include "app/platform/DesktopApps.h"

#include <QHash>
#include <QList>

#include <functional>

// Desktop applications for tests: the test sets who is frontmost and which processes
// run; activation is recorded, and `focusAfterChecks` says how many focus checks pass
// before the activated application has focus (-1: never), and `noFrontFor` how many
// calls of frontmost() first find no window at all (a window manager moving the focus).
// A process's desktop entry and window icon are whatever the test puts in `entries` and
// `windowIcons`.
class FakeDesktopApps final : public DesktopApps
{
public:
    std::optional<DesktopApp> front;
    QList<DesktopApp> apps;
    qint32 pid = 4242;
    std::optional<QString> id = QStringLiteral("Fexlo");
    int focusAfterChecks = 0;
    bool ownWindowFocused = false;
    QList<qint32> activated;
    int focusChecks = 0;
    int noFrontFor = 0;
    // What a running process's entry and window icon are.
    QHash<qint32, DesktopEntries::Entry> entries;
    QHash<qint32, QImage> windowIcons;

    std::optional<DesktopApp> frontmost() override
    {
        if (noFrontFor > 0) {
            --noFrontFor;
            return std::nullopt;
        }
        return front;
    }
    qint32 ownPid() const override { return pid; }
    std::optional<QString> ownID() const override { return id; }
    std::optional<DesktopApp> running(qint32 processID) override
    {
        for (const DesktopApp &app : apps) {
            if (app.pid == processID)
                return app;
        }
        return std::nullopt;
    }
    void activate(const DesktopApp &app) override { activated.append(app.pid); }
    bool ownWindowHasFocus() override { return ownWindowFocused; }
    std::optional<DesktopEntries::Entry> entryOf(qint32 processID) override
    {
        return entries.contains(processID) ? std::optional(entries.value(processID)) : std::nullopt;
    }
    QImage windowIcon(qint32 processID, int) override { return windowIcons.value(processID); }
    bool hasFocus(const DesktopApp &app) override
    {
        ++focusChecks;
        if (activated.isEmpty())
            return front && front->pid == app.pid && !ownWindowFocused;
        return focusAfterChecks >= 0 && focusChecks > focusAfterChecks;
    }
};
