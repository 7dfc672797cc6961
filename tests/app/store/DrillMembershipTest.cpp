/*
 * Checks how an answer is saved to the drill, taken out again, put back and marked as known. The
 * tests build answers with fixed content, record or toggle them in a store, and then ask the store
 * through storedRecord, isInDrill and drillStatus. A StoredDrillRecord called takenOut is passed
 * to successive toggles of a test, so that what one toggle removed can be put back by the next.
 * The ids of deleted synced mistakes live in Preferences, apart from the store, so both sides are
 * checked after a change. In-memory stores serve except where a full disk and a restart are played
 * through, which needs a real file.
 */
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/store/DrillMembership.h"
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "tests/app/store/FileSizeLimit.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

// Makes CorrectionResult usable as a column type of the data tables. The macro has to stand
// outside any namespace, hence its place before the anonymous one.
Q_DECLARE_METATYPE(CorrectionResult)

namespace {

// A fixed UTC calendar, so that the day a time falls on does not depend on the time zone of the
// machine that runs the tests.
const Calendar utc(QTimeZone::utc());
// The first sighting uses day1 and later changes use day2, the next calendar day, so a value taken
// from the wrong moment shows in a comparison.
const QDateTime day1(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
const QDateTime day2(QDate(2026, 3, 3), QTime(15, 30), QTimeZone::utc());

// Builds a successful check answer from the parts that matter for matching: a {wrong, fix} pair
// and the chunk's English text. Both may be left out, so answer({}) has neither. The category is
// fixed to "verb_tense", which lets a later test tell a restored record from one built anew out of
// an answer with another category.
CorrectionResult answer(std::optional<std::pair<QString, QString>> mistake, std::optional<QString> chunk = {})
{
    std::optional<Mistake> m;
    if (mistake)
        m = Mistake(mistake->first, mistake->second, QStringLiteral("verb_tense"), QStringLiteral("tr"),
                    QStringLiteral("en"));
    std::optional<Chunk> c;
    if (chunk)
        c = Chunk(*chunk, QStringLiteral("anlam"), QStringLiteral("not"), QStringLiteral("note"));
    return CorrectionResult(CorrectionResult::Status::ok, InputMode::check, QStringLiteral("I went home."), m, c, {},
                            std::nullopt);
}

const auto goedWent = std::pair{QStringLiteral("I goed"), QStringLiteral("I went")};

// Wraps a result as the answer on show, with "Mail" as its source. The text has two spaces before
// it and one after it, so a stored original that was trimmed would not compare equal.
DrillAnswer shown(const std::optional<CorrectionResult> &result)
{
    return {result, QStringLiteral("  I goed home. "), QStringLiteral("Mail"), true};
}

// Preferences over a settings file, read afresh from the disk at each call.
std::unique_ptr<Preferences> prefsAt(const QString &file)
{
    return std::make_unique<Preferences>(std::make_shared<QSettings>(file, QSettings::IniFormat),
                                         [] { return QStringList(); });
}

} // namespace

// Save to drill, take out and mark as known, against a scratch store.
class DrillMembershipTest : public QObject
{
    Q_OBJECT

    TempSettings m_scratch;

private Q_SLOTS:
    void storedRecordMatchesIgnoringCase_data()
    {
        // The "stored" answer is recorded first, and "shown" is then looked up against it.
        QTest::addColumn<CorrectionResult>("stored");
        QTest::addColumn<CorrectionResult>("shown");
        QTest::addColumn<QString>("found"); // "mistake", "chunk" or ""
        QTest::newRow("mistake, other letter case")
            << answer(goedWent) << answer({{"i GOED", "I WENT"}}) << "mistake";
        QTest::newRow("mistake, other fix") << answer(goedWent) << answer({{"I goed", "I go"}}) << "";
        QTest::newRow("chunk by its English") << answer({}, QStringLiteral("by the way"))
                                              << answer({}, QStringLiteral("By The Way")) << "chunk";
        // An answer with a mistake is looked up by that mistake alone. Although "by the way" is
        // stored as a chunk, the lookup does not fall back to it.
        QTest::newRow("a mistake hides the stored chunk")
            << answer({}, QStringLiteral("by the way")) << answer(goedWent, QStringLiteral("by the way")) << "";
        QTest::newRow("neither") << answer(goedWent) << answer({}) << "";
    }
    void storedRecordMatchesIgnoringCase()
    {
        QFETCH(CorrectionResult, stored);
        QFETCH(CorrectionResult, shown);
        QFETCH(QString, found);
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        recordCheck(QStringLiteral("x"), stored, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, true,
                    day1, context, utc);
        // The lookup goes by the result's mistake or chunk; the checked text "x" plays no part in
        // it.
        const StoredDrillRecord record = storedRecord(shown, context);
        // Each pointer is compared in both directions, so a row fails when the expected kind is
        // missing and also when the other kind turns up.
        QCOMPARE(record.mistake != nullptr, found == QLatin1String("mistake"));
        QCOMPARE(record.chunk != nullptr, found == QLatin1String("chunk"));
        QCOMPARE(isInDrill(shown, context), !found.isEmpty());
        // Without a result there is nothing to look up, and the record comes back empty.
        QVERIFY(storedRecord(std::nullopt, context).isEmpty());
    }

    void toggleSavesThenTakesOut()
    {
        Preferences prefs(SettingsValues::openDomain(QStringLiteral("test")));
        StoredDrillRecord takenOut;
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        const CorrectionResult result = answer(goedWent);

        // One call does both jobs: it saves when the answer's record is not in the store and takes
        // the record out when it is. This first call finds an empty store and so saves.
        toggleSavedToDrill(shown(result), takenOut, prefs, context, day1, utc);
        QCOMPARE(allMistakes(context).size(), 1);
        const auto saved = allMistakes(context).first();
        // The text is kept as it was shown, spaces included.
        QCOMPARE(saved->original, QStringLiteral("  I goed home. "));
        QCOMPARE(saved->sourceApp, std::optional<QString>(QStringLiteral("Mail")));
        QVERIFY(saved->needsSync);
        QVERIFY(allEvents(context).isEmpty()); // no check event
        QVERIFY(isInDrill(result, context));

        // Taking it out of a record that the server knows remembers its id.
        saved->remoteID = 42;
        // The second answer is a new object in other letter case, so the toggle has to find the
        // record by its words and not by identity.
        toggleSavedToDrill(shown(answer({{"I GOED", "i went"}})), takenOut, prefs, context, day2, utc);
        QVERIFY(allMistakes(context).isEmpty());
        // The record is gone from the store, so its server id has to survive in the settings.
        QVERIFY(prefs.deletedRemoteMistakeIDs().contains(42));
        QVERIFY(!isInDrill(result, context));
        // The toggle saves the context itself; a caller need not save afterwards.
        QVERIFY(!context.hasChanges());
    }

    void toggleWithMistakeAndChunk()
    {
        Preferences prefs(SettingsValues::openDomain(QStringLiteral("test")));
        StoredDrillRecord takenOut;
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        // Stores the chunk by itself, so the answer built next is half known: its chunk is stored
        // and its mistake is not.
        recordCheck(QStringLiteral("x"), answer({}, QStringLiteral("on time")), std::nullopt, std::nullopt, false,
                    std::nullopt, std::nullopt, true, day1, context, utc);
        const CorrectionResult both = answer(goedWent, QStringLiteral("on time"));
        // Nothing of the mistake stored: saving adds the mistake and one more sighting of the chunk.
        toggleSavedToDrill(shown(both), takenOut, prefs, context, day2, utc);
        QCOMPARE(allMistakes(context).size(), 1);
        QCOMPARE(allChunks(context).size(), 1);
        // One sighting from recordCheck on day1 and one from the toggle on day2 make 2. The chunk
        // is found again and counted up, not inserted a second time.
        QCOMPARE(allChunks(context).first()->seenCount, qint64(2));
        // Taking out touches only the mistake.
        toggleSavedToDrill(shown(both), takenOut, prefs, context, day2, utc);
        // The mistake decides for an answer that has both. It is stored by now, so the same call
        // as before takes it out and leaves the chunk alone.
        QVERIFY(allMistakes(context).isEmpty());
        QCOMPARE(allChunks(context).size(), 1);
        // A chunk-only answer takes the chunk out.
        toggleSavedToDrill(shown(answer({}, QStringLiteral("ON TIME"))), takenOut, prefs, context, day2, utc);
        QVERIFY(allChunks(context).isEmpty());
    }

    // Taken out and saved again from the same answer, the record comes back as it was,
    // although the answer on show (the rewrite from memory of a recent check) carries no
    // category, explanation or source; a synced mistake's id leaves the deleted ones
    // again, on the disk too. Another answer's record is not put back for it.
    void takenOutAndBackIsTheSameRecord_data()
    {
        QTest::addColumn<QString>("kind"); // "mistake", "chunk" or "another answer"
        QTest::newRow("a synced mistake seen 10 times") << QStringLiteral("mistake");
        QTest::newRow("a chunk seen 4 times") << QStringLiteral("chunk");
        QTest::newRow("another answer's mistake") << QStringLiteral("another answer");
    }
    // Stores a record, gives it values that a fresh save would not have, takes it out through a
    // barer answer and toggles again. The restored record is compared with a copy made beforehand.
    void takenOutAndBackIsTheSameRecord()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("settings.ini"));
        const auto prefsOnDisk = [&settings] { return prefsAt(settings); };
        const std::unique_ptr<Preferences> owned = prefsOnDisk();
        Preferences &prefs = *owned;
        // Id 3 stands for an earlier deletion. It has to outlast both toggles, which shows that
        // ids are added and removed singly and the set is not replaced.
        prefs.setDeletedRemoteMistakeIDs({3});
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        const bool chunk = kind == QLatin1String("chunk");
        const RecordedCheck stored =
            recordCheck(QStringLiteral("I goed home."), chunk ? answer({}, QStringLiteral("on time")) : answer(goedWent),
                        QStringLiteral("Mail"), 7, false, QStringLiteral("run-1"), std::nullopt, true, day1, context, utc);
        if (stored.mistake) {
            // A newly saved mistake has a seenCount of 1, so 10, together with the retries and the
            // card, can come back only from the record that was taken out.
            stored.mistake->seenCount = 10;
            stored.mistake->retries = 3;
            stored.mistake->setCard(ReviewCard(2.1, 6, 2, 1, day2));
        } else {
            stored.chunk->seenCount = 4;
            stored.chunk->setCard(ReviewCard(2.1, 6, 2, 1, day2));
        }
        QVERIFY(context.save());
        // Copies by value, made before the toggle deletes the record, so later changes to the
        // stored object can't reach them.
        const MistakeRecord mistakeBefore = stored.mistake ? *stored.mistake : MistakeRecord();
        const ChunkRecord chunkBefore = stored.chunk ? *stored.chunk : ChunkRecord();

        // What the rewrite from memory shows: the check's words, nothing else.
        const CorrectionResult reshown = chunk ? answer({}, QStringLiteral("On time"))
                                               : CorrectionResult(CorrectionResult::Status::ok, InputMode::check,
                                                                  QStringLiteral("I went home."),
                                                                  Mistake(QStringLiteral("I goed"), QStringLiteral("I went"),
                                                                          QStringLiteral("other"), QString(), QString()),
                                                                  std::nullopt, {}, std::nullopt);
        const DrillAnswer answerShown{reshown, QStringLiteral("I goed home."), std::nullopt, false};
        StoredDrillRecord takenOut;
        toggleSavedToDrill(answerShown, takenOut, prefs, context, day2, utc);
        QVERIFY(!isInDrill(reshown, context));
        // Id 7 joins the 3 when a mistake is taken out. A chunk leaves the set alone, although it
        // was recorded with the same id 7.
        QCOMPARE(prefsOnDisk()->deletedRemoteMistakeIDs(), chunk ? QSet<qint64>({3}) : QSet<qint64>({3, 7}));

        if (kind == QLatin1String("another answer")) {
            const CorrectionResult other = answer({{"He have", "He has"}});
            toggleSavedToDrill(shown(other), takenOut, prefs, context, day2, utc);
            QCOMPARE(allMistakes(context).size(), 1);
            QCOMPARE(allMistakes(context).first()->wrong, QStringLiteral("He have"));
            QCOMPARE(allMistakes(context).first()->seenCount, qint64(1));
            QCOMPARE(prefsOnDisk()->deletedRemoteMistakeIDs(), QSet<qint64>({3, 7}));
            return;
        }
        // The time passed is a minute later than the removal; the comparisons below show that it
        // leaves no trace in the restored record.
        toggleSavedToDrill(answerShown, takenOut, prefs, context, day2.addSecs(60), utc);
        QVERIFY(!context.hasChanges());
        QVERIFY(isInDrill(reshown, context));
        const DrillStatus status = drillStatus(reshown, context);
        QVERIFY(status.stored);
        if (chunk) {
            QCOMPARE(allChunks(context).size(), 1);
            QVERIFY(allChunks(context).first()->values() == chunkBefore.values());
            QCOMPARE(status.seenCount, qint64(4));
        } else {
            QCOMPARE(allMistakes(context).size(), 1);
            const auto back = allMistakes(context).first();
            QVERIFY(back->values() == mistakeBefore.values());
            // The answer on show says "other", so this category can come only from the record that
            // was taken out.
            QCOMPARE(back->category, QStringLiteral("verb_tense"));
            // It is 10 and not 11: putting a record back does not count as another sighting.
            QCOMPARE(status.seenCount, qint64(10));
        }
        QCOMPARE(prefsOnDisk()->deletedRemoteMistakeIDs(), QSet<qint64>({3}));
    }

    // The disk fills after the answer's record was saved (room for the small settings
    // file, none for the store): taking the record out of the drill, or marking it known,
    // is refused whether a save already waits for room or the change's own save is the
    // first to fail. The record stays in the drill as the file holds it, told as saved;
    // a synced mistake's id is not left among the deleted ones; and after a closing on
    // the full disk the next start finds it as it was. With room again the same change
    // is made, and the file holds it.
    void aFullDiskKeepsTheRecordInTheDrill_data()
    {
        QTest::addColumn<QString>("record"); // "mistake", "synced mistake" or "chunk"
        QTest::addColumn<bool>("takeOut"); // else marked known
        QTest::addColumn<bool>("failedBefore"); // another check's save waits for room
        // Three kinds of record, two changes and two states of the store give 3 x 2 x 2 = 12 rows.
        for (const char *record : {"mistake", "synced mistake", "chunk"}) {
            for (const bool takeOut : {true, false}) {
                for (const bool failedBefore : {false, true}) {
                    QTest::addRow("%s, %s, %s", record, takeOut ? "taken out" : "marked known",
                                  failedBefore ? "the store failing already" : "its own save failing")
                        << QString::fromLatin1(record) << takeOut << failedBefore;
                }
            }
        }
    }
    // Runs in three stages on one store file: the change is refused while there is no room, made
    // after a restart with room, and looked up once more after another restart. Each stage opens
    // its own container, so what it finds has come from the file.
    void aFullDiskKeepsTheRecordInTheDrill()
    {
        QFETCH(QString, record);
        QFETCH(bool, takeOut);
        QFETCH(bool, failedBefore);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        const QString settings = dir.filePath(QStringLiteral("settings.ini"));
        const std::unique_ptr<Preferences> prefs = prefsAt(settings);
        prefs->setDeletedRemoteMistakeIDs({3});
        // Puts id 3 on the disk before the size limit applies, so the later comparisons with the
        // file start from a known state.
        QVERIFY(SettingsValues::syncToDisk(prefs->defaults()));
        const bool chunk = record == QLatin1String("chunk");
        const CorrectionResult result = chunk ? answer({}, QStringLiteral("on time")) : answer(goedWent);
        const std::optional<qint64> remoteID =
            record == QLatin1String("synced mistake") ? std::optional<qint64>(7) : std::nullopt;
        // The same change is tried under the limit and again after the restart, so it is kept in
        // one place.
        const auto change = [&](ModelContext &context, StoredDrillRecord &takenOut) {
            if (takeOut)
                toggleSavedToDrill(shown(result), takenOut, *prefs, context, day2, utc);
            else
                markAsKnown(result, context, day2, utc);
        };
        // Call this only while a matching record is stored, because it dereferences whichever of
        // the two pointers is expected to be set.
        const auto cardOf = [&result](ModelContext &context) {
            const StoredDrillRecord stored = storedRecord(result, context);
            return stored.mistake ? stored.mistake->card() : stored.chunk->card();
        };
        ReviewCard saved;
        {
            auto container = makeModelContainer(false, path);
            ModelContext &context = container->mainContext();
            // An hour is far longer than the test runs, so no timed retry gets in between the
            // steps.
            context.setRetryInterval(std::chrono::hours(1));
            recordCheck(QStringLiteral("I goed home."), result, QStringLiteral("Mail"), remoteID, false, std::nullopt,
                        std::nullopt, true, day1, context, utc);
            QVERIFY(!context.hasChanges());
            saved = cardOf(context);

            // Set after the first save, which has to succeed, and before the change under test.
            FileSizeLimit full(4096);
            QVERIFY(full.isSet());
            if (failedBefore) {
                // Another answer's save fails first, so the change below meets a context that
                // already reports a failure.
                recordCheck(QStringLiteral("He have a car."), answer({{"He have", "He has"}}), std::nullopt,
                            std::nullopt, false, std::nullopt, std::nullopt, true, day2, context, utc);
                QVERIFY(context.failure().has_value());
            }
            StoredDrillRecord takenOut;
            change(context, takenOut);
            QVERIFY(context.failure().has_value()); // the store could not write
            // Nothing was removed, so nothing may be kept for putting back.
            QVERIFY(takenOut.isEmpty());
            const DrillStatus status = drillStatus(result, context);
            QVERIFY(status.inDrill);
            QVERIFY(status.stored);
            QCOMPARE(cardOf(context), saved);
            // Looked up in the live object and through a second one on the same file, since an id
            // left in either would mark a mistake as deleted that is still in the drill.
            QCOMPARE(prefs->deletedRemoteMistakeIDs(), QSet<qint64>({3}));
            QCOMPARE(prefsAt(settings)->deletedRemoteMistakeIDs(), QSet<qint64>({3}));
            // The explicit reset matters. The limit is declared after the container and would be
            // lifted first at the end of the block, so the container would then close with room on
            // the disk.
            container.reset(); // the program quits while the disk is still full
        }

        // The next start, with room.
        {
            auto container = makeModelContainer(false, path);
            ModelContext &context = container->mainContext();
            QVERIFY(isInDrill(result, context));
            QCOMPARE(cardOf(context), saved);
            StoredDrillRecord takenOut;
            change(context, takenOut);
            QVERIFY(!isInDrill(result, context));
            QVERIFY(!context.failure());
        }
        auto container = makeModelContainer(false, path);
        ModelContext &context = container->mainContext();
        QVERIFY(!isInDrill(result, context));
        // Taking out deletes the record, while marking as known keeps it stored but out of the
        // drill. The lookup is therefore empty exactly when takeOut is set.
        QCOMPARE(storedRecord(result, context).isEmpty(), takeOut);
        QCOMPARE(prefsAt(settings)->deletedRemoteMistakeIDs(),
                 takeOut && remoteID ? QSet<qint64>({3, 7}) : QSet<qint64>({3}));
    }

    void toggleWithoutAnythingWritesNothing()
    {
        Preferences prefs(SettingsValues::openDomain(QStringLiteral("test")));
        StoredDrillRecord takenOut;
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        // Without a result the toggle has nothing to save, and it leaves no check event either.
        toggleSavedToDrill(shown(std::nullopt), takenOut, prefs, context, day1, utc);
        QVERIFY(allEvents(context).isEmpty());
        QVERIFY(allMistakes(context).isEmpty());
        // A result with neither a mistake nor a chunk stores no record either.
        toggleSavedToDrill(shown(answer({})), takenOut, prefs, context, day1, utc);
        QVERIFY(allMistakes(context).isEmpty());
        QVERIFY(allChunks(context).isEmpty());
    }

    void markAsKnownGivesTheKnownCard_data()
    {
        QTest::addColumn<CorrectionResult>("result");
        QTest::newRow("mistake") << answer(goedWent);
        QTest::newRow("chunk") << answer({}, QStringLiteral("on time"));
    }
    void markAsKnownGivesTheKnownCard()
    {
        QFETCH(CorrectionResult, result);
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        markAsKnown(result, context, day1, utc); // nothing stored: nothing written
        QVERIFY(allMistakes(context).isEmpty() && allChunks(context).isEmpty());

        recordCheck(QStringLiteral("x"), result, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, true,
                    day1, context, utc);
        QVERIFY(isInDrill(result, context));
        // Uses day2 although the record dates from day1, so the card below shows which time is
        // counted from.
        markAsKnown(result, context, day2, utc);
        const StoredDrillRecord stored = storedRecord(result, context);
        const ReviewCard card = stored.mistake ? stored.mistake->card() : stored.chunk->card();
        // The date is counted from the moment of marking: 2026-03-03 15:30 plus 180 days is
        // 2026-08-30 15:30 UTC.
        QCOMPARE(card, ReviewCard(2.8, 180, 5, 0, day2.addDays(180)));
        QVERIFY(!isInDrill(result, context));
        QVERIFY(!context.hasChanges());
    }
};

FEXLO_TEST(DrillMembershipTest)
#include "DrillMembershipTest.moc"
