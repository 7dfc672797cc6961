/*
 * Checks what records hold straight after construction, without any store, and how a mistake's
 * review card and explanation behave. Times are written as Istanbul wall-clock times and turned
 * into UTC, while the records get the Istanbul calendar, so a due time worked out on UTC days
 * would not match.
 */
#include "app/store/CheckEvent.h"
#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

namespace {

// Istanbul is three hours ahead of UTC in March 2026, so its midnight is not a UTC midnight and
// the two kinds of day can be told apart.
const Calendar istanbul(QTimeZone("Europe/Istanbul"));

// A wall-clock time in March 2026, returned in UTC: local(3, 0, 0) is 21:00 UTC on 2 March.
QDateTime local(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), istanbul.timeZone()).toUTC();
}

Mistake sampleMistake(const QString &tr = QStringLiteral("Türkçe"), const QString &en = QStringLiteral("English"))
{
    return Mistake(QStringLiteral("I goed"), QStringLiteral("I went"), QStringLiteral("verb_tense"), tr, en);
}

} // namespace

class RecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The due time is the start of the next local day, however near that is: 23:59 on the 2nd
    // gives one minute, while exactly midnight gives a full day and is not due at once.
    void newMistakeStartsFresh_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("due");
        QTest::newRow("one minute before midnight") << local(2, 23, 59) << local(3, 0, 0);
        QTest::newRow("exactly midnight") << local(2, 0, 0) << local(3, 0, 0);
        QTest::newRow("morning") << local(2, 9, 30) << local(3, 0, 0);
    }

    void newMistakeStartsFresh()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, due);
        const MistakeRecord record(QStringLiteral("I goed home"), QStringLiteral("I went home"), sampleMistake(),
                                   QStringLiteral("Mail"), 7, true, now, istanbul);
        QCOMPARE(record.seenCount, 1);
        QCOMPARE(record.createdAt, now);
        QCOMPARE(record.lastSeenAt, now);
        QCOMPARE(record.retries, 0);
        QCOMPARE(record.retriesCorrect, 0);
        QVERIFY(!record.runID);
        QCOMPARE(record.remoteID, std::optional<qint64>(7));
        QVERIFY(record.needsSync);
        QCOMPARE(record.wrong, QStringLiteral("I goed"));
        QCOMPARE(record.category, QStringLiteral("verb_tense"));
        QCOMPARE(record.card(), ReviewCard(2.5, 0, 0, 0, due));
    }

    // Chunks follow the same due rule as mistakes: made at 23:59, due one minute later.
    void newChunkStartsFresh()
    {
        const ChunkRecord record(Chunk(QStringLiteral("by the way"), QStringLiteral("bu arada"), QStringLiteral("n"),
                                       QStringLiteral("note")),
                                 std::nullopt, local(2, 23, 59), istanbul);
        QCOMPARE(record.seenCount, 1);
        QCOMPARE(record.createdAt, local(2, 23, 59));
        QCOMPARE(record.english, QStringLiteral("by the way"));
        QCOMPARE(record.turkish, QStringLiteral("bu arada"));
        QCOMPARE(record.retries + record.retriesCorrect, 0);
        QCOMPARE(record.card(), ReviewCard(2.5, 0, 0, 0, local(3, 0, 0)));
    }

    void checkEventStartsEmpty()
    {
        const CheckEvent first(local(2, 9, 0), InputMode::say, QStringLiteral("Mail"));
        const CheckEvent second(local(2, 9, 0), InputMode::mixed, std::nullopt);
        QCOMPARE(first.modeRaw, QStringLiteral("say"));
        QCOMPARE(second.modeRaw, QStringLiteral("mixed"));
        QVERIFY(!first.original && !first.corrected && !first.sourceBundleID && !first.wrong && !first.fix);
        // Both ids are checked for presence before they are dereferenced. The events share the
        // same time, yet their ids must differ.
        QVERIFY(first.id && second.id && *first.id != *second.id);
    }

    void cardWritesBackUnchanged()
    {
        MistakeRecord record(QStringLiteral("o"), QStringLiteral("c"), sampleMistake(), std::nullopt, std::nullopt,
                             false, local(2, 9, 0), istanbul);
        // Values unlike those of a new card, so that a field lost or reset by the write-back below
        // would show.
        record.setCard(ReviewCard(1.9, 4, 2, 1, local(9, 0, 0)));
        const auto before = record.values();
        const MistakeRecord copy = record;
        record.setCard(record.card());
        QVERIFY(record.values() == copy.values());
        Q_UNUSED(before);
        // A copy keeps the id, while a record built anew from the same arguments gets its own, as
        // the next check shows.
        QVERIFY(MistakeRecord(record).id == record.id);
        QVERIFY(MistakeRecord(QStringLiteral("o"), QStringLiteral("c"), sampleMistake(), std::nullopt, std::nullopt,
                              false, local(2, 9, 0), istanbul).id != record.id);
    }

    // The requested language's text wins, the other one fills in when it is missing, and with
    // neither the result is empty.
    void explanationFallsBack_data()
    {
        QTest::addColumn<QString>("tr");
        QTest::addColumn<QString>("en");
        QTest::addColumn<bool>("native");
        QTest::addColumn<QString>("expected");
        QTest::newRow("native") << "TR" << "EN" << true << "TR";
        QTest::newRow("english") << "TR" << "EN" << false << "EN";
        QTest::newRow("native missing") << "" << "EN" << true << "EN";
        QTest::newRow("english missing") << "TR" << "" << false << "TR";
        QTest::newRow("both missing") << "" << "" << true << "";
    }

    void explanationFallsBack()
    {
        QFETCH(QString, tr);
        QFETCH(QString, en);
        QFETCH(bool, native);
        QFETCH(QString, expected);
        const MistakeRecord record(QStringLiteral("o"), QStringLiteral("c"), sampleMistake(tr, en), std::nullopt,
                                   std::nullopt, false, local(2, 9, 0), istanbul);
        // The table's bool picks the language: in the "native missing" row, native is asked for
        // and the English text comes back.
        QCOMPARE(record.explanation(native ? ExplainLanguage::native : ExplainLanguage::en), expected);
    }
};

FEXLO_TEST(RecordsTest)
#include "RecordsTest.moc"
