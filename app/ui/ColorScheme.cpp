/*
 * Decides between light and dark from up to three inputs, and turns raw portal values and setting
 * names into the enums that decision takes.
 */
#include "app/ui/ColorScheme.h"

namespace ColorScheme {

bool isDark(Appearance override, std::optional<PortalPreference> portal, bool paletteIsDark)
{
    switch (override) {
    case Appearance::light:
        return false;
    case Appearance::dark:
        return true;
    case Appearance::system:
        break;
    }
    // No answer and "no preference" both pass these two tests and leave the choice to the palette.
    if (portal == PortalPreference::dark)
        return true;
    if (portal == PortalPreference::light)
        return false;
    return paletteIsDark;
}

std::optional<PortalPreference> fromPortalValue(const QVariant &value)
{
    // The type is checked first because toLongLong() would also turn the text "1" or a true into
    // 1.
    if (value.metaType() != QMetaType::fromType<uint>() && value.metaType() != QMetaType::fromType<int>())
        return std::nullopt;
    const qlonglong number = value.toLongLong();
    if (number < 0 || number > 2)
        return std::nullopt;
    return PortalPreference(int(number));
}

Appearance appearanceFromName(const QString &name)
{
    if (name == QLatin1String("light"))
        return Appearance::light;
    if (name == QLatin1String("dark"))
        return Appearance::dark;
    return Appearance::system;
}

} // namespace ColorScheme
