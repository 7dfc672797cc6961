/*
 * Fixed tables that turn a window kind into its identifier, its title and its framing. The
 * identifier also maps back to the kind by searching the list of kinds, so the list and the
 * switches have to cover the same values. The window manager relies on that round trip to
 * recognise a window from its object name.
 */
#include "app/windows/WindowKind.h"

#include "core/client/Brand.h"

namespace WindowKinds {

const QList<WindowKind> &all()
{
    // A kind left out here would not be found by fromRawValue, so its frame would not be saved nor
    // its closed window forgotten. The order is also the order openKinds reports.
    static const QList<WindowKind> kinds{WindowKind::drill, WindowKind::profile, WindowKind::onboarding,
                                         WindowKind::settings, WindowKind::consent};
    return kinds;
}

QString rawValue(WindowKind kind)
{
    switch (kind) {
    case WindowKind::drill:
        return QStringLiteral("drill");
    case WindowKind::profile:
        return QStringLiteral("profile");
    case WindowKind::onboarding:
        return QStringLiteral("onboarding");
    case WindowKind::settings:
        return QStringLiteral("settings");
    case WindowKind::consent:
        return QStringLiteral("consent");
    }
    return {};
}

std::optional<WindowKind> fromRawValue(const QString &raw)
{
    for (WindowKind kind : all()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString title(WindowKind kind)
{
    switch (kind) {
    case WindowKind::drill:
        return QStringLiteral("Today's Drill");
    case WindowKind::profile:
        return QStringLiteral("Mistake Profile");
    case WindowKind::onboarding:
        return QStringLiteral("Welcome to ") + Brand::name();
    case WindowKind::settings:
        return Brand::name() + QStringLiteral(" Settings");
    case WindowKind::consent:
        return QStringLiteral("AI services");
    }
    return {};
}

Style style(WindowKind kind)
{
    // The views that fill these windows give their own sizes; until they exist the
    // windows take these.
    switch (kind) {
    case WindowKind::drill:
        return {.minimizable = true, .size = QSize(520, 420)};
    case WindowKind::profile:
        return {.minimizable = true, .resizable = true, .size = QSize(820, 540), .minimumSize = QSize(640, 420),
                .autosaveName = QStringLiteral("FexloProfile")};
    case WindowKind::onboarding:
        return {.size = QSize(560, 460)};
    case WindowKind::settings:
        // Has an autosave name but is not resizable, so its position is restored while its size
        // stays as given here.
        return {.size = QSize(560, 420), .autosaveName = QStringLiteral("FexloSettings")};
    case WindowKind::consent:
        return {.size = QSize(480, 400)};
    }
    return {};
}

} // namespace WindowKinds
