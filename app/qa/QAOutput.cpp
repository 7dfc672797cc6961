/*
 * Chooses the folders for the modes' output, makes them, and writes files into them so that a
 * reader finds either the old file or the whole new one. writeReport() goes through
 * writePrivately(), which calls makeFolder() first, so callers need not prepare a folder. Problems
 * travel as text, where an empty string means success.
 */
#include "app/qa/QAOutput.h"

#include "app/services/ConsoleLine.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace QAOutput {

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QFileInfo info(runtime);
        // A relative path would depend on the working directory, and a folder owned by someone
        // else could be changed by them, so either one falls through to the cache folder.
        if (info.isAbsolute() && info.isDir() && info.ownerId() == ::getuid())
            return info.absoluteFilePath();
    }
    return cacheFolder();
}

QString cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString reportPath(const QString &fileName, const QString &chosen)
{
    if (!chosen.isEmpty())
        return QFileInfo(chosen).absoluteFilePath();
    return runtimeFolder() + QLatin1Char('/') + fileName;
}

QString benchAudioFolder()
{
    return cacheFolder() + QStringLiteral("/fexlo-bench");
}

bool makeFolder(const QString &folder)
{
    // The recursion needs a path without a trailing slash: the parent of "/a/b/" would come out as
    // "/a/b", the same folder again.
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    // The root is its own parent, which ends the recursion. With only "/a" present, "/a/b/c" first
    // makes "/a/b", then "c".
    if (parent == path || !makeFolder(parent))
        return false;
    // Made with its final mode, so it is never open to others, not even for a moment.
    return ::mkdir(QFile::encodeName(path).constData(), S_IRWXU) == 0 || (errno == EEXIST && QFileInfo(path).isDir());
}

QString writePrivately(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    if (!makeFolder(QFileInfo(path).absolutePath()))
        return QStringLiteral("its folder cannot be made");
    // The steps below stop at the first failure. Without commit() the temporary file is discarded
    // and the target keeps its old content.
    QSaveFile file(path);
    // A new file would take the umask's mode and a replaced one would keep its old mode.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || !write(file) || !file.commit()) {
        // An empty return would read as success, so a failure without a message gets a general
        // one.
        const QString problem = file.errorString();
        return problem.isEmpty() ? QStringLiteral("it could not be written") : problem;
    }
    return {};
}

bool writeReport(const QString &path, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const QString problem = writePrivately(path, [&bytes](QIODevice &file) { return file.write(bytes) == bytes.size(); });
    if (!problem.isEmpty()) {
        ConsoleLine::write(QStringLiteral("Quendix: could not write %1: %2").arg(path, problem));
        return false;
    }
    ConsoleLine::write(QStringLiteral("Quendix: wrote %1").arg(path));
    return true;
}

void printOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace QAOutput
