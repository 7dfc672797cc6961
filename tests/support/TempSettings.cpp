/*
 * Redirects user-scope QSettings to a temporary folder through both the environment and Qt's own
 * paths, and puts the variable back on destruction.
 */
#include "tests/support/TempSettings.h"

TempSettings::TempSettings()
    : m_previousConfigHome(qEnvironmentVariable("XDG_CONFIG_HOME"))
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

TempSettings::~TempSettings()
{
    // Unset and empty both read as empty, so either one ends up unset.
    if (m_previousConfigHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_previousConfigHome.toUtf8());
}

QString TempSettings::fileFor(const QString &domain) const
{
    return m_dir.path() + QLatin1Char('/') + domain + QStringLiteral(".ini");
}
