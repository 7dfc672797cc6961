#include "core/system/PrivateFiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

constexpr mode_t ownerBits = S_IRWXU;

bool statOf(const QString &path, struct stat *info)
{
    return ::stat(QFile::encodeName(path).constData(), info) == 0;
}

// Something is at the path, a link to nothing included.
bool present(const QString &path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Only ever takes bits away.
bool keepOwnerBits(const QString &path, const struct stat &info)
{
    const mode_t mode = info.st_mode & 07777;
    if ((mode & ~ownerBits) == 0)
        return true;
    return ::chmod(QFile::encodeName(path).constData(), mode & ownerBits) == 0;
}

} // namespace

QString refusal(const QString &path, bool folder, bool readOnlyIsFine)
{
    struct stat info{};
    if (!statOf(path, &info)) {
        // A link to nothing would have the file made wherever it leads.
        return present(path) ? QStringLiteral("%1 is a link that leads nowhere").arg(path) : QString();
    }
    if (info.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(path);
    if (folder && !S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (!folder && !S_ISREG(info.st_mode))
        return QStringLiteral("%1 is not a file").arg(path);
    // The owner's write bit, not access(): the superuser may write any file.
    if (!readOnlyIsFine && !(info.st_mode & S_IWUSR))
        return QStringLiteral("%1 is read-only").arg(path);
    return {};
}

bool makeFolder(const QString &folder)
{
    struct stat info{};
    if (present(folder)) {
        if (!refusal(folder, true).isEmpty() || !statOf(folder, &info))
            return false;
        return keepOwnerBits(folder, info);
    }
    if (!QDir().mkpath(folder))
        return false;
    return ::chmod(QFile::encodeName(folder).constData(), S_IRWXU) == 0;
}

bool makeFile(const QString &path)
{
    // Created with its final permissions, so it is never readable by others, not even
    // for a moment; never through a link.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != EEXIST)
        return false;
    return tighten(path);
}

bool tighten(const QString &path)
{
    if (!present(path))
        return true;
    struct stat info{};
    if (!refusal(path, false).isEmpty() || !statOf(path, &info))
        return false;
    return keepOwnerBits(path, info);
}

} // namespace PrivateFiles
