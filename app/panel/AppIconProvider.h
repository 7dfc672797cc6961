#pragma once

#include <QQuickImageProvider>

class QQmlEngine;

// Application icons for the views, by application id: "image://appicon/<id>" draws the
// icon of the id's desktop entry, or the generic application icon when the id is empty,
// refused or has no entry (DesktopEntries decides what may be looked up).
class AppIconProvider final : public QQuickImageProvider
{
public:
    static constexpr const char *providerID = "appicon";

    AppIconProvider();
    // Adds the provider to an engine unless it has it.
    static void install(QQmlEngine &engine);
    // The image source of an application id for the views.
    static QString source(const QString &appID);
    // The icon of an application id as a square of `side` pixels (at least 16).
    static QPixmap pixmap(const QString &appID, int side);

    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override;
};
