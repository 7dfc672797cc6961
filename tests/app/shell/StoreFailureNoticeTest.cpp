#include "app/platform/fake/FakeNotifications.h"
#include "app/shell/StoreFailureNotice.h"
#include "app/store/MistakeRecord.h"
#include "app/store/ModelContainer.h"
#include "tests/app/store/FileSizeLimit.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// A history file that can't be opened is told once, on the console and as a desktop
// notification, in plain words that name the file; a store that opened, or one kept in
// memory on purpose, is not mentioned. The file stays as it was.
class StoreFailureNoticeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toldOnlyWhenTheFileCouldNotBeOpened_data()
    {
        QTest::addColumn<bool>("askedInMemory");
        QTest::addColumn<QString>("atStart"); // "junk", "room" or "no room"
        QTest::addColumn<bool>("told");
        QTest::newRow("the file is not a database") << false << QStringLiteral("junk") << true;
        QTest::newRow("no room for a new file") << false << QStringLiteral("no room") << true;
        QTest::newRow("the store opened") << false << QStringLiteral("room") << false;
        QTest::newRow("memory was asked for") << true << QStringLiteral("room") << false;
    }
    void toldOnlyWhenTheFileCouldNotBeOpened()
    {
        QFETCH(bool, askedInMemory);
        QFETCH(QString, atStart);
        QFETCH(bool, told);
        QTemporaryDir dir;
        const QString location = dir.filePath(QStringLiteral("store.sqlite"));
        const QByteArray junk(4096, 'x');
        const bool unreadableFile = atStart == QLatin1String("junk");
        const bool waiting = atStart == QLatin1String("no room");
        if (unreadableFile) {
            QFile file(location);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(junk);
        }
        FakeNotifications notifications;
        std::unique_ptr<ModelContainer> container;
        {
            std::optional<FileSizeLimit> full;
            if (waiting)
                full.emplace(0);
            container = makeModelContainer(askedInMemory, location);
        }
        LogCapture log;
        QVERIFY(AsyncTest::run(
            StoreFailureNotice::tellIfUnopened(askedInMemory, *container, location, &notifications)));
        const QStringList console = log.texts();

        if (!told) {
            QVERIFY(notifications.shown.isEmpty());
            QCOMPARE(console, QStringList());
            return;
        }
        QCOMPARE(notifications.shown.size(), 1);
        QCOMPARE(notifications.shown.first().first, StoreFailureNotice::title());
        QCOMPARE(notifications.shown.first().second, StoreFailureNotice::body(location, waiting));
        QCOMPARE(console, QStringList{StoreFailureNotice::consoleLine(location, waiting)});
        for (const QString &said : {notifications.shown.first().second, console.first()}) {
            QVERIFY2(said.contains(location), qPrintable(said));
            // Kept for good only when the file waits to be made.
            QVERIFY2(said.contains(QStringLiteral("not kept after")) != waiting, qPrintable(said));
            QVERIFY2(said.contains(QStringLiteral("kept and written")) == waiting, qPrintable(said));
            // SQLite's own words stay in the technical line.
            QVERIFY2(!said.contains(QStringLiteral("database")), qPrintable(said));
        }
        if (waiting) {
            QVERIFY(!QFile::exists(location));
            return;
        }
        QFile file(location);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), junk);
    }

    // A store that opened and then stops taking writes is told once however often its
    // saves fail: the checks wait in memory for room, or, in a damaged file, are not
    // kept. A store in memory says nothing.
    void writeFailureIsToldOnce_data()
    {
        QTest::addColumn<bool>("inMemory");
        QTest::addColumn<QString>("fault"); // "unwritable" or "damaged"
        QTest::addColumn<bool>("pending");
        QTest::newRow("writes fail, the checks wait") << false << QStringLiteral("unwritable") << true;
        QTest::newRow("a read finds the file damaged") << false << QStringLiteral("damaged") << false;
        QTest::newRow("memory") << true << QStringLiteral("unwritable") << true;
    }
    void writeFailureIsToldOnce()
    {
        QFETCH(bool, inMemory);
        QFETCH(QString, fault);
        QFETCH(bool, pending);
        QTemporaryDir dir;
        const QString location = dir.filePath(QStringLiteral("store.sqlite"));
        auto container = makeModelContainer(inMemory, location);
        ModelContext &context = container->mainContext();
        context.setRetryInterval(std::chrono::hours(1));
        FakeNotifications notifications;
        QObject receiver;
        StoreFailureNotice::tellWhenWritesFail(&receiver, *container, location, &notifications);
        LogCapture log;
        // The table goes away behind the store's back: a save fails without damage; a
        // read of the table fails as a damaged file's would.
        QVERIFY(QSqlQuery(context.database()).exec(QStringLiteral("DROP TABLE MistakeRecord")));
        const Mistake mistake(QStringLiteral("I goed"), QStringLiteral("I went"), QStringLiteral("verb_tense"),
                              QString(), QString());
        const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
        if (fault == QLatin1String("damaged"))
            (void)context.fetchAll<MistakeRecord>();
        for (int n = 0; n < 3; ++n) {
            context.insert(std::make_shared<MistakeRecord>(QStringLiteral("o"), QStringLiteral("c"), mistake,
                                                           std::nullopt, std::nullopt, false, now));
            QVERIFY(!context.save());
        }
        QVERIFY(AsyncTest::waitUntil([] { return true; }));
        const QStringList console = log.texts();
        if (inMemory) {
            QVERIFY(notifications.shown.isEmpty());
            QCOMPARE(console, QStringList());
            return;
        }
        QCOMPARE(notifications.shown.size(), 1);
        QCOMPARE(notifications.shown.first().first, StoreFailureNotice::title());
        QCOMPARE(notifications.shown.first().second, StoreFailureNotice::writeBody(location, pending));
        QCOMPARE(console, QStringList{StoreFailureNotice::writeConsoleLine(location, pending)});
        const QString said = StoreFailureNotice::writeBody(location, pending);
        QVERIFY2(said.contains(location), qPrintable(said));
        QCOMPARE(said.contains(QStringLiteral("kept and written")), pending);
    }
};

FEXLO_TEST(StoreFailureNoticeTest)
#include "StoreFailureNoticeTest.moc"
