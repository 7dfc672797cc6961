#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What a running process runs, read from /proc by its number alone.
struct ProcessCommand
{
    QString executable;    // the file it runs; empty when the system won't say (another user's process)
    QStringList arguments; // its command line, the program's name first

    // Nothing for a number that is no process (or 0 or less).
    static std::optional<ProcessCommand> of(qint32 pid);
};
