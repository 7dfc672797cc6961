#include "app/platform/ProcessCommand.h"

#include <QFile>

namespace {

// A command line longer than this is cut; its first words are what matter here.
constexpr qint64 maxCommandLine = 64 * 1024;

} // namespace

std::optional<ProcessCommand> ProcessCommand::of(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QString folder = QStringLiteral("/proc/%1/").arg(pid);
    QFile cmdline(folder + QStringLiteral("cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return std::nullopt;
    ProcessCommand command;
    QByteArray raw = cmdline.read(maxCommandLine);
    if (raw.endsWith('\0'))
        raw.chop(1);
    if (!raw.isEmpty()) {
        for (const QByteArray &word : raw.split('\0'))
            command.arguments.append(QString::fromLocal8Bit(word));
    }
    command.executable = QFile::symLinkTarget(folder + QStringLiteral("exe"));
    // The file was replaced (an upgrade) while the process runs.
    if (command.executable.endsWith(QLatin1String(" (deleted)")))
        command.executable.chop(int(qstrlen(" (deleted)")));
    if (command.executable.isEmpty() && command.arguments.isEmpty())
        return std::nullopt;
    return command;
}
