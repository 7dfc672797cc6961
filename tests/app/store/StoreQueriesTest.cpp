/*
 * Checks how recording, listing, deleting, erasing and counting due cards change a store and the
 * remembered server ids. `answer` builds a correction result and `record` passes it to recordCheck
 * with fixed texts, so a test states only what matters to it. Times are passed in and never read
 * from the clock, which makes due dates exact. Tests that need a store make a new one, so none
 * depends on another's records. Recording and erasing save by themselves, while deleting a single
 * mistake leaves the save to its caller.
 */
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed UTC calendar keeps day limits, and with them due dates, the same in whatever time zone
// the tests run.
const Calendar utc(QTimeZone::utc());
const QDateTime day1(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
// 30 and a half hours after day1 and on the next calendar day, so a date taken from the wrong
// check shows.
const QDateTime day2(QDate(2026, 3, 3), QTime(15, 30), QTimeZone::utc());

// A missing pair or chunk leaves that part of the result unset. The corrected sentence is the same
// whatever pair is given, so it can't be used to tell two answers apart.
CorrectionResult answer(std::optional<std::pair<QString, QString>> mistake, std::optional<QString> chunk = {},
                        InputMode mode = InputMode::check)
{
    std::optional<Mistake> m;
    if (mistake)
        m = Mistake(mistake->first, mistake->second, QStringLiteral("verb_tense"), QStringLiteral("tr"),
                    QStringLiteral("en"));
    std::optional<Chunk> c;
    if (chunk)
        c = Chunk(*chunk, QStringLiteral("anlam"), QStringLiteral("not"), QStringLiteral("note"));
    return CorrectionResult(CorrectionResult::Status::ok, mode, QStringLiteral("I went home."), m, c, {}, std::nullopt);
}

// The original sentence, app name and bundle id are the same for each call; by default the check
// has no server id or run id, needs no sync and writes an event.
RecordedCheck record(ModelContext &context, const CorrectionResult &result, const QDateTime &now,
                     std::optional<qint64> remoteID = std::nullopt, bool needsSync = false,
                     std::optional<QString> runID = std::nullopt, bool recordEvent = true)
{
    return recordCheck(QStringLiteral("I goed home."), result, QStringLiteral("Mail"), remoteID, needsSync, runID,
                       QStringLiteral("org.example.mail"), recordEvent, now, context, utc);
}

} // namespace

class StoreQueriesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Records a mistake and then the same one in other letter case with nearly all optional values
    // left out. This shows which fields the second sighting replaces, which it clears and which it
    // keeps.
    void secondSightingIgnoresLetterCase()
    {
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        auto first = record(context, answer({{QStringLiteral("I goed"), QStringLiteral("I went")}}), day1, 11,
                            false, QStringLiteral("run-1"));
        const ReviewCard before = first.mistake->card();
        const QDateTime created = first.mistake->createdAt;
        // Calls recordCheck directly, since `record` can't change the sentence or leave out the
        // source app.
        auto second = recordCheck(QStringLiteral("i Goed to school"),
                                  answer({{QStringLiteral("i Goed"), QStringLiteral("I WENT")}}), std::nullopt,
                                  std::nullopt, true, std::nullopt, std::nullopt, true, day2, context, utc);
        // Compares the pointers: the second check has to hand back the very record of the first,
        // not an equal copy.
        QCOMPARE(second.mistake, first.mistake);
        const auto &stored = *second.mistake;
        QCOMPARE(allMistakes(context).size(), 1);
        QCOMPARE(stored.seenCount, qint64(2));
        QCOMPARE(stored.lastSeenAt, day2);
        QCOMPARE(stored.createdAt, created);
        // The sentence is replaced by the latest one, while `wrong` and `fix` below keep the
        // spelling of the first sighting.
        QCOMPARE(stored.original, QStringLiteral("i Goed to school"));
        QCOMPARE(stored.wrong, QStringLiteral("I goed"));
        QCOMPARE(stored.fix, QStringLiteral("I went"));
        // Making the mistake again counts as a failed review: one more lapse, the interval back to
        // 0 and the card due at the start of the day after day2, which is midnight on 4 March.
        QCOMPARE(stored.lapses, before.lapses + 1);
        QCOMPARE(stored.intervalDays, qint64(0));
        QCOMPARE(stored.ease, 2.3);
        QCOMPARE(stored.due, QDateTime(QDate(2026, 3, 4), QTime(0, 0), QTimeZone::utc()));
        QCOMPARE(stored.remoteID, std::optional<qint64>(11)); // kept: no new id given
        QVERIFY(!stored.runID);                                // cleared: no run id given
        QVERIFY(!stored.needsSync);                            // recorded online first: stays clear
        // Kept, although the second check names no app; the run id above is cleared in the same
        // case.
        QCOMPARE(stored.sourceApp, std::optional<QString>(QStringLiteral("Mail")));
        QCOMPARE(context.fetchAll<CheckEvent>().size(), 2);
    }

    // `records` is the number of mistakes stored after two checks: 1 if the row's texts match
    // those recorded first, 2 if they don't.
    void matchingFollowsTheRules_data()
    {
        QTest::addColumn<QString>("wrong");
        QTest::addColumn<QString>("fix");
        QTest::addColumn<int>("records");
        QTest::newRow("same texts") << "I goed" << "I went" << 1;
        // The wrong text alone doesn't decide: the same error with another fix is a mistake of its
        // own.
        QTest::newRow("other fix") << "I goed" << "I have gone" << 2;
        QTest::newRow("turkish capital I is no special case") << "İ goed" << "I went" << 2;
        // "e" followed by the combining accent U+0301 and the single character "é" are different
        // code points for the same text, so they have to be compared in a normalized form.
        QTest::newRow("decomposed accent is the same text") << "cafe\u0301" << "café" << 1;
    }

    void matchingFollowsTheRules()
    {
        QFETCH(QString, wrong);
        QFETCH(QString, fix);
        QFETCH(int, records);
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        const bool accents = wrong.startsWith(QLatin1String("cafe"));
        record(context, answer({{accents ? QStringLiteral("café") : QStringLiteral("I goed"),
                                 accents ? QStringLiteral("café") : QStringLiteral("I went")}}),
               day1);
        record(context, answer({{wrong, fix}}), day2);
        QCOMPARE(allMistakes(context).size(), records);
    }

    // The first check is recorded as needing sync, the second brings server id 5 and asks for
    // none. The id and run id are taken over, but the flag stays set. The opposite case, a clear
    // flag that stays clear, is part of secondSightingIgnoresLetterCase.
    void needsSyncIsSetOnlyOnANewRecord()
    {
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        auto offlineFirst = record(context, answer({{QStringLiteral("a"), QStringLiteral("b")}}), day1, {}, true);
        record(context, answer({{QStringLiteral("a"), QStringLiteral("b")}}), day2, 5, false, QStringLiteral("r"));
        QVERIFY(offlineFirst.mistake->needsSync);
        QCOMPARE(offlineFirst.mistake->remoteID, std::optional<qint64>(5));
        QCOMPARE(offlineFirst.mistake->runID, std::optional<QString>(QStringLiteral("r")));
    }

    // Unlike a mistake, a chunk met again is no failure: its count goes up and its review card
    // stays as it was. Letter case is ignored here as well.
    void chunkSeenAgainOnlyCounts()
    {
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        auto first = record(context, answer(std::nullopt, QStringLiteral("By the way")), day1);
        const ReviewCard card = first.chunk->card();
        auto second = record(context, answer(std::nullopt, QStringLiteral("by THE way")), day2);
        QCOMPARE(second.chunk, first.chunk);
        QCOMPARE(second.chunk->seenCount, qint64(2));
        QCOMPARE(second.chunk->card(), card);
        QVERIFY(!second.mistake);
        QCOMPARE(allChunks(context).size(), 1);
    }

    void eventsAreWrittenOnlyWhenAsked()
    {
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        // Even a check that found neither a mistake nor a chunk leaves an event, with `wrong`
        // unset.
        auto nothing = record(context, answer(std::nullopt, std::nullopt, InputMode::say), day1);
        QVERIFY(!nothing.mistake && !nothing.chunk);
        auto events = context.fetchAll<CheckEvent>();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first()->modeRaw, QStringLiteral("say"));
        QVERIFY(!events.first()->wrong);
        QCOMPARE(events.first()->original, std::optional<QString>(QStringLiteral("I goed home.")));
        QCOMPARE(events.first()->sourceBundleID, std::optional<QString>(QStringLiteral("org.example.mail")));

        // With recordEvent false the mistake and the chunk are still stored, and the number of
        // events stays at 1.
        auto quiet = record(context, answer({{QStringLiteral("a"), QStringLiteral("b")}}, QStringLiteral("c")), day2,
                            {}, false, {}, false);
        QVERIFY(quiet.mistake && quiet.chunk);
        QCOMPARE(context.fetchAll<CheckEvent>().size(), 1);
        QVERIFY(!context.hasChanges()); // saved
    }

    void listingsAreNewestFirst()
    {
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        record(context, answer({{QStringLiteral("old"), QStringLiteral("x")}}, QStringLiteral("old")), day1);
        record(context, answer({{QStringLiteral("new"), QStringLiteral("x")}}, QStringLiteral("new")), day2);
        QCOMPARE(allMistakes(context).first()->wrong, QStringLiteral("new"));
        QCOMPARE(allChunks(context).first()->english, QStringLiteral("new"));
        // Seeing "old" again 60 seconds after "new" moves it back to the front, so the order
        // follows the last sighting and not the creation.
        record(context, answer({{QStringLiteral("old"), QStringLiteral("x")}}), day2.addSecs(60));
        QCOMPARE(allMistakes(context).first()->wrong, QStringLiteral("old"));
    }

    // Starts with id 3 remembered. Deleting a mistake without a server id adds nothing; deleting
    // the one with id 9 gives {3, 9}, so the set grows and is never replaced.
    void deletingRemembersServerIds()
    {
        TempSettings scratch;
        Preferences prefs(SettingsValues::openDomain(QStringLiteral("test")));
        prefs.setDeletedRemoteMistakeIDs({3});
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        auto local = record(context, answer({{QStringLiteral("a"), QStringLiteral("b")}}), day1);
        auto synced = record(context, answer({{QStringLiteral("c"), QStringLiteral("d")}}), day1, 9);
        deleteMistake(local.mistake, prefs, context);
        QCOMPARE(prefs.deletedRemoteMistakeIDs(), QSet<qint64>({3}));
        deleteMistake(synced.mistake, prefs, context);
        QCOMPARE(prefs.deletedRemoteMistakeIDs(), QSet<qint64>({3, 9}));
        QVERIFY(context.hasChanges()); // the caller saves
        QVERIFY(context.save());
        QCOMPARE(allMistakes(context).size(), 0);
    }

    // A deleted mistake's server id is in the settings file before the delete can be
    // committed (the file read afresh holds it); settings that can't be written (a folder
    // in the file's place) keep the mistake, and the caller's save deletes nothing.
    void deletingKeepsTheIdOnTheDiskFirst_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("settings written") << true;
        QTest::newRow("settings can't be written") << false;
    }
    void deletingKeepsTheIdOnTheDiskFirst()
    {
        QFETCH(bool, writable);
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("settings.ini"));
        // A folder at the settings path makes writing the file fail without touching permissions.
        if (!writable)
            QVERIFY(QDir().mkdir(settings));
        Preferences prefs(std::make_shared<QSettings>(settings, QSettings::IniFormat), [] { return QStringList(); });
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        // `record` has saved already, so hasChanges below tells of the deletion alone.
        auto synced = record(context, answer({{QStringLiteral("c"), QStringLiteral("d")}}), day1, 7);

        // The result tells the caller whether the id was kept and the mistake was therefore marked
        // for deletion.
        QCOMPARE(deleteMistake(synced.mistake, prefs, context), writable);
        const QSet<qint64> onDisk =
            Preferences(std::make_shared<QSettings>(settings, QSettings::IniFormat), [] { return QStringList(); })
                .deletedRemoteMistakeIDs();
        QCOMPARE(onDisk, writable ? QSet<qint64>({7}) : QSet<qint64>());
        // After a failed write the id must not stay in memory either, or it would count as deleted
        // while its mistake is still stored.
        QCOMPARE(prefs.deletedRemoteMistakeIDs(), onDisk);
        // Without the id on disk nothing may be pending, as the caller's save that follows would
        // carry the deletion out.
        QCOMPARE(context.hasChanges(), writable);
        QVERIFY(context.save());
        QCOMPARE(allMistakes(context).size(), writable ? 0 : 1);
    }

    void erasingEmptiesEveryTypeAndKeepsTheIds()
    {
        TempSettings scratch;
        Preferences prefs(SettingsValues::openDomain(QStringLiteral("test")));
        prefs.setDeletedRemoteMistakeIDs({1});
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        eraseLocalData(prefs, context); // empty store: still writes the set
        QCOMPARE(prefs.deletedRemoteMistakeIDs(), QSet<qint64>({1}));
        record(context, answer({{QStringLiteral("a"), QStringLiteral("b")}}, QStringLiteral("c")), day1, 7);
        // Has no server id, so it is erased without a trace in the remembered set, which ends as
        // {1, 7}.
        record(context, answer({{QStringLiteral("e"), QStringLiteral("f")}}), day1);
        eraseLocalData(prefs, context);
        QCOMPARE(prefs.deletedRemoteMistakeIDs(), QSet<qint64>({1, 7}));
        // The erase commits by itself, so no save is needed before the counts are read.
        QVERIFY(!context.hasChanges());
        QCOMPARE(allMistakes(context).size(), 0);
        QCOMPARE(allChunks(context).size(), 0);
        QCOMPARE(context.fetchAll<CheckEvent>().size(), 0);
    }

    // The ids are kept on the disk before anything is deleted: settings that can't be
    // written (a folder in the settings file's place) stop the erase with nothing lost.
    void erasingStopsWhenTheIdsCannotBeKept()
    {
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("settings.ini"));
        QVERIFY(QDir().mkdir(settings));
        Preferences prefs(std::make_shared<QSettings>(settings, QSettings::IniFormat), [] { return QStringList(); });
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        record(context, answer({{QStringLiteral("a"), QStringLiteral("b")}}, QStringLiteral("c")), day1, 7);

        QVERIFY(!eraseLocalData(prefs, context));
        QCOMPARE(allMistakes(context).size(), 1);
        QCOMPARE(allChunks(context).size(), 1);
        QCOMPARE(context.fetchAll<CheckEvent>().size(), 1);
        // Nothing may be left marked for deletion, or a later, unrelated save would finish the
        // refused erase.
        QVERIFY(!context.hasChanges());
        QCOMPARE(prefs.deletedRemoteMistakeIDs(), QSet<qint64>());
    }

    // A card counts from the very second it is due: 0 one second before, 2 at the due time. The 2
    // is one mistake and one chunk, which recorded together get the same due time.
    void dueCountIncludesNow()
    {
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        auto m = record(context, answer({{QStringLiteral("a"), QStringLiteral("b")}}, QStringLiteral("c")), day1);
        const QDateTime due = m.mistake->due;
        QCOMPARE(m.chunk->due, due);
        QCOMPARE(dueCount(due.addSecs(-1), context), qint64(0));
        QCOMPARE(dueCount(due, context), qint64(2));
    }

    void recentCheckOfAnEvent()
    {
        CheckEvent event(day1, InputMode::check, QStringLiteral("Mail"));
        // An event without a corrected text gives no recent check.
        QVERIFY(!recentCheck(event));
        event.corrected = QStringLiteral("Fixed.");
        const auto check = recentCheck(event);
        QVERIFY(check);
        // QUuid writes lower-case letters, so the expected text is raised to upper case to match
        // the id.
        QCOMPARE(check->id, event.id->toString(QUuid::WithoutBraces).toUpper());
        // The event has no original text, and that comes out as an empty string and doesn't
        // suppress the check.
        QCOMPARE(check->original, QString());
        QCOMPARE(check->corrected, QStringLiteral("Fixed."));
        QCOMPARE(check->date, day1);
        QCOMPARE(check->sourceApp, std::optional<QString>(QStringLiteral("Mail")));
        // Without a stored id each call makes up a new one, so two calls for the same event can't
        // be matched by id. It has the same form as a stored one: 32 hex digits and 4 hyphens make
        // 36 characters.
        event.id.reset();
        const QString a = recentCheck(event)->id;
        const QString b = recentCheck(event)->id;
        QVERIFY(a != b);
        QCOMPARE(a, a.toUpper());
        QCOMPARE(a.size(), 36);
    }
};

FEXLO_TEST(StoreQueriesTest)
#include "StoreQueriesTest.moc"
