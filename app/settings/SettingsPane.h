#pragma once

#include <QList>
#include <QString>

#include <optional>

// The panes of the settings window, in sidebar order.
enum class SettingsPane { general, learning, profile, advanced };

namespace SettingsPanes {

const QList<SettingsPane> &all();
QString rawValue(SettingsPane pane);
// Exactly one of the raw values (same letters, same case), else nothing.
std::optional<SettingsPane> fromRawValue(const QString &raw);
// The raw value with its first letter capitalised.
QString title(SettingsPane pane);
QString icon(SettingsPane pane);
// Its place in the sidebar, from 0; Ctrl and the place plus one choose it.
int index(SettingsPane pane);

} // namespace SettingsPanes
