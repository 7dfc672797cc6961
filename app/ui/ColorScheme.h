#pragma once

#include <QVariant>

#include <optional>

// Light or dark: the user's override wins; else the desktop portal's
// org.freedesktop.appearance color-scheme; else whether the palette's window colour is dark.
namespace ColorScheme {

enum class Appearance { system, light, dark };

// The portal's values: 0 no preference, 1 prefer dark, 2 prefer light.
enum class PortalPreference { none = 0, dark = 1, light = 2 };

bool isDark(Appearance override, std::optional<PortalPreference> portal, bool paletteIsDark);

// The portal's color-scheme value, out of its D-Bus variants (PortalSetting): anything
// but a whole number 0..2 is no answer.
std::optional<PortalPreference> fromPortalValue(const QVariant &value);

// "light", "dark" or anything else for following the desktop.
Appearance appearanceFromName(const QString &name);

} // namespace ColorScheme
