/*
 * Holds an exclusive flock on a file for as long as its descriptor stays open. take() opens and
 * checks the file, then locks it, and stores the descriptor only on success, so m_fd at -1 means
 * no lock. The file itself stays behind; its mere existence means nothing.
 */
#include "app/shell/SingleInstanceLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcInstance)

SingleInstanceLock::SingleInstanceLock(QString path)
    : m_path(std::move(path))
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString SingleInstanceLock::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/instance.lock");
}

SingleInstanceLock::Result SingleInstanceLock::take()
{
    // Opening the file a second time would make a lock request that conflicts with our own and
    // reports heldElsewhere.
    if (m_fd >= 0)
        return Result::taken;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            return Result::unavailable;
        // Only a folder just made is narrowed to its owner; one already there keeps its
        // permissions.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Never through a link, and only a plain file of this user's: the lock must not be
    // a way to open or create someone else's file.
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcInstance).noquote() << "cannot open the instance lock" << m_path << ":" << qt_error_string(errno);
        return Result::unavailable;
    }
    struct stat info{};
    // Asked of the descriptor, not the path, so the file checked is the file locked.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        qCWarning(lcInstance).noquote() << "the instance lock" << m_path << "is not a file of this user's";
        ::close(fd);
        return Result::unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept first, since close() may change errno.
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::heldElsewhere : Result::unavailable;
    }
    m_fd = fd;
    return Result::taken;
}
