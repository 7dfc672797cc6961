/*
 * Maps each pane to its stored name, title, icon and sidebar place. The list in `all` sets the
 * order: `index` and `fromRawValue` both search it, so a new pane must be added there as well as
 * to both switches.
 */
#include "app/settings/SettingsPane.h"

namespace SettingsPanes {

const QList<SettingsPane> &all()
{
    // Built once on first use, so the returned reference stays valid for later callers.
    static const QList<SettingsPane> panes{SettingsPane::general, SettingsPane::learning, SettingsPane::profile,
                                           SettingsPane::advanced};
    return panes;
}

QString rawValue(SettingsPane pane)
{
    // These strings are what the settings store. Renaming one makes an already saved choice
    // unknown to `fromRawValue`, and also changes the title.
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("general");
    case SettingsPane::learning:
        return QStringLiteral("learning");
    case SettingsPane::profile:
        return QStringLiteral("profile");
    case SettingsPane::advanced:
        return QStringLiteral("advanced");
    }
    return {};
}

std::optional<SettingsPane> fromRawValue(const QString &raw)
{
    for (SettingsPane pane : all()) {
        if (rawValue(pane) == raw)
            return pane;
    }
    return std::nullopt;
}

QString title(SettingsPane pane)
{
    // "general" becomes "General".
    const QString raw = rawValue(pane);
    return raw.left(1).toUpper() + raw.mid(1);
}

QString icon(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("gearshape");
    case SettingsPane::learning:
        return QStringLiteral("IconDrill");
    case SettingsPane::profile:
        return QStringLiteral("person.crop.circle");
    case SettingsPane::advanced:
        return QStringLiteral("slider.horizontal.3");
    }
    return {};
}

int index(SettingsPane pane)
{
    return int(all().indexOf(pane));
}

} // namespace SettingsPanes
