#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// scripts/setup.sh over stand-ins for dpkg-query, apt-get and sleep: dpkg's status of
// each package comes from a table, apt-get logs its calls and fails with apt's lock
// message for the first few calls when told so, and sleep returns at once.
struct Machine
{
    QTemporaryDir dir;
    QString bin = dir.filePath(QStringLiteral("bin"));
    QString log = dir.filePath(QStringLiteral("apt.log"));

    Machine(const QString &statusTable, int lockedCalls)
    {
        QDir().mkpath(bin);
        write(QStringLiteral("status.txt"), statusTable.toUtf8());
        write(QStringLiteral("locked"), QByteArray::number(lockedCalls));
        // Every package asked for: its line from the table, else dpkg's "not installed".
        tool(QStringLiteral("dpkg-query"), QStringLiteral(R"sh(shift 2
for p in "$@"; do
  line=$(grep "^$p " "%1/status.txt" || true)
  if [ -n "$line" ]; then echo "$line"; else echo "$p unknown ok not-installed"; fi
done
)sh").arg(dir.path()));
        tool(QStringLiteral("apt-get"), QStringLiteral(R"sh(echo "$*" >> "%1/apt.log"
left=$(cat "%1/locked")
if [ "$left" -gt 0 ]; then
  echo $((left - 1)) > "%1/locked"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
)sh").arg(dir.path()));
        tool(QStringLiteral("sleep"), QStringLiteral("exit 0\n"));
        tool(QStringLiteral("sudo"), QStringLiteral("\"$@\"\n"));
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void tool(const QString &name, const QString &body)
    {
        QFile file(bin + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/bash\n" + body.toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Runs the script; its exit code.
    int runSetup(QString *output = nullptr)
    {
        QProcess setup;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        setup.setProcessEnvironment(env);
        setup.setProcessChannelMode(QProcess::MergedChannels);
        setup.start(QStringLiteral("bash"), {QStringLiteral(FEXLO_SCRIPTS_DIR "/setup.sh")});
        setup.waitForFinished(60000);
        if (output)
            *output = QString::fromUtf8(setup.readAll());
        return setup.exitStatus() == QProcess::NormalExit ? setup.exitCode() : -1;
    }
    QStringList aptCalls() const
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// The packages the script names, each as dpkg reports it once configured.
QString allInstalled()
{
    QFile script(QStringLiteral(FEXLO_SCRIPTS_DIR "/setup.sh"));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(script.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("PACKAGES=("));
    const qsizetype end = text.indexOf(QStringLiteral("\n)\n"), start);
    QString table;
    for (QString line : text.mid(start + 10, end - start - 10).split(QLatin1Char('\n'))) {
        line = line.section(QLatin1Char('#'), 0, 0);
        for (const QString &name : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            table += name + QStringLiteral(" install ok installed\n");
    }
    return table;
}

} // namespace

// What the set-up script asks of apt on a machine in a given state.
class SetupScriptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A package whose triggers are still pending (another apt is at work) is installed: the
    // script asks apt for nothing. One that is half set up, or gone, is asked for.
    void packagesThatAreThereAreNotAskedFor_data()
    {
        QTest::addColumn<QString>("xtermStatus");
        QTest::addColumn<bool>("asked");
        QTest::newRow("installed") << "install ok installed" << false;
        QTest::newRow("triggers pending") << "install ok triggers-pending" << false;
        QTest::newRow("triggers awaited") << "install ok triggers-awaited" << false;
        QTest::newRow("held, installed") << "hold ok installed" << false;
        QTest::newRow("half configured") << "install ok half-configured" << true;
        QTest::newRow("unpacked") << "install ok unpacked" << true;
        QTest::newRow("removed, its configuration left") << "deinstall ok config-files" << true;
        QTest::newRow("not installed") << "unknown ok not-installed" << true;
    }
    void packagesThatAreThereAreNotAskedFor()
    {
        QFETCH(QString, xtermStatus);
        QFETCH(bool, asked);
        QString table = allInstalled();
        QVERIFY(table.contains(QLatin1String("\nxterm install ok installed\n")));
        table.replace(QStringLiteral("\nxterm install ok installed\n"), QStringLiteral("\nxterm ") + xtermStatus + QLatin1Char('\n'));
        Machine machine(table, 0);
        QString output;
        QCOMPARE(machine.runSetup(&output), 0);
        const QStringList installs = machine.aptCalls().filter(QRegularExpression(QStringLiteral("(^| )install ")));
        QCOMPARE(installs.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(installs.first().endsWith(QLatin1String(" xterm")), qPrintable(installs.first()));
    }

    // Another apt holds the lock: the script waits for it and goes on, and every apt call
    // waits for dpkg's lock too.
    void anotherAptIsWaitedFor()
    {
        QString table = allInstalled();
        QVERIFY(table.contains(QLatin1String("\nxterm install ok installed\n")));
        table.replace(QStringLiteral("\nxterm install ok installed\n"), QStringLiteral("\n"));
        Machine machine(table, 3);
        QString output;
        QCOMPARE(machine.runSetup(&output), 0);
        const QStringList calls = machine.aptCalls();
        QCOMPARE(calls.filter(QRegularExpression(QStringLiteral("(^| )update( |$)"))).size(), 4);
        QCOMPARE(calls.filter(QRegularExpression(QStringLiteral("(^| )install "))).size(), 1);
        for (const QString &call : calls)
            QVERIFY2(call.contains(QLatin1String("DPkg::Lock::Timeout=")), qPrintable(call));
        QVERIFY2(output.contains(QLatin1String("waiting")), qPrintable(output));
    }
};

FEXLO_TEST(SetupScriptTest)
#include "SetupScriptTest.moc"
