/*
 * Converts each new value of one portal setting into an optional preference and signals only a
 * real change. The constructor connects before start() asks, so the first answer is not missed.
 */
#include "app/ui/DesktopAppearance.h"

DesktopAppearance::DesktopAppearance(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_colorScheme(std::move(bus), QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"))
{
    connect(&m_colorScheme, &PortalSetting::valueChanged, this,
            [this] { setPreference(ColorScheme::fromPortalValue(m_colorScheme.value())); });
}

void DesktopAppearance::start()
{
    m_colorScheme.start();
}

void DesktopAppearance::setPreference(std::optional<ColorScheme::PortalPreference> preference)
{
    if (m_preference == preference)
        return;
    m_preference = preference;
    Q_EMIT preferenceChanged();
}
