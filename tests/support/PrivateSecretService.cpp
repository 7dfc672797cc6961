/*
 * Runs a launcher script beside the test process and talks to it in lines, one answer line for
 * each command. start() creates the scratch home and the launcher that the other methods rely on,
 * and sets the environment that secretTool() passes on to its child process.
 */
#include "tests/support/PrivateSecretService.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Limits each single wait, not a whole exchange.
constexpr int kAnswerLimitMs = 10000;

QString launcherPath()
{
    return QStringLiteral(FEXLO_TEST_SUPPORT_DIR "/private-secret-service.sh");
}

} // namespace

PrivateSecretService *PrivateSecretService::instance()
{
    // Kept for the life of the process on purpose (see the header).
    static PrivateSecretService *service = [] {
        auto *made = new PrivateSecretService;
        if (!made->start()) {
            delete made;
            return static_cast<PrivateSecretService *>(nullptr);
        }
        return made;
    }();
    return service;
}

bool PrivateSecretService::start()
{
    m_home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/fexlo-home-XXXXXX"));
    if (!m_home->isValid())
        return false;
    // The scratch HOME goes with the application; the bus stays until the process ends.
    static QTemporaryDir *scratch = m_home;
    // A post routine is a plain function pointer and cannot capture, hence the static copy of the
    // pointer.
    qAddPostRoutine([] { scratch->remove(); });
    const QString home = m_home->path();
    // Set before the launcher starts, because a child process inherits the environment as it is at
    // that moment.
    qputenv("HOME", home.toUtf8());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = home + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(folder);
        qputenv(name, folder.toUtf8());
    }

    m_launcher = new QProcess;
    m_launcher->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_launcher->start(launcherPath(), {});
    if (!m_launcher->waitForStarted(kAnswerLimitMs))
        return false;
    // An empty command writes nothing and only reads the line the launcher sends by itself. The 8
    // characters of "address " are cut off below.
    const QByteArray first = command({});
    if (!first.startsWith("address "))
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", first.mid(8));
    // No display: nothing may try to show a keyring prompt.
    qunsetenv("DISPLAY");
    return true;
}

// Returns an empty array when no line comes in time, which the callers' exact comparisons turn
// into a failure.
QByteArray PrivateSecretService::command(const QByteArray &line)
{
    if (!line.isEmpty())
        m_launcher->write(line + '\n');
    while (!m_launcher->canReadLine()) {
        if (!m_launcher->waitForReadyRead(kAnswerLimitMs))
            return {};
    }
    return m_launcher->readLine().trimmed();
}

bool PrivateSecretService::activateOnDemand()
{
    return command("activate") == "activate ok";
}

bool PrivateSecretService::swallowEveryCall()
{
    return command("swallow") == "swallow ok";
}

bool PrivateSecretService::setKeyring(bool on)
{
    const QByteArray answer = command(on ? "on" : "off");
    return answer == (on ? "on ok" : "off ok");
}

QString PrivateSecretService::home() const
{
    return m_home->path();
}

QByteArray PrivateSecretService::secretTool(const QStringList &arguments, const QByteArray &input, int *exitCode) const
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    if (!tool.waitForStarted(kAnswerLimitMs))
        return {};
    tool.write(input);
    // Signals the end of input, so a tool that reads to the end can finish.
    tool.closeWriteChannel();
    if (!tool.waitForFinished(kAnswerLimitMs)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    // Written only after a finished run; on the early returns the caller's variable keeps its
    // value.
    if (exitCode)
        *exitCode = tool.exitCode();
    return tool.readAllStandardOutput();
}
