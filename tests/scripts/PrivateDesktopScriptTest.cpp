#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

// A trial as the project's trial scripts are built: it makes its folder, ends the desktop
// from its EXIT trap, puts the desktop up and starts things on it (an X client, a bus
// client, a pipeline and a plain process in the background), then, by its argument, ends
// or fails on an unset variable once told to go on, or sleeps until it is stopped: in a
// command of its own, or in one that catches Ctrl+C and exits as usual (as ImageMagick's
// import does) before the next.
const char *const trialScript = R"sh(set -u
work=$(mktemp -d)
. "%1/private-desktop.sh"
trap 'private_desktop_end; rm -rf "$work"' EXIT
private_desktop "$work" 640x480x24
xprop -root -spy >/dev/null 2>&1 &
dbus-monitor --session >/dev/null 2>&1 &
echo trial | sleep 600 &
sleep 601 &
echo ready
case "$1" in
  end) read -r _ ;;
  fail) read -r _; echo "$never_set" ;;
  wait) sleep 602 ;;
  catch) ( trap 'exit 0' INT; sleep 602 ); sleep 603 ;;
esac
)sh";

// The processes whose environment or open files name a path under `folder`: what a
// trial in it started (Xvfb and the bus by their logs, the rest by HOME), each as
// "pid command".
QStringList processesOf(const QString &folder)
{
    QStringList found;
    const QByteArray mark = folder.toUtf8();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        if (pid.toLongLong() <= 0 || pid.toLongLong() == QCoreApplication::applicationPid())
            continue;
        const QString base = QStringLiteral("/proc/") + pid;
        QFile environ(base + QStringLiteral("/environ"));
        bool theirs = environ.open(QIODevice::ReadOnly) && environ.readAll().contains(mark);
        const QFileInfoList fds = QDir(base + QStringLiteral("/fd")).entryInfoList(QDir::Files | QDir::System);
        for (const QFileInfo &fd : fds)
            theirs = theirs || fd.symLinkTarget().startsWith(folder);
        if (!theirs)
            continue;
        QFile command(base + QStringLiteral("/cmdline"));
        const QByteArray line = command.open(QIODevice::ReadOnly) ? command.readAll().replace('\0', ' ') : QByteArray();
        found << pid + QLatin1Char(' ') + QString::fromUtf8(line).trimmed();
    }
    return found;
}

} // namespace

// scripts/private-desktop.sh as the trials use it: whichever way a trial ends, its
// desktop and everything it started there end with it, and its folder is gone.
class PrivateDesktopScriptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingOutlivesTheTrial_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("toItsGroup");
        QTest::newRow("runs to its end") << "end" << 0 << false;
        QTest::newRow("fails") << "fail" << 0 << false;
        QTest::newRow("SIGTERM") << "wait" << SIGTERM << false;
        QTest::newRow("Ctrl+C: SIGINT to its process group") << "wait" << SIGINT << true;
        QTest::newRow("Ctrl+C in a command that catches it") << "catch" << SIGINT << true;
        QTest::newRow("SIGHUP") << "wait" << SIGHUP << false;
    }
    void nothingOutlivesTheTrial()
    {
        QFETCH(QString, ending);
        QFETCH(int, signal);
        QFETCH(bool, toItsGroup);
        QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/PrivateDesktopScriptTest-XXXXXX"));
        QVERIFY(tmp.isValid());
        QFile script(tmp.filePath(QStringLiteral("trial.sh")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QString::fromUtf8(trialScript).arg(QStringLiteral(FEXLO_SCRIPTS_DIR)).toUtf8());
        script.close();
        const QString trialTmp = tmp.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(trialTmp));

        QProcess trial;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), trialTmp);
        trial.setProcessEnvironment(env);
        // A process group of its own, as a shell's job has, with the signals a terminal
        // sends at their defaults whatever this test inherited.
        trial.setChildProcessModifier([] {
            setpgid(0, 0);
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
            std::signal(SIGHUP, SIG_DFL);
        });
        trial.start(QStringLiteral("bash"), {script.fileName(), ending});
        QVERIFY(trial.waitForStarted());
        // A trial that this test gives up on is stopped as a user would stop it, so that
        // its trap still ends what it started.
        const auto stop = qScopeGuard([&] {
            if (trial.state() != QProcess::NotRunning && ::kill(trial.processId(), SIGTERM) == 0)
                trial.waitForFinished(60000);
        });
        // Up on a loaded machine within the desktop's own waits (seconds each).
        while (!trial.canReadLine() && trial.waitForReadyRead(120000)) { }
        QVERIFY2(trial.readLine().trimmed() == "ready", trial.readAllStandardError().constData());
        // What the trial started, up; a signal is sent only once it waits in its last
        // command. (openbox is not waited for: on a busy machine it may fail to start.)
        QStringList started{QStringLiteral("Xvfb"), QStringLiteral("dbus-daemon"), QStringLiteral("xprop"),
                            QStringLiteral("dbus-monitor"), QStringLiteral("sleep 600")};
        if (ending == QLatin1String("wait") || ending == QLatin1String("catch"))
            started << QStringLiteral("sleep 602");
        const auto allRunning = [&] {
            const QString running = processesOf(trialTmp).join(QLatin1Char('\n'));
            return std::all_of(started.cbegin(), started.cend(), [&](const QString &name) { return running.contains(name); });
        };
        QTRY_VERIFY2_WITH_TIMEOUT(allRunning(), qPrintable(processesOf(trialTmp).join(QLatin1Char('\n'))), 60000);

        if (signal != 0)
            QCOMPARE(::kill(toItsGroup ? -trial.processId() : trial.processId(), signal), 0);
        else
            trial.write("go on\n");
        QVERIFY(trial.waitForFinished(60000));
        const QStringList left = processesOf(trialTmp);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
        const QStringList folders = QDir(trialTmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QVERIFY2(folders.isEmpty(), qPrintable(folders.join(QLatin1Char(' '))));
    }
};

FEXLO_TEST(PrivateDesktopScriptTest)
#include "PrivateDesktopScriptTest.moc"
