#pragma once

#include "app/ui/ColorScheme.h"
#include "app/ui/PortalSetting.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

// Follows the desktop portal's colour-scheme setting over D-Bus. Qt 6.4 has no
// colour-scheme query of its own. Without a portal the preference stays unknown and the
// theme falls back to the palette.
class DesktopAppearance : public QObject
{
    Q_OBJECT

public:
    explicit DesktopAppearance(QDBusConnection bus, QObject *parent = nullptr);

    // Asks once (asynchronously) and then listens for changes.
    void start();
    std::optional<ColorScheme::PortalPreference> preference() const { return m_preference; }

Q_SIGNALS:
    void preferenceChanged();

private:
    void setPreference(std::optional<ColorScheme::PortalPreference> preference);

    PortalSetting m_colorScheme;
    std::optional<ColorScheme::PortalPreference> m_preference;
};
