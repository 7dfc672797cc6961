#include "app/platform/DesktopEntries.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

std::optional<DesktopEntries::Entry> readEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    DesktopEntries::Entry entry;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Name=")) && entry.name.isEmpty())
            entry.name = line.mid(5).trimmed();
        else if (inEntry && line.startsWith(QLatin1String("Icon=")) && entry.icon.isEmpty())
            entry.icon = line.mid(5).trimmed();
    }
    return entry;
}

} // namespace

bool DesktopEntries::isValidID(const QString &id)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_+-][A-Za-z0-9._+-]*$"));
    return id.size() <= 255 && allowed.match(id).hasMatch() && !id.contains(QLatin1String(".."));
}

std::optional<DesktopEntries::Entry> DesktopEntries::find(const QString &id)
{
    if (!isValidID(id))
        return std::nullopt;
    for (const QString &candidate : {id, id.toLower()}) {
        const QString path =
            QStandardPaths::locate(QStandardPaths::ApplicationsLocation, candidate + QStringLiteral(".desktop"));
        if (path.isEmpty())
            continue;
        if (auto entry = readEntry(path))
            return entry;
    }
    return std::nullopt;
}
