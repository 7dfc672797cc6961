/*
 * Checks how SettingsFileNotice reports trouble with the settings file, both for a problem handed
 * to it as a FileProblem and for a SettingsWriter whose writes fail. Each test passes in a
 * FakeNotifications and holds a LogCapture, then compares what both collected with the expected
 * texts. The first test builds its problem from table rows; the second writes a real ini file in a
 * scratch directory and uses FileWriteBlock to make the writes fail and work again.
 */
#include "app/platform/fake/FakeNotifications.h"
#include "app/services/SettingsWriter.h"
#include "app/shell/SettingsFileNotice.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FileWriteBlock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QSettings>
#include <QTest>

// A settings file that could not be used as it was is told on the console and as a
// notification, naming the file (or the copy kept of it) and what became of the settings;
// a file that stops taking writes is told the first time only, however often writes fail.
class SettingsFileNoticeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aProblemIsToldWithItsFile_data()
    {
        // Empty means no copy was kept; the test also picks the problem's reason by this.
        QTest::addColumn<QString>("keptAs");
        QTest::addColumn<bool>("notUtf8");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("named"); // in the body
        QTest::newRow("not the user's file") << QString() << false << QStringLiteral("Settings are not being saved")
                                             << QStringLiteral("/c/f.ini belongs to another user");
        QTest::newRow("can't be read") << QStringLiteral("/c/f.ini.unreadable") << false
                                       << QStringLiteral("Settings could not be read")
                                       << QStringLiteral("/c/f.ini.unreadable");
        // Differs from the row above only in the flag: the reason is again "can't be read", so
        // "not UTF-8" in the body has to come from notUtf8.
        QTest::newRow("bytes that are not UTF-8") << QStringLiteral("/c/f.ini.unreadable") << true
                                                  << QStringLiteral("Settings could not be read")
                                                  << QStringLiteral("not UTF-8");
    }
    void aProblemIsToldWithItsFile()
    {
        QFETCH(QString, keptAs);
        QFETCH(bool, notUtf8);
        QFETCH(QString, title);
        QFETCH(QString, named);
        const QString reason = keptAs.isEmpty() ? QStringLiteral("/c/f.ini belongs to another user")
                                                : QStringLiteral("/c/f.ini can't be read");
        const SettingsValues::FileProblem problem{QStringLiteral("/c/f.ini"), keptAs, reason, notUtf8};
        FakeNotifications notifications;
        LogCapture log;
        QVERIFY(AsyncTest::run(SettingsFileNotice::tell(problem, &notifications)));
        QCOMPARE(notifications.shown.size(), 1);
        QCOMPARE(notifications.shown.first().first, title);
        const QString body = notifications.shown.first().second;
        QVERIFY2(body.contains(named), qPrintable(body));
        // Every string contains the empty string, so without a kept copy this check would prove
        // nothing.
        if (!keptAs.isEmpty())
            QVERIFY2(body.contains(keptAs), qPrintable(body));
        // Compares the whole list, so a second console line fails the test as surely as a missing
        // one.
        QCOMPARE(log.texts(), QStringList{SettingsFileNotice::consoleLine(problem)});
    }

    void writeFailureIsToldOnce_data()
    {
        QTest::addColumn<bool>("failingAlready"); // when the notice begins to listen
        QTest::newRow("fails later") << false;
        QTest::newRow("failed at start-up") << true;
    }
    void writeFailureIsToldOnce()
    {
        QFETCH(bool, failingAlready);
        TempSettings scratch;
        const QString path = scratch.path() + QStringLiteral("/settings.ini");
        auto settings = std::make_shared<QSettings>(path, QSettings::IniFormat);
        SettingsWriter writer(settings);
        // Far longer than the test runs, so the write() calls below set the pace, not a timed
        // retry.
        writer.setRetryInterval(std::chrono::hours(1));
        settings->setValue(QStringLiteral("userID"), QStringLiteral("u-1"));
        // One write has to succeed first, so that the later failures are those of a file that used
        // to take writes.
        QVERIFY(writer.write());
        FileWriteBlock block(path);
        if (failingAlready) {
            QVERIFY(block.block());
            settings->setValue(QStringLiteral("level"), QStringLiteral("A1"));
            QVERIFY(!writer.write());
        }
        FakeNotifications notifications;
        QObject receiver;
        LogCapture log;
        SettingsFileNotice::tellWhenWritesFail(&receiver, writer, path, &notifications);
        // In the "failed at start-up" row the file is blocked already, so block() has to return
        // true a second time too.
        QVERIFY(block.block());
        for (const QString &level : {QStringLiteral("A2"), QStringLiteral("B1"), QStringLiteral("C1")}) {
            settings->setValue(QStringLiteral("level"), level);
            QVERIFY(!writer.write());
        }
        // Writing worked for a while, then failed again: still told once in the run.
        QVERIFY(block.unblock());
        QVERIFY(writer.write());
        QVERIFY(block.block());
        // The write before saved "C1"; a new value gives the next one something to save.
        settings->setValue(QStringLiteral("level"), QStringLiteral("B2"));
        QVERIFY(!writer.write());
        QVERIFY(AsyncTest::waitUntil([] { return true; }));

        // Four writes failed while the notice listened (A2, B1, C1 and B2), yet one notification
        // is expected.
        QCOMPARE(notifications.shown.size(), 1);
        QCOMPARE(notifications.shown.first().first, SettingsFileNotice::writeTitle());
        QCOMPARE(notifications.shown.first().second, SettingsFileNotice::writeBody(path));
        QCOMPARE(log.texts(), QStringList{SettingsFileNotice::writeConsoleLine(path)});
        // The comparison above takes its expected text from writeBody() itself, so only this line
        // shows that the path is in it.
        QVERIFY(SettingsFileNotice::writeBody(path).contains(path));
    }
};

FEXLO_TEST(SettingsFileNoticeTest)
#include "SettingsFileNoticeTest.moc"
