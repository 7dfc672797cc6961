#pragma once

#include <QString>

// One running program per data folder, also where no session bus tells copies apart (two
// sessions on one home): an exclusive lock on a file of the program's own there. The
// system lets go of the lock when the process ends, however it ends.
class SingleInstanceLock
{
public:
    enum class Result
    {
        taken,         // this copy holds the lock
        heldElsewhere, // another running copy holds it
        unavailable,   // no lock can be had here (no folder, a file that is not ours)
    };

    explicit SingleInstanceLock(QString path);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    // Takes the lock without waiting; making its folder (0700) and file (0600) when missing.
    Result take();
    QString path() const { return m_path; }
    // The lock file in the program's data folder, beside its store.
    static QString defaultPath();

private:
    QString m_path;
    int m_fd = -1;
};
