#include "app/store/DrillMembership.h"
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "tests/app/store/FileSizeLimit.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const Calendar utc(QTimeZone::utc());
const QDateTime nine(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());

// A check whose texts are far larger than the file may grow, so its save needs room.
RecordedCheck recordLargeCheck(ModelContext &context, int n)
{
    const QString text = QStringLiteral("check %1 ").arg(n) + QString(128 * 1024, QLatin1Char('x'));
    const CorrectionResult result(CorrectionResult::Status::ok, InputMode::check, text,
                                  Mistake(QStringLiteral("I goed"), QStringLiteral("I went"),
                                          QStringLiteral("verb_tense"), QStringLiteral("tr"), QStringLiteral("en")),
                                  std::nullopt, {}, std::nullopt);
    return recordCheck(text, result, QStringLiteral("Mail"), std::nullopt, false, std::nullopt, std::nullopt, true,
                       nine.addSecs(n), context, utc);
}

} // namespace

// The store's file stops taking writes while the program runs (the disk is full): the
// checks recorded meanwhile stay in memory, are never taken for stored, and reach the
// file when writing works again, at the next save or at the retry that follows a failed
// one; the failure is signalled once and cleared when writes work.
class StoreWriteFailureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checksWaitForRoomAndAreWrittenThen_data()
    {
        QTest::addColumn<QString>("writtenBy"); // "next check", "retry" or "closing"
        QTest::newRow("the next check's save") << QStringLiteral("next check");
        QTest::newRow("the retry after the failed save") << QStringLiteral("retry");
        QTest::newRow("the store's closing") << QStringLiteral("closing");
    }
    void checksWaitForRoomAndAreWrittenThen()
    {
        QFETCH(QString, writtenBy);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        {
            auto container = makeModelContainer(false, path);
            QVERIFY(!container->isInMemory());
            ModelContext &context = container->mainContext();
            context.setRetryInterval(std::chrono::milliseconds(writtenBy == QLatin1String("retry") ? 1 : 3600 * 1000));
            QSignalSpy failed(&context, &ModelContext::failed);
            QSignalSpy recovered(&context, &ModelContext::recovered);

            RecordedCheck first;
            RecordedCheck second;
            {
                FileSizeLimit full(64 * 1024);
                QVERIFY(full.isSet());
                first = recordLargeCheck(context, 1);
                QVERIFY(context.failure().has_value());
                QVERIFY(context.isWritePending());
                QVERIFY(!context.isStored(first.mistake));
                QCOMPARE(context.fetchAll<CheckEvent>().size(), 1); // kept in memory
                if (writtenBy == QLatin1String("next check")) {
                    second = recordLargeCheck(context, 2); // still no room
                    QVERIFY(!context.isStored(second.mistake));
                    QVERIFY(second.mistake == first.mistake);
                    QCOMPARE(second.mistake->seenCount, qint64(2));
                }
                QCOMPARE(failed.size(), 1);
            }
            // Room again.
            if (writtenBy == QLatin1String("next check")) {
                (void)recordLargeCheck(context, 3);
            } else if (writtenBy == QLatin1String("retry")) {
                QVERIFY(AsyncTest::waitUntil([&] { return !context.hasChanges(); }, std::chrono::seconds(10)));
            }
            if (writtenBy != QLatin1String("closing")) {
                QVERIFY(!context.hasChanges());
                QVERIFY(context.isStored(first.mistake));
                QVERIFY(!context.failure());
                QVERIFY(!context.isWritePending());
                QCOMPARE(recovered.size(), 1);
            }
            QCOMPARE(failed.size(), 1);
        }
        const qint64 checks = writtenBy == QLatin1String("next check") ? 3 : 1;
        auto reopened = makeModelContainer(false, path);
        ModelContext &context = reopened->mainContext();
        QCOMPARE(context.fetchAll<CheckEvent>().size(), checks);
        const auto mistakes = allMistakes(context);
        QCOMPARE(mistakes.size(), 1);
        QCOMPARE(mistakes.first()->seenCount, checks);
    }

    // Started without room for a new store: the checks are kept in memory and never taken
    // for stored, and no empty file is left to pass for a store. Once writing works the
    // store is made and what was kept is written into it, at the next check, at the
    // retry or at the closing; from then on the store is the file's.
    void aStoreStartedWithoutRoomIsMadeOnceThereIsRoom_data()
    {
        QTest::addColumn<QString>("writtenBy"); // "next check", "retry" or "closing"
        QTest::addColumn<bool>("emptyFileBefore"); // an empty file at the path, from an earlier run
        QTest::newRow("the next check's save") << QStringLiteral("next check") << false;
        QTest::newRow("the retry") << QStringLiteral("retry") << false;
        QTest::newRow("the store's closing") << QStringLiteral("closing") << false;
        QTest::newRow("an empty file there, the next check's save") << QStringLiteral("next check") << true;
    }
    void aStoreStartedWithoutRoomIsMadeOnceThereIsRoom()
    {
        QFETCH(QString, writtenBy);
        QFETCH(bool, emptyFileBefore);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data/store.sqlite"));
        if (emptyFileBefore) {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        {
            std::unique_ptr<ModelContainer> container;
            RecordedCheck first;
            FileSizeLimit full(0);
            QVERIFY(full.isSet());
            container = makeModelContainer(false, path);
            QVERIFY(container->isInMemory());
            QVERIFY(container->waitsForFile());
            QCOMPARE(QFileInfo::exists(path), emptyFileBefore);
            QCOMPARE(QFileInfo(path).size(), 0);
            QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
            ModelContext &context = container->mainContext();
            context.setRetryInterval(std::chrono::milliseconds(writtenBy == QLatin1String("retry") ? 1 : 3600 * 1000));
            QSignalSpy recovered(&context, &ModelContext::recovered);
            for (int n = 1; n <= 2; ++n) {
                const RecordedCheck recorded = recordLargeCheck(context, n);
                first = n == 1 ? recorded : first;
                QVERIFY(!context.isStored(recorded.mistake));
                QVERIFY(!drillStatus(CorrectionResult(CorrectionResult::Status::ok, InputMode::check, QString(),
                                                      Mistake(recorded.mistake->wrong, recorded.mistake->fix,
                                                              QString(), QString(), QString()),
                                                      std::nullopt, {}, std::nullopt),
                                     context)
                             .stored);
                QVERIFY(container->isInMemory());
                QVERIFY(context.failure().has_value());
            }
            QCOMPARE(QFileInfo(path).size(), 0);
            // Room again.
            full.lift();
            if (writtenBy == QLatin1String("next check")) {
                (void)recordLargeCheck(context, 3);
            } else if (writtenBy == QLatin1String("retry")) {
                QVERIFY(AsyncTest::waitUntil([&] { return !container->isInMemory() && !context.hasChanges(); }));
            }
            if (writtenBy != QLatin1String("closing")) {
                QVERIFY(!container->isInMemory());
                QVERIFY(!container->waitsForFile());
                QVERIFY(!context.hasChanges());
                QVERIFY(context.isStored(first.mistake));
                QVERIFY(!context.failure());
                QCOMPARE(recovered.size(), 1);
                // Later changes go to the file too.
                first.mistake->retries = 5;
                QVERIFY(context.save());
            }
        }
        const qint64 checks = writtenBy == QLatin1String("next check") ? 3 : 2;
        auto reopened = makeModelContainer(false, path);
        QVERIFY(!reopened->isInMemory());
        ModelContext &context = reopened->mainContext();
        QCOMPARE(context.fetchAll<CheckEvent>().size(), checks);
        const auto mistakes = allMistakes(context);
        QCOMPARE(mistakes.size(), 1);
        QCOMPARE(mistakes.first()->seenCount, checks);
        QCOMPARE(mistakes.first()->retries, qint64(writtenBy == QLatin1String("closing") ? 0 : 5));
    }

    // A failure after writes had worked again is a new one: it is signalled again.
    void aLaterFailureIsSignalledAgain()
    {
        QTemporaryDir dir;
        auto container = makeModelContainer(false, dir.filePath(QStringLiteral("store.sqlite")));
        ModelContext &context = container->mainContext();
        context.setRetryInterval(std::chrono::hours(1));
        QSignalSpy failed(&context, &ModelContext::failed);
        for (int n = 1; n <= 2; ++n) {
            {
                FileSizeLimit full(64 * 1024);
                (void)recordLargeCheck(context, 2 * n);
            }
            QCOMPARE(failed.size(), n);
            (void)recordLargeCheck(context, 2 * n + 1);
            QVERIFY(!context.failure());
        }
    }
};

FEXLO_TEST(StoreWriteFailureTest)
#include "StoreWriteFailureTest.moc"
