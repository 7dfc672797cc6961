#include "app/platform/ProcessCommand.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <limits>
#include <optional>

// What a process runs, by its number: the file and the words of its command line.
class ProcessCommandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAChildsCommand()
    {
        // The shell waits on its input, which stays open until the kill; a command that
        // exits at once (sleep refuses a word it can't read as a time) leaves a zombie
        // whose command line is empty.
        QProcess child;
        const QStringList arguments{QStringLiteral("-c"), QStringLiteral("read line"),
                                    QStringLiteral("a word with spaces")};
        child.start(QStringLiteral("sh"), arguments);
        QVERIFY(child.waitForStarted());
        // waitForStarted returns once the exec has begun; the kernel lays out the new
        // command line a moment later, so an early read can find it empty.
        std::optional<ProcessCommand> command;
        QTRY_VERIFY((command = ProcessCommand::of(qint32(child.processId())))
                    && command->arguments.size() == 4);
        child.kill();
        child.waitForFinished();
        QCOMPARE(QFileInfo(command->executable).canonicalFilePath(),
                 QFileInfo(QStandardPaths::findExecutable(QStringLiteral("sh"))).canonicalFilePath());
        QCOMPARE(command->arguments.mid(1), arguments);
        QCOMPARE(QFileInfo(command->arguments.value(0)).fileName(), QStringLiteral("sh"));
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
