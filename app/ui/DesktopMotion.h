#pragma once

#include "app/ui/PortalSetting.h"

#include <QDBusConnection>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <optional>

// Whether the desktop asks for reduced motion, followed while the program runs. Qt 6.4
// reads no such setting. The first source that has an answer decides: the Settings
// portal's org.gnome.desktop.interface enable-animations, then the X settings'
// Gtk/EnableAnimations (given by whoever reads them), then KDE's AnimationDurationFactor
// in kdeglobals (0: animations off). With none of them, motion is not reduced.
class DesktopMotion : public QObject
{
    Q_OBJECT

public:
    // `kdeGlobals` is the user's kdeglobals file (it need not exist).
    DesktopMotion(QDBusConnection bus, QString kdeGlobals, QObject *parent = nullptr);

    // $XDG_CONFIG_HOME/kdeglobals.
    static QString userKdeGlobals();

    // Asks the portal once (asynchronously), reads kdeglobals, then follows both.
    void start();
    bool reduced() const { return m_reduced; }

    // The X settings' Gtk/EnableAnimations: nothing when they don't have it.
    void setXSettingsAnimations(std::optional<qint32> value);

    static bool reducedFrom(std::optional<bool> portalAnimations, std::optional<qint32> xsettingsAnimations,
                            std::optional<double> kdeAnimationFactor);
    // The [KDE] group's AnimationDurationFactor of a kdeglobals text.
    static std::optional<double> kdeAnimationFactor(const QByteArray &kdeGlobals);

Q_SIGNALS:
    void reducedChanged();

private:
    void readKdeGlobals();
    void update();

    PortalSetting m_portalAnimations;
    QString m_kdeGlobals;
    QFileSystemWatcher m_watcher;
    std::optional<qint32> m_xsettings;
    std::optional<double> m_kdeFactor;
    bool m_reduced = false;
    bool m_started = false;
};
