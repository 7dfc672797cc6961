/*
 * Stores a window rectangle as four space-separated integers in one settings string and reads it
 * back. Both directions build their key through the same function, so a frame written under a name
 * is found under it again.
 */
#include "app/windows/WindowFrames.h"

#include <QSettings>

namespace WindowFrames {

QString key(const QString &autosaveName)
{
    return QStringLiteral("windowFrames/") + autosaveName;
}

std::optional<QRect> saved(const QSettings &settings, const QString &autosaveName)
{
    const QStringList parts = settings.value(key(autosaveName)).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A missing entry reads as an empty string, which splits into no parts and ends here too.
    if (parts.size() != 4)
        return std::nullopt;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect frame(values[0], values[1], values[2], values[3]);
    // Four valid integers can still describe no area: "10 20 0 300" is rejected.
    if (frame.width() <= 0 || frame.height() <= 0)
        return std::nullopt;
    return frame;
}

void save(QSettings &settings, const QString &autosaveName, const QRect &frame)
{
    settings.setValue(key(autosaveName), QStringLiteral("%1 %2 %3 %4")
                                             .arg(frame.x())
                                             .arg(frame.y())
                                             .arg(frame.width())
                                             .arg(frame.height()));
}

} // namespace WindowFrames
