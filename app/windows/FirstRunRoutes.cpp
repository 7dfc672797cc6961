/*
 * Opens an address through the owner's slot or the desktop.
 */
#include "app/windows/FirstRunRoutes.h"

#include <QDesktopServices>

void FirstRunRoutes::open(const QUrl &url) const
{
    if (openURL)
        openURL(url);
    else
        QDesktopServices::openUrl(url);
}
