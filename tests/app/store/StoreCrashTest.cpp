#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The program is killed while it records: the reopened store must be intact and hold
// every check that was committed before the kill.
class StoreCrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWhileRecordingLosesNoCommittedCheck()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(FEXLO_STORE_KILL_HELPER), {path});
        QVERIFY(child.waitForStarted());

        qint64 committed = 0;
        QByteArray pending;
        auto readCommitted = [&] {
            pending += child.readAllStandardOutput();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                if (line.startsWith("committed "))
                    committed = line.mid(10).toLongLong();
            }
        };
        QVERIFY(AsyncTest::waitUntil([&] {
            readCommitted();
            return committed >= 300 || child.state() == QProcess::NotRunning;
        }, std::chrono::seconds(60)));
        QCOMPARE(child.state(), QProcess::Running);
        child.kill(); // SIGKILL, in the middle of a check
        QVERIFY(child.waitForFinished());
        readCommitted();

        auto container = makeModelContainer(false, path);
        QVERIFY(!container->isInMemory());
        QSqlQuery check(container->mainContext().database());
        QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));

        ModelContext &context = container->mainContext();
        const auto events = context.fetchAll<CheckEvent>();
        QSet<QString> originals;
        for (const auto &event : events)
            originals.insert(event->original.value_or(QString()));
        QVERIFY(events.size() >= committed);
        for (qint64 n = 1; n <= committed; ++n)
            QVERIFY2(originals.contains(QStringLiteral("check %1").arg(n)), qPrintable(QString::number(n)));
        // Each check is one transaction: the mistakes' sightings add up to the events.
        qint64 sightings = 0;
        for (const auto &record : allMistakes(context))
            sightings += record->seenCount;
        QCOMPARE(sightings, qint64(events.size()));
        qint64 chunkSightings = 0;
        for (const auto &record : allChunks(context))
            chunkSightings += record->seenCount;
        QCOMPARE(chunkSightings, qint64(events.size()));
    }
};

FEXLO_TEST(StoreCrashTest)
#include "StoreCrashTest.moc"
