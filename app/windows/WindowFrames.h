#pragma once

#include <QRect>
#include <QString>

#include <optional>

class QSettings;

// The remembered frames of the windows that keep their place between openings: the
// window's position and size under its autosave name, as "x y width height" in the
// settings domain. A missing or unreadable entry is no frame.
namespace WindowFrames {

QString key(const QString &autosaveName);
std::optional<QRect> saved(const QSettings &settings, const QString &autosaveName);
void save(QSettings &settings, const QString &autosaveName, const QRect &frame);

} // namespace WindowFrames
