#include "app/ui/ColorScheme.h"

#include <QDBusVariant>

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
    if (portal == PortalPreference::dark)
        return true;
    if (portal == PortalPreference::light)
        return false;
    return paletteIsDark;
}

std::optional<PortalPreference> fromPortalValue(const QVariant &value)
{
    QVariant inner = value;
    // A variant may arrive wrapped once or twice, depending on the portal's version.
    for (int depth = 0; depth < 3 && inner.canConvert<QDBusVariant>() && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    if (inner.metaType() != QMetaType::fromType<uint>() && inner.metaType() != QMetaType::fromType<int>())
        return std::nullopt;
    const qlonglong number = inner.toLongLong();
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
