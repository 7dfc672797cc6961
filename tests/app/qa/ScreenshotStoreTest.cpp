/*
 * Fills a new container with the sample history before each test and compares the stored rows with
 * the counts, dates and texts that the screenshots rely on. Seeding gets a fixed time and a UTC
 * calendar, so every expected date can be worked out from the same two values. The tests only
 * read, and each one finds its rows by fetching a whole record type and filtering it.
 */
#include "app/qa/ScreenshotStore.h"
#include "app/store/CheckEvent.h"
#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"
#include "app/store/ModelContainer.h"
#include "app/store/ModelContext.h"
#include "tests/support/TestRegistry.h"

#include <QTimeZone>

namespace {

// A fixed time in UTC has no daylight saving shifts, so steps of 24 hours and steps of one
// calendar day land on the same hour.
const QDateTime now(QDate(2026, 3, 2), QTime(15, 30), QTimeZone::utc());
const Calendar utc(QTimeZone::utc());

} // namespace

// The sample history of screenshot mode.
class ScreenshotStoreTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelContainer> container;
    ModelContext &context() { return container->mainContext(); }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so no test sees rows left
    // by another.
    void init()
    {
        container = makeModelContainer(true);
        ScreenshotStore::seed(context(), now, utc);
    }
    void cleanup() { container.reset(); }

    void holdsTheSampleCounts()
    {
        QCOMPARE(context().fetchAll<MistakeRecord>().size(), 10);
        QCOMPARE(context().fetchAll<ChunkRecord>().size(), 4);
        const auto events = context().fetchAll<CheckEvent>();
        // The total is made up of 69 daily events without text and the 4 recent ones with text.
        // The checks add up the same way: 39 daily and 3 recent, the fourth recent one being a
        // say.
        QCOMPARE(events.size(), 73);
        QCOMPARE(std::count_if(events.cbegin(), events.cend(), [](const auto &e) { return e->modeRaw == "check"; }),
                 39 + 3);
        QVERIFY(!context().hasChanges());
    }

    void mistakesAreDueTodayWithTheirCards()
    {
        for (const auto &record : context().fetchAll<MistakeRecord>()) {
            QCOMPARE(record->due, utc.startOfDay(now));
            QCOMPARE(record->needsSync, false);
            QCOMPARE(record->retries, 1);
            const qint64 daysAgo = utc.daysBetween(record->createdAt, now);
            // Parity decides whether the one retry was right: a mistake made 2 days ago has 0
            // correct retries, one made 3 days ago has 1.
            QCOMPARE(record->retriesCorrect, daysAgo % 2);
            QCOMPARE(record->explanationTR, QStringLiteral("Kısa Türkçe açıklama."));
            QCOMPARE(record->explanationEN, ScreenshotStore::sampleExplanation(record->category));
            // Word choice mistakes stand for well learned cards, with 4 repetitions and a 30 day
            // interval. The others are new cards with zeros, yet all are due today.
            const bool wordChoice = record->category == QLatin1String("word-choice");
            QCOMPARE(record->reps, wordChoice ? 4 : 0);
            QCOMPARE(record->intervalDays, wordChoice ? 30 : 0);
            if (record->wrong == QLatin1String("you have time"))
                QCOMPARE(record->sourceApp, QStringLiteral("LinkedIn"));
            if (record->wrong == QLatin1String("want learn")) {
                QCOMPARE(record->seenCount, 4);
                QCOMPARE(record->createdAt, now.addDays(-2));
            }
        }
    }

    void chunksAreDueTomorrow()
    {
        for (const auto &record : context().fetchAll<ChunkRecord>()) {
            // Counted from the start of the day, not from the time of seeding: 2 March 15:30 gives
            // 3 March 00:00.
            QCOMPARE(record->due, utc.addingDays(utc.startOfDay(now), 1));
            QCOMPARE(record->createdAt, now.addSecs(-72 * 3600));
            QCOMPARE(record->noteEN, QStringLiteral("Use it to end a chat."));
            QCOMPARE(record->sourceApp, QStringLiteral("WhatsApp"));
        }
    }

    void dailyEvents_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("checks");
        QTest::newRow("today") << 0 << 4 << 3;
        QTest::newRow("1 day back") << 1 << 5 << 3;
        QTest::newRow("2 days back") << 2 << 6 << 4;
        QTest::newRow("13 days back") << 13 << 5 << 2;
    }
    void dailyEvents()
    {
        QFETCH(int, day);
        QFETCH(int, events);
        QFETCH(int, checks);
        // The daily events have no text; each day's lie from one hour before the day's
        // hour of now onwards.
        const QDateTime first = now.addSecs(qint64(-1 - 24 * day) * 3600);
        int seen = 0;
        int seenChecks = 0;
        for (const auto &event : context().fetchAll<CheckEvent>()) {
            // Events with a text are the recent checks, which can fall into the same hours and
            // would spoil the daily count. The window's end is exclusive.
            if (event->original || event->date < first || event->date >= first.addSecs(qint64(events) * 3600))
                continue;
            ++seen;
            seenChecks += int(event->modeRaw == QLatin1String("check"));
            QCOMPARE(event->sourceApp, QStringLiteral("Slack"));
        }
        QCOMPARE(seen, events);
        QCOMPARE(seenChecks, checks);
    }

    void recentChecksCarryTheirTexts()
    {
        QStringList says;
        int recent = 0;
        for (const auto &event : context().fetchAll<CheckEvent>()) {
            if (!event->original)
                continue;
            ++recent;
            QVERIFY(event->corrected && event->sourceBundleID);
            if (event->modeRaw == QLatin1String("say"))
                says.append(*event->sourceApp);
        }
        QCOMPARE(recent, 4);
        // Comparing the whole list checks both that there is a single say event and that it came
        // from WhatsApp.
        QCOMPARE(says, QStringList{QStringLiteral("WhatsApp")});
    }
};

FEXLO_TEST(ScreenshotStoreTest)
#include "ScreenshotStoreTest.moc"
