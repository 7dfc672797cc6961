#pragma once

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

// A value of an INI file that another process writes, read as the file stands now. Qt
// keeps what it read of a file and reads it again only when its size or time changed,
// and two writes of one size within a step of the file system's clock look the same
// (a shortcut changed from Ctrl+Alt+Y to Ctrl+Alt+U); a copy under a new name is always
// read whole.
inline QVariant settingsFileValue(const QString &file, const QString &key)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("settings.ini"));
    if (!dir.isValid() || !QFile::copy(file, copy))
        return {};
    return QSettings(copy, QSettings::IniFormat).value(key);
}
