#include "app/qa/QAOutput.h"

#include "app/services/ConsoleLine.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>

#include <unistd.h>

namespace QAOutput {

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QFileInfo info(runtime);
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

bool writeReport(const QString &path, const QString &text)
{
    QString problem;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        problem = QStringLiteral("its folder cannot be made");
    } else {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
            problem = file.errorString();
    }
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
