#include "app/platform/x11/X11DesktopApps.h"

#include "app/platform/DesktopEntries.h"
#include "app/platform/ProcessCommand.h"
#include "app/platform/x11/X11Display.h"
#include "app/platform/x11/X11WindowIcon.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool processExists(qint32 pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// WM_CLASS is "instance\0class\0".
std::pair<QString, QString> windowClass(xcb_window_t window)
{
    const auto value = X11Display::property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8);
    if (!value)
        return {};
    const QList<QByteArray> parts = value->split('\0');
    return {parts.value(0).isEmpty() ? QString() : QString::fromLocal8Bit(parts.value(0)),
            parts.value(1).isEmpty() ? QString() : QString::fromLocal8Bit(parts.value(1))};
}

// The name of the application's desktop entry, found by its window class.
QString applicationName(const QString &instance, const QString &klass)
{
    for (const QString &candidate : {klass, instance}) {
        if (const auto entry = DesktopEntries::find(candidate); entry && !entry->name.isEmpty())
            return entry->name;
    }
    return klass;
}

} // namespace

std::optional<DesktopApp> X11DesktopApps::appOfWindow(quint32 window)
{
    const auto pid = X11Display::pidOfWindow(window);
    if (!pid)
        return std::nullopt;
    const auto [instance, klass] = windowClass(window);
    DesktopApp app;
    app.name = applicationName(instance, klass);
    if (!klass.isEmpty())
        app.id = klass;
    app.pid = *pid;
    app.window = window;
    return app;
}

std::optional<DesktopApp> X11DesktopApps::frontmost()
{
    if (!X11Display::connection())
        return std::nullopt;
    // The window manager may leave a destroyed window in _NET_ACTIVE_WINDOW for a while,
    // and its id (by resource base) then leads to whichever client reuses the base.
    const xcb_window_t active = X11Display::frontWindow();
    if (active == XCB_NONE || !X11Display::clientList().contains(active))
        return std::nullopt;
    auto app = appOfWindow(active);
    if (app)
        m_lastWindow.insert(app->pid, app->window);
    return app;
}

qint32 X11DesktopApps::ownPid() const
{
    return qint32(::getpid());
}

std::optional<QString> X11DesktopApps::ownID() const
{
    // Qt names our windows' class after the application name.
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

std::optional<DesktopApp> X11DesktopApps::running(qint32 pid)
{
    if (!X11Display::connection() || !processExists(pid))
        return std::nullopt;
    const QList<xcb_window_t> clients = X11Display::clientList();
    const quint32 remembered = m_lastWindow.value(pid);
    if (remembered && clients.contains(remembered) && X11Display::pidOfWindow(remembered) == pid)
        return appOfWindow(remembered);
    for (xcb_window_t window : clients) {
        if (X11Display::pidOfWindow(window) == pid)
            return appOfWindow(window);
    }
    return std::nullopt;
}

void X11DesktopApps::activate(const DesktopApp &app)
{
    xcb_connection_t *c = X11Display::connection();
    if (!c || app.window == 0)
        return;
    if (X11Display::hasEwmhWindowManager()) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = app.window;
        event.type = X11Display::atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2; // source: a pager, which window managers always obey
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, X11Display::root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    } else {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, app.window, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}

bool X11DesktopApps::hasFocus(const DesktopApp &app)
{
    xcb_connection_t *c = X11Display::connection();
    if (!c)
        return false;
    // Asked of the server, not of Qt: Qt learns of a focus change 100 ms late.
    auto *focusReply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = focusReply ? focusReply->focus : XCB_NONE;
    std::free(focusReply);
    if (focus > XCB_INPUT_FOCUS_POINTER_ROOT && X11Display::clientBase(focus) == X11Display::ownClientBase())
        return false;
    const xcb_window_t front = X11Display::hasEwmhWindowManager() ? X11Display::activeWindow() : focus;
    return front != XCB_NONE && X11Display::pidOfWindow(front) == app.pid;
}

bool X11DesktopApps::ownWindowHasFocus()
{
    // Qt's view on purpose: it has taken in the window's mapping by then, and with it sent
    // any activation it deferred until the mapping, which would otherwise land later.
    return QGuiApplication::focusWindow() != nullptr;
}

std::optional<DesktopEntries::Entry> X11DesktopApps::entryOf(qint32 pid)
{
    const auto app = running(pid);
    if (!app)
        return std::nullopt;
    if (const auto command = ProcessCommand::of(pid)) {
        if (auto entry = DesktopEntries::forCommand(command->executable, command->arguments))
            return entry;
    }
    const auto [instance, klass] = windowClass(app->window);
    for (const QString &candidate : {klass, instance}) {
        if (auto entry = DesktopEntries::find(candidate))
            return entry;
    }
    return std::nullopt;
}

QImage X11DesktopApps::windowIcon(qint32 pid, int side)
{
    const auto app = running(pid);
    return app ? X11WindowIcon::of(app->window, side) : QImage();
}
