#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// Makes one file's place refuse writes for a while, as a full disk does, whoever runs the
// test (a mode does not stop the superuser): while blocked, the file waits under another
// name and a folder stands at its path; unblocking puts the file back as it was.
class FileWriteBlock
{
public:
    explicit FileWriteBlock(QString path)
        : m_path(std::move(path))
    {
    }
    ~FileWriteBlock() { (void)unblock(); }
    FileWriteBlock(const FileWriteBlock &) = delete;
    FileWriteBlock &operator=(const FileWriteBlock &) = delete;

    bool block()
    {
        if (m_blocked)
            return true;
        if (!QFile::rename(m_path, waiting()) || !QDir().mkdir(m_path))
            return false;
        m_blocked = true;
        return true;
    }
    bool unblock()
    {
        if (!m_blocked)
            return true;
        if (!QDir().rmdir(m_path) || !QFile::rename(waiting(), m_path))
            return false;
        m_blocked = false;
        return true;
    }

private:
    QString waiting() const { return m_path + QStringLiteral(".waiting"); }

    QString m_path;
    bool m_blocked = false;
};
