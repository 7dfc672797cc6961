#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// Files of another user for tests: only the superuser can give a file away, so a test
// that needs one skips without it.
namespace ForeignFiles {

// The conventional unprivileged account.
inline constexpr uid_t nobody = 65534;

// Gives `path` to another user; false when this process may not.
inline bool giveAway(const QString &path)
{
    return ::chown(QFile::encodeName(path).constData(), nobody, nobody) == 0;
}

// Owner, mode and bytes, to see that nothing of a file changed.
inline QByteArray fingerprint(const QString &path)
{
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QByteArray("<missing>");
    QFile file(path);
    const QByteArray bytes = S_ISREG(info.st_mode) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return QByteArray::number(info.st_uid) + ' ' + QByteArray::number(info.st_mode, 8) + ' ' + bytes;
}

} // namespace ForeignFiles
