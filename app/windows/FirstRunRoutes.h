#pragma once

#include <QUrl>

#include <functional>

// What the first-run windows ask of their owner. The shell installs these when it makes
// a window (closing and opening windows through its WindowManager, the empty panel
// through AppModel::checkText(), a server re-check through APIRouter::refresh() started
// and not awaited); an empty slot does nothing.
struct FirstRunRoutes
{
    std::function<void()> closeOnboarding;
    std::function<void()> closeConsent;
    std::function<void()> openConsent;
    // The correction panel, empty and in fix mode, ready for a first text.
    std::function<void()> checkText;
    // Has the router test the server again; nobody waits for the answer.
    std::function<void()> refreshRouter;
    // Opens an address with the desktop's default handler (QDesktopServices when empty).
    std::function<void(const QUrl &)> openURL;

    static void run(const std::function<void()> &route)
    {
        if (route)
            route();
    }
    void open(const QUrl &url) const;
};
