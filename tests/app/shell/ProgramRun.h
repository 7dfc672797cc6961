#pragma once

#include "tests/app/platform/DesktopHelpers.h"
#include "tests/support/AsyncTest.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

// The program started as its own process with scratch configuration and data folders,
// its standard settings preset so that it starts quietly (onboarding done, consent asked)
// and never reaches beyond this machine.
class ProgramRun
{
public:
    ProgramRun()
    {
        QSettings standard(settingsFile(), QSettings::IniFormat);
        standard.setValue(QStringLiteral("baseURL"), QStringLiteral("http://127.0.0.1:9/"));
        standard.setValue(QStringLiteral("onboardingDone"), true);
        standard.setValue(QStringLiteral("aiConsentAsked"), true);
        // A new installation: an older one links its account over the private network's
        // address, which is no loopback one.
        standard.setValue(QStringLiteral("authLegacyInstall"), false);
        standard.sync();
    }

    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The standard settings domain's file in the scratch configuration folder.
    QString settingsFile() const { return m_home.path() + QStringLiteral("/config/ai.tessolt.fexlo.mac.ini"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ai.tessolt.fexlo.mac.instance.info=true"));
        env.remove(QStringLiteral("FEXLO_TEST_RUN"));
        // Under the sanitizers the program's exit would report what Qt Quick's controls keep
        // for the process's life; these tests are about what the program does, and the
        // model's own teardown is checked for leaks in-process.
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        return env;
    }

    void start(const QStringList &arguments, QProcessEnvironment env)
    {
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(FEXLO_APP_BINARY), arguments);
    }
    void start(const QStringList &arguments) { start(arguments, environment()); }

    QProcess &process() { return m_process; }

    // Ends after `limit`; gives the exit code, or nothing when it still runs.
    std::optional<int> waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        if (!AsyncTest::waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, limit))
            return std::nullopt;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    QString standardError()
    {
        m_stderr += QString::fromUtf8(m_process.readAllStandardError());
        return m_stderr;
    }

    // The program's observation lines so far (it writes them when its observation log is
    // on), without their category.
    QStringList observed()
    {
        const QString prefix = QStringLiteral("ai.tessolt.fexlo.mac.observe: ");
        QStringList lines;
        for (const QString &line : standardError().split(QLatin1Char('\n'))) {
            if (line.startsWith(prefix))
                lines.append(line.mid(prefix.size()));
        }
        return lines;
    }
    // What follows `prefix` in the newest observation line that starts with it.
    QString newestObserved(const QString &prefix)
    {
        const QStringList lines = observed();
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            if (line->startsWith(prefix))
                return line->mid(prefix.size());
        }
        return {};
    }
    // The newest observation about the panel: the line of what it shows, or "panel hidden".
    QString newestPanelLine()
    {
        const QStringList lines = observed();
        const auto found = std::find_if(lines.crbegin(), lines.crend(), [](const QString &line) {
            return line.startsWith(QLatin1String("panel text: ")) || line == QLatin1String("panel hidden");
        });
        return found == lines.crend() ? QString() : *found;
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QString m_stderr;
};

// The number of visible top-level windows with this exact title.
inline int visibleWindowsNamed(const QString &title)
{
    return int(DesktopHelpers::windowsNamed(title).size());
}
