#include "app/platform/fake/FakeNotifications.h"
#include "app/shell/StoreFailureNotice.h"
#include "app/store/ModelContainer.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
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
        QTest::addColumn<bool>("unreadableFile");
        QTest::addColumn<bool>("told");
        QTest::newRow("the file is not a database") << false << true << true;
        QTest::newRow("the store opened") << false << false << false;
        QTest::newRow("memory was asked for") << true << false << false;
    }
    void toldOnlyWhenTheFileCouldNotBeOpened()
    {
        QFETCH(bool, askedInMemory);
        QFETCH(bool, unreadableFile);
        QFETCH(bool, told);
        QTemporaryDir dir;
        const QString location = dir.filePath(QStringLiteral("store.sqlite"));
        const QByteArray junk(4096, 'x');
        if (unreadableFile) {
            QFile file(location);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(junk);
        }
        FakeNotifications notifications;
        auto container = makeModelContainer(askedInMemory, location);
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
        QCOMPARE(console, QStringList{StoreFailureNotice::consoleLine(location)});
        for (const QString &said : {notifications.shown.first().second, StoreFailureNotice::consoleLine(location)}) {
            QVERIFY2(said.contains(location), qPrintable(said));
            QVERIFY2(said.contains(QStringLiteral("hecks still work")), qPrintable(said));
            // SQLite's own words stay in the technical line.
            QVERIFY2(!said.contains(QStringLiteral("database")), qPrintable(said));
        }
        QFile file(location);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), junk);
    }
};

FEXLO_TEST(StoreFailureNoticeTest)
#include "StoreFailureNoticeTest.moc"
