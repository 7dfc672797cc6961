/*
 * Chains the desktop's settings to the shared button looks: a change in the X settings goes into
 * the motion object, whose reduced state is then handed to ButtonLooks.
 */
#include "app/shell/DesktopMotionFollow.h"

#include "app/platform/x11/X11XSettings.h"
#include "app/ui/ButtonLooks.h"
#include "app/ui/DesktopMotion.h"

#include <QDBusConnection>

namespace DesktopMotionFollow {

void start(QObject *owner)
{
    auto *motion = new DesktopMotion(QDBusConnection::sessionBus(), DesktopMotion::userKdeGlobals(), owner);
    auto *xsettings = new X11XSettings(owner);
    QObject::connect(xsettings, &X11XSettings::changed, motion, [motion, xsettings] {
        motion->setXSettingsAnimations(xsettings->integer(QByteArrayLiteral("Gtk/EnableAnimations")));
    });
    QObject::connect(motion, &DesktopMotion::reducedChanged, ButtonLooks::instance(),
                     [motion] { ButtonLooks::instance()->setReduceMotion(motion->reduced()); });
    // Started only after both connections exist, so a signal sent during start is not missed.
    xsettings->start();
    motion->start();
}

} // namespace DesktopMotionFollow
