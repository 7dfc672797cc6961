#pragma once

#include <QSettings>
#include <QTemporaryDir>

// A scratch settings location for one test: every QSettings made while it lives writes
// INI files under a temporary folder, never the user's configuration.
class TempSettings
{
public:
    TempSettings();
    ~TempSettings();
    QString path() const { return m_dir.path(); }
    // The INI file that a settings domain (the standard one or a named suite) uses here.
    QString fileFor(const QString &domain) const;

private:
    QTemporaryDir m_dir;
    QString m_previousConfigHome;
};
