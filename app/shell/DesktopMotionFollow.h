#pragma once

class QObject;

// Lets the shared buttons and marks follow the desktop's reduced-motion setting (its
// portal, its X settings, KDE's animation speed) for as long as `owner` lives.
namespace DesktopMotionFollow {

void start(QObject *owner);

} // namespace DesktopMotionFollow
