#include "app/platform/ProcessCommand.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <limits>

// What a process runs, by its number: the file and the words of its command line.
class ProcessCommandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAChildsCommand()
    {
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("30"), QStringLiteral("a word with spaces")});
        QVERIFY(child.waitForStarted());
        const auto command = ProcessCommand::of(qint32(child.processId()));
        child.kill();
        child.waitForFinished();
        QVERIFY(command);
        QCOMPARE(QFileInfo(command->executable).canonicalFilePath(),
                 QFileInfo(QStandardPaths::findExecutable(QStringLiteral("sleep"))).canonicalFilePath());
        QCOMPARE(command->arguments.mid(1), (QStringList{"30", "a word with spaces"}));
        QCOMPARE(QFileInfo(command->arguments.value(0)).fileName(), QStringLiteral("sleep"));
    }

    void noProcess_data()
    {
        QTest::addColumn<qint32>("pid");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -1;
        QTest::newRow("beyond any process number") << std::numeric_limits<qint32>::max();
    }
    void noProcess()
    {
        QFETCH(qint32, pid);
        QVERIFY(!ProcessCommand::of(pid));
    }
};

FEXLO_TEST(ProcessCommandTest)
#include "ProcessCommandTest.moc"
