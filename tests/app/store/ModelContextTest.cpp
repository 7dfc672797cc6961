/*
 * Exercises a store context through containers that each test makes for itself, so no test depends
 * on another. Where data must be shown to have reached the file, a first container fills it inside
 * an inner block, goes out of scope, and a second one is opened on the same path. The other tests
 * keep one container and follow its records through insert, change, remove and save. Comparing
 * shared pointers checks that a row is one object; comparing values() checks content across two
 * containers.
 */
#include "app/store/CheckEvent.h"
#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"
#include "app/store/ModelContainer.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The 123 milliseconds give the round trip a fraction of a second to lose. Nine o'clock UTC also
// leaves room around the time: adding 60 seconds stays on the same date, which the day counts
// further down rely on.
const QDateTime monday9(QDate(2026, 3, 2), QTime(9, 0, 0, 123), QTimeZone::utc());

// Only the wrong text differs between records made here, so tests tell them apart by it. The
// optional source app and remote ID are filled in; a test that needs them empty has to reset them.
std::shared_ptr<MistakeRecord> mistake(const QString &wrong)
{
    return std::make_shared<MistakeRecord>(QStringLiteral("I goed home"), QStringLiteral("I went home"),
                                           Mistake(wrong, QStringLiteral("went"), QStringLiteral("verb_tense"),
                                                   QStringLiteral("tr"), QStringLiteral("en")),
                                           QStringLiteral("Mail"), 42, true, monday9, Calendar(QTimeZone::utc()));
}

} // namespace

class ModelContextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Stores records with their optional fields filled and others with them empty, then reads them
    // through a second container. The originals are declared outside the inner block, so they are
    // still there to compare with after the first container is gone.
    void everyPropertySurvivesTheRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        auto fullMistake = mistake(QStringLiteral("goed"));
        // These differ from what a new record starts with, so a field skipped on the way out or
        // back would not match by luck. The counts 3 and 2 also differ from each other, which
        // would show two swapped columns.
        fullMistake->runID = QStringLiteral("run-1");
        fullMistake->retries = 3;
        fullMistake->retriesCorrect = 2;
        fullMistake->ease = 1.7;
        auto bareMistake = mistake(QStringLiteral("bare"));
        bareMistake->sourceApp.reset();
        bareMistake->remoteID.reset();
        // The ö takes the text outside ASCII, so a wrong encoding on either path would change it.
        auto chunk = std::make_shared<ChunkRecord>(Chunk(QStringLiteral("on the other hand"), QStringLiteral("öte yandan"),
                                                         QStringLiteral("not"), QStringLiteral("note")),
                                                   std::nullopt, monday9, Calendar(QTimeZone::utc()));
        auto fullEvent = std::make_shared<CheckEvent>(monday9, InputMode::mixed, QStringLiteral("Notes"));
        // One different letter per field, so a value that lands in its neighbour's column is
        // noticed.
        fullEvent->original = QStringLiteral("o");
        fullEvent->corrected = QStringLiteral("c");
        fullEvent->sourceBundleID = QStringLiteral("org.example.notes");
        fullEvent->wrong = QStringLiteral("w");
        fullEvent->fix = QStringLiteral("f");
        auto bareEvent = std::make_shared<CheckEvent>(monday9, InputMode::say, std::nullopt);
        // A new event comes with an id, so the empty case has to be made by hand. It also serves
        // to tell the two events apart after reading.
        bareEvent->id.reset();
        {
            // This container must be gone before the next one opens, or the reads below would not
            // prove that the values came from the file.
            auto container = makeModelContainer(false, path);
            ModelContext &context = container->mainContext();
            context.insert(fullMistake);
            context.insert(bareMistake);
            context.insert(chunk);
            context.insert(fullEvent);
            context.insert(bareEvent);
            QVERIFY(context.save());
        }
        auto container = makeModelContainer(false, path);
        ModelContext &context = container->mainContext();
        // Looks records up by content, so the test does not depend on the order fetchAll returns.
        // No match gives a null pointer, which the QVERIFY after the lookups catches before
        // anything is dereferenced.
        auto find = [](const auto &list, auto predicate) {
            auto it = std::find_if(list.begin(), list.end(), predicate);
            return it == list.end() ? nullptr : *it;
        };
        const auto mistakes = context.fetchAll<MistakeRecord>();
        QCOMPARE(mistakes.size(), 2);
        auto readFull = find(mistakes, [](const auto &r) { return r->wrong == QLatin1String("goed"); });
        auto readBare = find(mistakes, [](const auto &r) { return r->wrong == QLatin1String("bare"); });
        QVERIFY(readFull && readBare);
        // The second context builds its own objects, so pointers would differ here; values()
        // compares what they hold.
        QVERIFY(readFull->values() == fullMistake->values());
        QVERIFY(readBare->values() == bareMistake->values());
        const auto chunks = context.fetchAll<ChunkRecord>();
        QCOMPARE(chunks.size(), 1);
        QVERIFY(chunks.first()->values() == chunk->values());
        const auto events = context.fetchAll<CheckEvent>();
        QCOMPARE(events.size(), 2);
        auto readFullEvent = find(events, [](const auto &e) { return e->id.has_value(); });
        auto readBareEvent = find(events, [](const auto &e) { return !e->id.has_value(); });
        QVERIFY(readFullEvent && readBareEvent);
        QVERIFY(readFullEvent->values() == fullEvent->values());
        QVERIFY(readBareEvent->values() == bareEvent->values());
    }

    // The pointer that was inserted is the one each fetch returns, before the save and after it,
    // so an edit through one holder is seen by the others.
    void oneObjectPerRowAndUnsavedChangesShow()
    {
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        auto record = mistake(QStringLiteral("a"));
        context.insert(record);
        QCOMPARE(context.fetchAll<MistakeRecord>().first(), record); // pending insert is visible
        QVERIFY(context.save());
        QVERIFY(record->persistentID() != 0);
        // A plain field write with no call to the context: hasChanges() below must find the change
        // by itself, and the fetch must not overwrite it with the stored count.
        record->seenCount = 7; // unsaved
        const auto again = context.fetchAll<MistakeRecord>();
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.first(), record);
        QCOMPARE(again.first()->seenCount, 7);
        QVERIFY(context.hasChanges());
        QVERIFY(context.save());
        QVERIFY(!context.hasChanges());
    }

    // A save with nothing to write still returns true but sends no didSave. The count goes 0 after
    // the empty save, 1 after the insert is saved, and stays 1 after the repeat.
    void savesOnlyWhenSomethingChangedAndTellsReaders()
    {
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        // The spy has to be listening before the first save, otherwise a signal sent by that empty
        // save would go unseen.
        QSignalSpy saved(&context, &ModelContext::didSave);
        QVERIFY(context.save());
        QCOMPARE(saved.size(), 0);
        context.insert(mistake(QStringLiteral("a")));
        QVERIFY(context.save());
        QCOMPARE(saved.size(), 1);
        QVERIFY(context.save());
        QCOMPARE(saved.size(), 1);
    }

    void deletesReachTheDatabaseAtSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        {
            auto container = makeModelContainer(false, path);
            ModelContext &context = container->mainContext();
            auto kept = mistake(QStringLiteral("kept"));
            auto gone = mistake(QStringLiteral("gone"));
            auto neverSaved = mistake(QStringLiteral("never"));
            context.insert(kept);
            context.insert(gone);
            QVERIFY(context.save());
            // The two removals differ: gone already has a row, so its delete waits for the save,
            // while neverSaved was only pending and its insert and removal cancel out.
            context.remove(gone);
            context.insert(neverSaved);
            context.remove(neverSaved);
            // Both removals show in a fetch before the save: of three records only kept is left.
            QCOMPARE(context.fetchAll<MistakeRecord>().size(), 1);
            QVERIFY(context.save());
        }
        auto container = makeModelContainer(false, path);
        const auto left = container->mainContext().fetchAll<MistakeRecord>();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first()->wrong, QStringLiteral("kept"));
    }

    // A record deleted and later put back (taken out of the drill, then saved again) is
    // inserted anew, also when its old row number went to another record meanwhile; and
    // removing it again while it is out touches no other record.
    void aRecordPutBackAfterItsRowWasReused()
    {
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        auto kept = mistake(QStringLiteral("kept"));
        auto takenOut = mistake(QStringLiteral("taken out"));
        context.insert(kept);
        context.insert(takenOut);
        QVERIFY(context.save());
        context.remove(takenOut);
        QVERIFY(context.save());
        auto later = mistake(QStringLiteral("later")); // given the row just freed
        context.insert(later);
        QVERIFY(context.save());
        // takenOut has no row at this point. Having no changes afterwards shows that the call was
        // dropped and not aimed at the record that now has the old row number.
        context.remove(takenOut);
        QVERIFY(!context.hasChanges());
        context.insert(takenOut);
        QVERIFY(context.save());
        // The three are kept, later and takenOut, checked as objects: putting takenOut back must
        // not replace later.
        const auto held = context.fetchAll<MistakeRecord>();
        QCOMPARE(held.size(), 3);
        QVERIFY(held.contains(takenOut) && held.contains(later) && held.contains(kept));
        QVERIFY(context.isStored(takenOut));
        QVERIFY(context.isStored(later));
    }

    // A record removed and inserted again before a save (a delete that could not be
    // written, taken back) is the one at its row again: nothing is left to write and it
    // counts as stored, while a change it had beside the delete still waits for the save.
    void aRemovalTakenBackBeforeTheSave()
    {
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        auto record = mistake(QStringLiteral("a"));
        context.insert(record);
        QVERIFY(context.save());
        // With no save in between, the insert takes the pending delete back instead of adding a
        // second row.
        context.remove(record);
        context.insert(record);
        QVERIFY(!context.hasChanges());
        QVERIFY(context.isStored(record));
        QCOMPARE(context.fetchAll<MistakeRecord>(), QList<std::shared_ptr<MistakeRecord>>{record});

        // Now the record carries an edit as well. Taking the delete back must not lose it, so
        // isStored() stays false until the save has written the 9.
        record->seenCount = 9;
        context.remove(record);
        context.insert(record);
        QVERIFY(!context.isStored(record));
        QVERIFY(context.save());
        QVERIFY(context.isStored(record));
        QCOMPARE(context.fetchAll<MistakeRecord>(), QList<std::shared_ptr<MistakeRecord>>{record});
    }

    // The second context calls removeAll before it has fetched anything, so the delete cannot
    // depend on the records it holds.
    void removeAllTakesRowsNeverLoaded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        {
            auto container = makeModelContainer(false, path);
            for (int i = 0; i < 5; ++i)
                container->mainContext().insert(mistake(QString::number(i)));
            QVERIFY(container->mainContext().save());
        }
        auto container = makeModelContainer(false, path);
        ModelContext &context = container->mainContext();
        context.removeAll<MistakeRecord>();
        // The removal shows at once, before any save.
        QCOMPARE(context.fetchAll<MistakeRecord>().size(), 0);
        auto fresh = mistake(QStringLiteral("after"));
        context.insert(fresh); // made after the delete: survives it
        QVERIFY(context.save());
        // Five old rows and one new insert leave just the new one, and as the same object.
        const auto left = context.fetchAll<MistakeRecord>();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first(), fresh);
    }
    // The recent checks from a context in each state it can be in: nothing loaded,
    // the table loaded whole, a recent and an old row deleted, an unsaved insert, all
    // removed. The same rows come out either way and a row is one object.
    void recentEventsInEveryState_data()
    {
        // The days column holds offsets from monday9 in ascending order, as the test sorts what it
        // finds. Stored events lie at -30, -3, -1 and 0 and the window starts at -2, which leaves
        // -1 and 0. The deleted state loses -1 from the window; the removed -30 was outside it.
        // The unsaved insert adds a second 0.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<bool>("any");
        QTest::newRow("nothing loaded") << "fresh" << QList<int>{-1, 0} << true;
        QTest::newRow("table loaded") << "loaded" << QList<int>{-1, 0} << true;
        QTest::newRow("deleted rows") << "deleted" << QList<int>{0} << true;
        QTest::newRow("unsaved insert") << "inserted" << QList<int>{-1, 0, 0} << true;
        QTest::newRow("all removed") << "removed" << QList<int>{} << false;
    }
    void recentEventsInEveryState()
    {
        QFETCH(QString, state);
        QFETCH(QList<int>, days);
        QFETCH(bool, any);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        {
            auto container = makeModelContainer(false, path);
            for (int day : {-30, -3, -1, 0})
                container->mainContext().insert(std::make_shared<CheckEvent>(monday9.addDays(day), InputMode::check, std::nullopt));
            QVERIFY(container->mainContext().save());
        }
        auto container = makeModelContainer(false, path);
        ModelContext &context = container->mainContext();
        // Falls between the events at -3 and -1, so the expected result does not hang on an event
        // exactly at the start.
        const QDateTime from = monday9.addDays(-2);
        if (state == u"loaded")
            QCOMPARE(context.fetchAll<CheckEvent>().size(), 4);
        if (state == u"deleted") {
            // Here the start is inclusive: the event at day -1 lies exactly on it and must be
            // returned to be removed. The date check spares the event at day 0.
            for (const auto &event : context.fetchEventsSince(monday9.addDays(-1)))
                if (event->date < monday9)
                    context.remove(event);
            // Reaches back past the oldest event. Of the rows returned only the one at -30 is
            // older than -20 days, so -3 stays, outside the window.
            for (const auto &event : context.fetchEventsSince(monday9.addDays(-40)))
                if (event->date < monday9.addDays(-20))
                    context.remove(event);
        }
        if (state == u"inserted")
            context.insert(std::make_shared<CheckEvent>(monday9.addSecs(60), InputMode::say, std::nullopt));
        if (state == u"removed")
            context.removeAll<CheckEvent>();

        const auto recent = context.fetchEventsSince(from);
        // Offsets are whole dates, so the event 60 seconds after monday9 counts as 0. Sorting
        // keeps the check free of the order in which rows come back.
        QList<int> got;
        for (const auto &event : recent)
            got.append(int(monday9.daysTo(event->date)));
        std::sort(got.begin(), got.end());
        QCOMPARE(got, days);
        // No save has happened since the state was set up, so pending removals must count here:
        // after removeAll the answer is already false.
        QCOMPARE(context.hasEvents(), any);
        // Read again (now partly or wholly loaded): the same objects.
        const auto again = context.fetchEventsSince(from);
        QCOMPARE(again.size(), recent.size());
        for (const auto &event : again)
            QVERIFY(recent.contains(event));
        // Loads the whole table over the rows already held; these must come back as the same
        // objects, not as second copies.
        const auto all = context.fetchAll<CheckEvent>();
        for (const auto &event : recent)
            QVERIFY(all.contains(event));
    }
};

FEXLO_TEST(ModelContextTest)
#include "ModelContextTest.moc"
