#pragma once

#include <QQuickImageProvider>

class DesktopApps;
class QQmlEngine;

// Application icons for the views: "image://appicon/<id>/<pid>/<generation>" draws the
// icon of the application id's desktop entry (DesktopEntries::find decides what matches),
// first the icon of the running process when the pid is above 0 (its desktop entry, else
// its window's own icon). The generic application icon stands in when none of them gives
// one. The generation is the desktop entries' (DesktopEntries::generation), so an
// address made after an entry was installed or changed is a new one to the views' cache. The views get the icon a turn of the main thread after asking (the
// desktop is asked there, through the X server and /proc), so that a panel showing an
// application's icon for the first time is not kept from the screen by it; an icon
// already drawn comes from the views' image cache at once.
class AppIconProvider final : public QQuickAsyncImageProvider
{
public:
    static constexpr const char *providerID = "appicon";

    explicit AppIconProvider(DesktopApps &apps);
    // Adds the provider to an engine unless it has it, over the program's desktop.
    static void install(QQmlEngine &engine);
    // The image source of an application for the views (pid 0 or less: none).
    static QString source(const QString &appID, qint32 pid = 0);
    // The icon of an application id as a square of `side` pixels (at least 16).
    static QPixmap pixmap(const QString &appID, int side);
    // The same, the running process's own icon first.
    static QPixmap pixmap(DesktopApps &apps, qint32 pid, const QString &appID, int side);

    // The icon of a source's id (what follows "image://appicon/"), drawn at once.
    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override;
    // The same, drawn on the main thread's next turn; may be asked on any thread.
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    DesktopApps &m_apps;
};
