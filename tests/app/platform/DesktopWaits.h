#pragma once

#include "app/platform/x11/X11DesktopApps.h"
#include "app/platform/x11/X11Display.h"
#include "app/platform/x11/X11SelectionProbe.h"
#include "tests/support/AsyncTest.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <csignal>
#include <cstdlib>

// Waits for the desktop to be as a test needs it before it acts.

// Waits until a window of `pid` is the frontmost application. Empty then; else what was
// in front instead, and why, so that a failure on a machine we cannot watch tells enough.
// On a busy machine a window can map before the window manager hands out the focus: it
// is asked for again now and then, as a click on the window would.
inline QString waitForFront(qint32 pid, std::chrono::milliseconds limit = std::chrono::seconds(40))
{
    X11DesktopApps desktop;
    QElapsedTimer sinceNudge;
    sinceNudge.start();
    std::optional<DesktopApp> front;
    const bool inFront = AsyncTest::waitUntil([&] {
        front = desktop.frontmost();
        if (front && front->pid == pid)
            return true;
        if (sinceNudge.elapsed() > 3000) {
            sinceNudge.restart();
            if (const auto app = desktop.running(pid))
                desktop.activate(*app);
        }
        return false;
    }, limit);
    if (inFront)
        return {};
    if (!X11Display::hasEwmhWindowManager())
        return QStringLiteral("no window manager runs, so nothing is in front (waiting for pid %1)").arg(pid);
    if (::kill(pid, 0) != 0)
        return QStringLiteral("pid %1 has ended").arg(pid);
    const auto own = desktop.running(pid);
    const QString window = own ? QStringLiteral("its window 0x%1").arg(own->window, 0, 16)
                               : QStringLiteral("no window of it is managed");
    if (front)
        return QStringLiteral("in front: %1 (pid %2), not pid %3 (%4)").arg(front->name).arg(front->pid).arg(pid).arg(window);
    return QStringLiteral("nothing in front (active window 0x%1), not pid %2 (%3)")
        .arg(X11Display::activeWindow(), 0, 16)
        .arg(pid)
        .arg(window);
}

// Waits until the owner of the PRIMARY selection answers within the program's own limit,
// three times in a row. An application that is still starting, or starved by a busy
// machine, can answer later; the program then reads nothing, by design.
inline bool waitForPromptSelection()
{
    int prompt = 0;
    return AsyncTest::waitUntil([&] {
        prompt = X11SelectionProbe::ownerAnswers(QClipboard::Selection) ? prompt + 1 : 0;
        return prompt >= 3;
    }, std::chrono::seconds(30));
}

// Waits until PRIMARY holds `text`, read as the program reads it (on a connection of its
// own, within the program's limit), three times in a row. An application shown in front
// may take PRIMARY a moment later, and a starved one answers late; the program would then
// read nothing, by design.
inline bool waitForPromptPrimary(const QString &text)
{
    int prompt = 0;
    return AsyncTest::waitUntil([&] {
        const X11SelectionProbe::TextAnswer answer = X11SelectionProbe::readText(QClipboard::Selection);
        prompt = answer.kind == X11SelectionProbe::TextAnswer::Kind::text && answer.text == text ? prompt + 1 : 0;
        return prompt >= 3;
    }, std::chrono::seconds(30));
}

// Waits until another client holds the keyboard: a popup takes it with a grab once the
// server has mapped it, and a key pressed before then goes to whichever window had the
// focus. The server says so by refusing a grab of ours (one that succeeds is given back
// at once).
inline bool waitForKeyboardHeldElsewhere(std::chrono::milliseconds limit)
{
    xcb_connection_t *c = X11Display::connection();
    if (!c)
        return false;
    return AsyncTest::waitUntil([c] {
        auto *reply = xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 0, X11Display::root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        const bool heldElsewhere = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
            xcb_flush(c);
        }
        std::free(reply);
        return heldElsewhere;
    }, limit);
}

// Fails the test, saying what is in front instead, unless a window of `pid` comes in front.
#define VERIFY_IN_FRONT(pid)                                                                                 \
    do {                                                                                                     \
        const QString notInFront = waitForFront(pid);                                                        \
        QVERIFY2(notInFront.isEmpty(), qPrintable(notInFront));                                              \
    } while (false)
