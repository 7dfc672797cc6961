/*
 * Runs syncMistakes against a loopback HTTP server and a real model context, and checks which
 * mistakes go out, which come in and what the records, the preferences and the request log hold
 * afterwards. A test fills the local store and the server's list, runs one or more passes and
 * compares the two sides. Time comes from a clock the test moves by hand, and the backoff lives as
 * long as the stand, so waits carry over from pass to pass. The last two tests leave the sync
 * aside and check how runs and retries are counted in the store.
 */
#include "app/session/MistakeSync.h"
#include "app/session/SessionRecording.h"
#include "app/store/DrillMembership.h"
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "tests/app/session/SessionFixture.h"
#include "core/client/LiveAPIClient.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Answer = LoopbackHttpServer::Answer;
// Local records are dated in minutes after this moment. It lies a month before the stand's clock,
// so a date taken from a record cannot be mistaken for the time of the pass.
const QDateTime base(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());

// The stand-in service of the sync: "correct" answers with a result and, unless told
// otherwise, a "saved" id; "mistakes" lists what the test put there.
struct SyncStand
{
    // Drives the waits between passes only. The API client below gets the system clock, so its
    // time bounds run in real time and moving this clock does not trip them.
    FakeClock clock{QDateTime(QDate(2026, 4, 1), QTime(12, 0), QTimeZone::utc())};
    // Has to stay above prefs: members are built in the order of declaration, and the settings
    // domain that prefs opens has its file in here.
    TempSettings settings;
    // Has to stay above api, whose initializer asks the server for its address.
    LoopbackHttpServer server;
    std::unique_ptr<Preferences> prefs = std::make_unique<Preferences>(
        SettingsValues::openDomain(QStringLiteral("sync-test")), [] { return QStringList(); });
    std::unique_ptr<ModelContainer> container = makeModelContainer(true);
    ModelContext &context = container->mainContext();
    // Short bounds, so that a push the stand-in never answers runs out of time soon.
    std::shared_ptr<FexloAPI> api =
        std::make_shared<LiveAPIClient>(server.baseUrl(), QStringLiteral("u-1"), LiveAPIClient::warmSession(),
                                        Clock::system(), LiveAPIClient::StreamLimits{std::chrono::milliseconds(400),
                                                                                     std::chrono::seconds(5)});
    QList<QJsonObject> remote;
    int failCorrectAt = 0; // the n-th push is refused with 429 (from 1); 0: none
    QString neverAnswered;  // pushes of this text get no answer (or an endless one)
    bool endlessAnswer = false; // whether that answer has a head and streams on
    bool healthy = false;   // whether "health" answers ok
    bool withSaved = true;
    bool holdPushes = false; // pushes are answered when the test releases them
    // One entry for each request to "/correct", in order of arrival, so refused, unanswered and
    // repeated attempts count as well.
    QStringList pushedTexts;
    // Ids are handed out in push order, so a test can tell which mistake was pushed first from the
    // id it got.
    int nextID = 1000;
    // Shared by the passes of one stand. With a fresh one for each pass, a mistake that ran out of
    // time would be tried again at once.
    SyncBackoff backoff;

    SyncStand()
    {
        server.setHandler([this](const LoopbackHttpServer::Request &request) {
            if (request.path == "/correct") {
                // The text is noted before an answer is chosen, so size() is now the number of
                // this push, counted from 1. That is what failCorrectAt is compared with, and why
                // its 0 never matches.
                pushedTexts.append(QJsonDocument::fromJson(request.body).object().value("text").toString());
                if (pushedTexts.size() == failCorrectAt)
                    return Answer::json(429, R"({"error":"daily_cap"})");
                if (pushedTexts.last() == neverAnswered)
                    return endlessAnswer ? Answer::trickling() : Answer::stalled();
                QByteArray body = "event: result\ndata: {\"corrected\":\"fixed\",\"mode\":\"check\"}\n\n";
                // The result goes out at once and the "saved" event only after server.release(),
                // which opens a window for the test to act in. The id is taken here, when the
                // answer is built, not at the release. withSaved plays no part in this branch.
                if (holdPushes) {
                    return Answer::events()
                        .write(body)
                        .hold()
                        .write("event: saved\ndata: {\"mistake_id\":" + QByteArray::number(nextID++)
                               + "}\n\nevent: done\ndata: {}\n\n");
                }
                // Without "saved" the stream still ends with a regular "done", so the push
                // succeeds but brings no id.
                if (withSaved)
                    body += "event: saved\ndata: {\"mistake_id\":" + QByteArray::number(nextID++) + "}\n\n";
                body += "event: done\ndata: {}\n\n";
                return Answer::status(200, body, "text/event-stream");
            }
            if (request.path == "/health")
                return healthy ? Answer::json(200, R"({"ok":true})") : Answer::json(503, "{}");
            if (request.path == "/mistakes") {
                // Built anew for each request, so a test may change the list between two passes.
                QJsonArray items;
                for (const QJsonObject &item : remote)
                    items.append(item);
                return Answer::json(200, QJsonDocument(QJsonObject{{"items", items}}).toJson());
            }
            return Answer::json(404, "{}");
        });
    }

    // Inserts a record without saving, so a test that later looks at hasChanges() has to save
    // first. The sentence is "text " plus the wrong part, which is how a pushed text is traced
    // back to its record. The minute decides the push order, since newer records go first.
    std::shared_ptr<MistakeRecord> local(const QString &wrong, const QString &fix, bool needsSync, int minute,
                                         std::optional<qint64> remoteID = std::nullopt)
    {
        auto record = std::make_shared<MistakeRecord>(
            QStringLiteral("text ") + wrong, QStringLiteral("fixed"),
            Mistake(wrong, fix, QStringLiteral("grammar"), QString(), QString()), std::nullopt, remoteID, needsSync,
            base.addSecs(60 * minute));
        context.insert(record);
        return record;
    }

    // One entry of the server's list. The sentences get "orig" and "corr" in front, so an imported
    // record can be told from one made by local(), and the seen count of 4 differs from what a
    // fresh sighting would give.
    static QJsonObject pulled(qint64 id, const QString &wrong, const QString &fix, const QString &lastSeen = {})
    {
        return {{"id", id},
                {"original_sentence", "orig " + wrong},
                {"corrected_sentence", "corr " + fix},
                {"wrong", wrong},
                {"fix", fix},
                {"category", "grammar"},
                {"explanation", "açıklama"},
                {"last_seen_at", lastSeen},
                {"seen_count", 4}};
    }

    int pulls() const
    {
        // Counted from the server's own request log, so a pull that fetched nothing new counts
        // too.
        int count = 0;
        for (const auto &request : server.requests())
            count += request.path == "/mistakes" ? 1 : 0;
        return count;
    }

    // One pass; the text of its error, empty when it went through.
    QString pass()
    {
        try {
            // A pass that does not finish in time gives a text of its own, so a comparison with
            // the empty string fails for a hang as well as for an API error.
            if (!AsyncTest::run(syncMistakes(api, *prefs, context, backoff, clock)))
                return QStringLiteral("timeout");
        } catch (const APIError &error) {
            return error.errorDescription();
        }
        return {};
    }

    std::shared_ptr<MistakeRecord> byWrong(const QString &wrong)
    {
        // The comparison is exact, letter case included, although the sync matches without regard
        // to case. With no match the result is null, which tests use to show that something was
        // not imported.
        for (const auto &record : allMistakes(context))
            if (record->wrong == wrong)
                return record;
        return nullptr;
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests build their own stand, fixture or container, so no records pass
// from one to another.
class MistakeSyncTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tenPushesPerPassNewestFirst()
    {
        SyncStand s;
        for (int i = 1; i <= 12; ++i)
            s.local(QStringLiteral("w%1").arg(i), QStringLiteral("f"), true, i);
        // The newest record of all, but already synced. If the flag were not respected it would
        // take the first place from w12.
        s.local(QStringLiteral("synced"), QStringLiteral("f"), false, 99, 5);
        QVERIFY(s.context.save());
        QCOMPARE(s.pass(), QString());
        QCOMPARE(s.pushedTexts.size(), 10);
        // Of w1 to w12, the first pass takes the ten newest, w12 down to w3, and leaves w2 and w1
        // for the next one.
        QCOMPARE(s.pushedTexts.first(), QStringLiteral("text w12"));
        QCOMPARE(s.pushedTexts.last(), QStringLiteral("text w3"));
        QVERIFY(!s.byWrong(QStringLiteral("w12"))->needsSync);
        // w12 was pushed first and so got the first id, 1000.
        QCOMPARE(s.byWrong(QStringLiteral("w12"))->remoteID, std::optional<qint64>(1000));
        QVERIFY(s.byWrong(QStringLiteral("w1"))->needsSync);
        // Nothing here saves after the pass started, so the pass must have saved its own marks.
        QVERIFY(!s.context.hasChanges());
        QCOMPARE(s.pass(), QString());
        QCOMPARE(s.pushedTexts.size(), 12);
        QCOMPARE(s.pushedTexts.mid(10), (QStringList{"text w2", "text w1"}));
        QCOMPARE(s.pass(), QString());
        QCOMPARE(s.pushedTexts.size(), 12); // nothing is pushed twice
    }

    void aPushWithoutSavedClearsTheFlag()
    {
        SyncStand s;
        s.withSaved = false;
        auto record = s.local(QStringLiteral("a"), QStringLiteral("b"), true, 1, 77);
        QCOMPARE(s.pass(), QString());
        // The record came in with id 77. The outcome of the push replaces it even when there is no
        // new id, so the old one does not linger.
        QVERIFY(!record->remoteID);
        QVERIFY(!record->needsSync);
    }

    void aFailingPushEndsThePass()
    {
        SyncStand s;
        for (int i = 1; i <= 4; ++i)
            s.local(QStringLiteral("w%1").arg(i), QStringLiteral("f"), true, i);
        // Saved here so that the unsaved changes found at the end can only come from the pass.
        QVERIFY(s.context.save());
        // The order is w4, w3, w2, w1, so the refusal hits w2. The two before it keep their
        // success, w2 stays marked, and w1 is never sent.
        s.failCorrectAt = 3;
        // Gives the pull something to find: had the pass gone on, the store would hold a fifth
        // mistake.
        s.remote = {SyncStand::pulled(1, QStringLiteral("x"), QStringLiteral("y"))};
        QCOMPARE(s.pass(), QStringLiteral("You reached today's limit. It resets tomorrow."));
        QCOMPARE(s.pushedTexts.size(), 3);
        QCOMPARE(s.pulls(), 0);
        QVERIFY(!s.byWrong(QStringLiteral("w4"))->needsSync);
        QVERIFY(!s.byWrong(QStringLiteral("w3"))->needsSync);
        QVERIFY(s.byWrong(QStringLiteral("w2"))->needsSync);
        QVERIFY(s.context.hasChanges()); // marked in memory, not saved by this pass
        QCOMPARE(allMistakes(s.context).size(), 4);
    }

    // A push that runs out of time while the service answers its health probe is that
    // mistake's own trouble: it waits, doubling its wait at each failure, and the others
    // are pushed and pulled as usual. Without an answer to the probe, the pass ends. A
    // push that hears nothing is sent twice (each attempt has its own bound for the
    // head); one whose answer streams past the whole run's bound once.
    void aPushThatRunsOutOfTimeWaitsOnItsOwn_data()
    {
        QTest::addColumn<bool>("healthy");
        QTest::addColumn<bool>("streams");
        QTest::newRow("no answer, the service answers") << true << false;
        QTest::newRow("no answer, the service is gone") << false << false;
        QTest::newRow("an endless answer, the service answers") << true << true;
        QTest::newRow("an endless answer, the service is gone") << false << true;
    }
    void aPushThatRunsOutOfTimeWaitsOnItsOwn()
    {
        QFETCH(bool, healthy);
        QFETCH(bool, streams);
        SyncStand s;
        s.healthy = healthy;
        s.endlessAnswer = streams;
        // An answer that streams on runs into the whole run's bound, here a short one.
        s.api = std::make_shared<LiveAPIClient>(
            s.server.baseUrl(), QStringLiteral("u-1"), LiveAPIClient::warmSession(), Clock::system(),
            LiveAPIClient::StreamLimits{std::chrono::milliseconds(400), std::chrono::milliseconds(streams ? 1000 : 5000)});
        // An attempt that hears nothing ends after 400 ms, so two of them fit well into the 5
        // seconds for the run. An answer that streams has met the bound for its head and runs on
        // until the 1000 ms for the run are over, which leaves no second attempt.
        const int attempts = streams ? 1 : 2;
        s.local(QStringLiteral("a"), QStringLiteral("f"), true, 1);
        // The newest of the three, so it is pushed first. That b and a are still sent shows that
        // the pass went on after it.
        auto slow = s.local(QStringLiteral("long"), QStringLiteral("f"), true, 3);
        s.local(QStringLiteral("b"), QStringLiteral("f"), true, 2);
        QVERIFY(s.context.save());
        s.neverAnswered = slow->original;
        s.remote = {SyncStand::pulled(1, QStringLiteral("x"), QStringLiteral("y"))};
        const QString error = s.pass();
        if (!healthy) {
            // The error tells the two cases apart: an answer that began but did not end is too
            // slow, while silence counts as unreachable.
            QCOMPARE(error, streams ? APIError::tooSlow().errorDescription()
                                    : APIError::unreachable({}).errorDescription());
            // The pass ended at its first mistake, so b and a do not appear and no pull was made.
            QCOMPARE(s.pushedTexts, QStringList(attempts, slow->original));
            QCOMPARE(s.pulls(), 0);
            return;
        }
        QCOMPARE(error, QString());
        // For a silent service this is "text long" twice, then "text b" and "text a"; for a
        // streaming one "text long" stands there once.
        QCOMPARE(s.pushedTexts, QStringList(attempts, slow->original) + QStringList({"text b", "text a"}));
        QVERIFY(slow->needsSync);
        QVERIFY(!s.byWrong(QStringLiteral("a"))->needsSync && !s.byWrong(QStringLiteral("b"))->needsSync);
        QCOMPARE(s.pulls(), 1);
        QVERIFY(s.byWrong(QStringLiteral("x")));

        // It waits 10 minutes, then 20: passes in between leave it alone.
        const int first = attempts + 2;
        // The minutes add up. With two attempts for each push, the count is 4 after 9 minutes, 6
        // after 10, still 6 after 29 and 8 after 30. The stand's clock stands still during a pass,
        // so each wait runs exactly from the failure before it.
        for (const auto &[minutes, pushes] :
             {std::pair{9, first}, {1, first + attempts}, {19, first + attempts}, {1, first + 2 * attempts}}) {
            s.clock.advance(std::chrono::minutes(minutes));
            QCOMPARE(s.pass(), QString());
            QCOMPARE(s.pushedTexts.size(), pushes);
        }
        // Once it goes through, it is done.
        s.neverAnswered.clear();
        // The second failure set 20 minutes, so the third doubled that to 40, and this step just
        // reaches it. The push is now answered at the first attempt and adds a single entry: 9 in
        // the example above.
        s.clock.advance(std::chrono::minutes(40));
        QCOMPARE(s.pass(), QString());
        QCOMPARE(s.pushedTexts.size(), first + 2 * attempts + 1);
        QVERIFY(!slow->needsSync);
    }

    void pullImportsOnlyWhatIsNewAndNotDeleted()
    {
        SyncStand s;
        auto known = s.local(QStringLiteral("known"), QStringLiteral("k"), false, 1, 10);
        // Has the same wrong part and fix as the server's entry 12 apart from letter case, but
        // another id.
        auto caseOnly = s.local(QStringLiteral("I Goed"), QStringLiteral("i went"), false, 2, 55);
        QVERIFY(s.context.save());
        s.prefs->setDeletedRemoteMistakeIDs({11});
        s.remote = {SyncStand::pulled(10, QStringLiteral("changed"), QStringLiteral("c")),
                    SyncStand::pulled(11, QStringLiteral("deleted"), QStringLiteral("d")),
                    SyncStand::pulled(12, QStringLiteral("i goed"), QStringLiteral("I WENT")),
                    SyncStand::pulled(13, QStringLiteral("twin"), QStringLiteral("t"), "2026-03-01T08:30:15.250Z"),
                    SyncStand::pulled(14, QStringLiteral("twin"), QStringLiteral("t"), "2026-03-01T08:30:15Z"),
                    SyncStand::pulled(15, QStringLiteral("odd"), QStringLiteral("o"), "yesterday")};
        QCOMPARE(s.pass(), QString());
        QCOMPARE(s.pulls(), 1);
        QCOMPARE(known->wrong, QStringLiteral("known")); // a known id is left alone
        QCOMPARE(known->remoteID, std::optional<qint64>(10));
        // Letter case is ignored; the record keeps its own id and the server's duplicate
        // is neither imported nor taken over.
        QCOMPARE(caseOnly->remoteID, std::optional<qint64>(55));
        QVERIFY(!s.byWrong(QStringLiteral("deleted")));
        // known, caseOnly, the two twins and odd; 11 was deleted and 12 is a duplicate.
        QCOMPARE(allMistakes(s.context).size(), 5);

        QList<std::shared_ptr<MistakeRecord>> twins;
        for (const auto &record : allMistakes(s.context))
            if (record->wrong == QLatin1String("twin"))
                twins.append(record);
        QCOMPARE(twins.size(), 2);
        // Compared as a set, because the order of the two twins does not matter. It also shows
        // that the time is read both with and without milliseconds.
        QSet<QDateTime> created{twins[0]->createdAt, twins[1]->createdAt};
        QCOMPARE(created, (QSet<QDateTime>{QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15, 250), QTimeZone::utc()),
                                           QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15), QTimeZone::utc())}));
        const auto odd = s.byWrong(QStringLiteral("odd"));
        // "yesterday" is not a readable time, so both dates fall back to the time of the pass
        // instead of the entry being dropped.
        QCOMPARE(odd->createdAt, s.clock.now());
        QCOMPARE(odd->lastSeenAt, s.clock.now());
        QCOMPARE(odd->seenCount, qint64(4));
        QCOMPARE(odd->sourceApp, std::optional<QString>(QStringLiteral("Synced")));
        QCOMPARE(odd->explanationTR, QStringLiteral("açıklama"));
        QCOMPARE(odd->explanationEN, QString());
        QCOMPARE(odd->original, QStringLiteral("orig odd"));
        // An imported record must not be marked, or the next pass would push it back to the
        // service it came from.
        QVERIFY(!odd->needsSync);
        QVERIFY(!s.context.hasChanges());

        // Deleting and erasing keep the ids away from later passes.
        deleteMistake(odd, *s.prefs, s.context);
        eraseLocalData(*s.prefs, s.context);
        // 11 was there from the start, 15 comes from the single deletion, and the others belong to
        // what was erased. 12 never had a record of its own but must be listed: with the record of
        // 55 gone, nothing else would keep the next pull from importing it.
        QCOMPARE(s.prefs->deletedRemoteMistakeIDs(), (QSet<qint64>{10, 11, 12, 13, 14, 15, 55}));
        QCOMPARE(s.pass(), QString());
        QCOMPARE(allMistakes(s.context).size(), 0);
    }

    // The server lists one mistake twice (ids 20 and 21); the local record must keep one
    // id through repeated passes, and once deleted neither id may come back.
    void serverDuplicatesNeitherSwapIdsNorComeBack_data()
    {
        QTest::addColumn<std::optional<qint64>>("localID");
        QTest::addColumn<qint64>("keptID");
        QTest::newRow("record without id takes the first") << std::optional<qint64>() << qint64(20);
        QTest::newRow("record with the first id keeps it") << std::optional<qint64>(20) << qint64(20);
        QTest::newRow("record with the second id keeps it") << std::optional<qint64>(21) << qint64(21);
        QTest::newRow("record with an id of its own keeps it") << std::optional<qint64>(7) << qint64(7);
    }
    void serverDuplicatesNeitherSwapIdsNorComeBack()
    {
        QFETCH(std::optional<qint64>, localID);
        QFETCH(qint64, keptID);
        SyncStand s;
        // Not marked for sync even without an id, so no push can assign one and an id can only
        // come from the pull.
        auto record = s.local(QStringLiteral("goed"), QStringLiteral("went"), false, 1, localID);
        QVERIFY(s.context.save());
        s.remote = {SyncStand::pulled(20, QStringLiteral("goed"), QStringLiteral("went")),
                    SyncStand::pulled(21, QStringLiteral("Goed"), QStringLiteral("went"))};
        // One pass would not show a swap: a record that took over the other id each time would
        // change between 20 and 21 from pass to pass.
        for (int pass = 0; pass < 3; ++pass) {
            QCOMPARE(s.pass(), QString());
            QCOMPARE(record->remoteID, std::optional<qint64>(keptID));
            QCOMPARE(allMistakes(s.context).size(), 1);
        }
        deleteMistake(record, *s.prefs, s.context);
        QVERIFY(s.context.save());
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(s.pass(), QString());
            QCOMPARE(allMistakes(s.context).size(), 0);
        }
        // Asks only that both ids are in the set, since it may hold more, such as the record's own
        // id 7 in the last row.
        QVERIFY(s.prefs->deletedRemoteMistakeIDs().contains({20, 21}));
    }

    // A mistake recorded offline is erased or taken out of the drill while its push is
    // being answered: the id the service then gives it goes to the deleted ones, on the
    // disk, so that the next pull, which lists it, does not bring it back (also after a
    // restart). Put back before the answer, the record takes the id as usual; put back
    // after it, the id leaves the deleted ones and the record is not pushed again.
    void aMistakeDeletedWhileItIsPushedStaysDeleted_data()
    {
        QTest::addColumn<QString>("during"); // what the user does while the push is answered
        QTest::addColumn<QString>("after");  // and after the pass
        QTest::addColumn<bool>("deleted");   // whether id 7 ends among the deleted ones
        QTest::addColumn<int>("kept");       // mistakes in the store at the end
        QTest::newRow("nothing") << QString() << QString() << false << 1;
        QTest::newRow("erase local data") << QStringLiteral("erase") << QString() << true << 0;
        QTest::newRow("take out of the drill") << QStringLiteral("take out") << QString() << true << 0;
        QTest::newRow("take out, then put back after the answer")
            << QStringLiteral("take out") << QStringLiteral("put back") << false << 1;
        QTest::newRow("take out and put back before the answer")
            << QStringLiteral("take out, put back") << QString() << false << 1;
    }
    void aMistakeDeletedWhileItIsPushedStaysDeleted()
    {
        QFETCH(QString, during);
        QFETCH(QString, after);
        QFETCH(bool, deleted);
        QFETCH(int, kept);
        SyncStand s;
        s.holdPushes = true;
        // The push gets the same id that the pulled list uses further down, so both speak of one
        // mistake.
        s.nextID = 7;
        auto record = s.local(QStringLiteral("I goed"), QStringLiteral("I went"), true, 1);
        QVERIFY(s.context.save());
        DrillAnswer answer;
        // Repeats the wrong part, the fix and the sentence of the record, so that the toggle acts
        // on that very mistake.
        answer.result = CorrectionResult(CorrectionResult::Status::ok, InputMode::check, QStringLiteral("fixed"),
                                         Mistake(QStringLiteral("I goed"), QStringLiteral("I went"),
                                                 QStringLiteral("grammar"), QString(), QString()),
                                         std::nullopt, {}, std::nullopt);
        answer.input = record->original;
        // Kept outside the lambda so that taking out and putting back are given the same object.
        StoredDrillRecord takenOut;
        const auto toggle = [&] { toggleSavedToDrill(answer, takenOut, *s.prefs, s.context, base); };

        QCoro::Task<void> pass = syncMistakes(s.api, *s.prefs, s.context, s.backoff, s.clock);
        // Once the answer is held, the push has reached the service but its id is still to come.
        // What the user does has to fall into this gap; acting earlier or releasing sooner would
        // test another order of events.
        QVERIFY(AsyncTest::waitUntil([&] { return s.server.heldAnswers() == 1; }));
        if (during == QLatin1String("erase"))
            QVERIFY(eraseLocalData(*s.prefs, s.context));
        // The text in the row is read from both ends: "take out" toggles once, "take out, put
        // back" twice, and "erase" or nothing not at all.
        if (during.startsWith(QLatin1String("take out")))
            toggle();
        if (during.endsWith(QLatin1String("put back")))
            toggle();
        s.server.release();
        QVERIFY(AsyncTest::run(std::move(pass)));
        // The test still holds the record, so the late id can be seen on it even when it has left
        // the store.
        QCOMPARE(record->remoteID, std::optional<qint64>(7));
        QVERIFY(!record->needsSync);
        if (after == QLatin1String("put back"))
            toggle();

        // The next passes pull a list that holds the mistake, after a restart too.
        s.remote = {SyncStand::pulled(7, QStringLiteral("I goed"), QStringLiteral("I went"))};
        // Replaced only now that the pass has ended, because that pass was started with the old
        // object.
        s.prefs = std::make_unique<Preferences>(SettingsValues::openDomain(QStringLiteral("sync-test")),
                                                [] { return QStringList(); });
        for (int pass = 0; pass < 2; ++pass)
            QCOMPARE(s.pass(), QString());
        QCOMPARE(s.prefs->deletedRemoteMistakeIDs().contains(7), deleted);
        // What the file holds, read as a new start reads it.
        const QString copy = s.settings.path() + QStringLiteral("/restart.ini");
        QVERIFY(QFile::copy(s.settings.fileFor(QStringLiteral("sync-test")), copy));
        QSettings restarted(copy, QSettings::IniFormat);
        const auto written = SettingsValues::readIntegerList(restarted, QStringLiteral("deletedRemoteMistakeIDs"));
        QCOMPARE(written.value_or(QList<qint64>()).contains(7), deleted);
        const auto mistakes = allMistakes(s.context);
        QCOMPARE(mistakes.size(), kept);
        for (const auto &mistake : mistakes)
            QCOMPARE(mistake->remoteID, std::optional<qint64>(7));
        // Putting the mistake back after the answer must not mark it for another push.
        QCOMPARE(s.pushedTexts.size(), 1);
    }

    void recordingARunCountsSightings()
    {
        SessionFixture f;
        f.goLive();
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        // The session reaches the store only through this callback, which holds a reference to the
        // context. The container is declared before the session and so outlives it.
        auto session = std::make_unique<CorrectionSession>(
            *f.router, *f.prefs, [&context](CorrectionSession &s, const CorrectionResult &result, std::optional<qint64> id) {
                return recordSessionResult(s, result, id, context);
            });
        session->reset(SourceContext{QStringLiteral("Mail"), QStringLiteral("org.example.mail"), 3, true});
        session->setInput(QStringLiteral(" I goed home. "));
        f.liveAPI->scripts.push_back({{StreamEvent::result(makeAnswer(QStringLiteral("I went home."))),
                                       StreamEvent::saved(9), StreamEvent::done(1, 1, QStringLiteral("run-1"))},
                                      {}});
        session->startFix();
        QVERIFY(AsyncTest::waitUntil([&] { return session->phase() == CorrectionPhase::done(); }));
        QCOMPARE(session->seenCount(), qint64(1));

        // The same mistake again, in other letter case, typed without a source.
        session->reset(std::nullopt);
        session->setInput(QStringLiteral("i GOED there"));
        CorrectionResult again = makeAnswer(QStringLiteral("I went there."));
        again.mistake->wrong = QStringLiteral("i GOED");
        again.mistake->fix = QStringLiteral("I WENT");
        // This run brings no "saved" event, so the id 9 checked below must have stayed from the
        // first run.
        f.liveAPI->scripts.push_back({{StreamEvent::result(again)}, {}});
        session->startFix();
        QVERIFY(AsyncTest::waitUntil([&] { return session->phase() == CorrectionPhase::done(); }));
        QCOMPARE(session->seenCount(), qint64(2));

        const auto mistakes = allMistakes(context);
        QCOMPARE(mistakes.size(), 1);
        QCOMPARE(mistakes[0]->seenCount, qint64(2));
        // A repeated sighting keeps the first spelling, the id and the source app of the mistake,
        // but takes over the latest sentence and raises the count.
        QCOMPARE(mistakes[0]->wrong, QStringLiteral("I goed"));
        QCOMPARE(mistakes[0]->original, QStringLiteral("i GOED there"));
        QCOMPARE(mistakes[0]->remoteID, std::optional<qint64>(9));
        QCOMPARE(mistakes[0]->sourceApp, std::optional<QString>(QStringLiteral("Mail")));
        QVERIFY(!mistakes[0]->needsSync);
        auto events = context.fetchAll<CheckEvent>();
        QCOMPARE(events.size(), 2);
        // The events are told apart by their source rather than by their position, as no order is
        // assumed.
        int withoutSource = 0;
        for (const auto &event : events) {
            if (!event->sourceApp) {
                ++withoutSource;
                QVERIFY(!event->sourceBundleID);
            } else {
                QCOMPARE(event->original, std::optional<QString>(QStringLiteral("I goed home.")));
            }
        }
        QCOMPARE(withoutSource, 1);

        // Neither mistake nor chunk: the event only, and 0 seen.
        session->setInput(QStringLiteral("All fine."));
        f.liveAPI->scripts.push_back(
            {{StreamEvent::result(makeAnswer(QStringLiteral("All fine."), InputMode::check, false))}, {}});
        session->startFix();
        QVERIFY(AsyncTest::waitUntil([&] { return session->phase() == CorrectionPhase::done(); }));
        QCOMPARE(session->seenCount(), qint64(0));
        // The event is recorded even though no mistake was stored or counted.
        QCOMPARE(context.fetchAll<CheckEvent>().size(), 3);
    }

    void retriesCountOnTheMistakeElseTheChunk()
    {
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        CorrectionResult result = makeAnswer(QStringLiteral("I went."));
        result.chunk = Chunk(QStringLiteral("By the way"), QString(), QString(), QString());
        // Stores one mistake and one chunk from the same result, so a retry has two places it
        // could count on.
        recordCheck(QStringLiteral("x"), result, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, true,
                    base, context);
        recordRetryResult(result, true, context);
        auto mistake = allMistakes(context).first();
        auto chunk = allChunks(context).first();
        QCOMPARE(mistake->retries, qint64(1));
        QCOMPARE(mistake->retriesCorrect, qint64(1));
        // The mistake matched, so the chunk is left alone: a retry counts in one place only.
        QCOMPARE(chunk->retries, qint64(0));

        CorrectionResult other = result;
        // The wrong part is the same but the fix is not, so no stored mistake matches and the
        // retry falls to the chunk, which is found despite its letter case.
        other.mistake->fix = QStringLiteral("I have gone");
        other.chunk->english = QStringLiteral("by THE way");
        recordRetryResult(other, false, context);
        QCOMPARE(mistake->retries, qint64(1));
        QCOMPARE(chunk->retries, qint64(1));
        // A failed retry raises the number of retries but not that of the correct ones.
        QCOMPARE(chunk->retriesCorrect, qint64(0));
        // The test never saves, so the recording functions must have done it themselves.
        QVERIFY(!context.hasChanges());
    }
};

// The include of the moc output below is needed because a class with Q_OBJECT is defined in a
// source file instead of a header.
FEXLO_TEST(MistakeSyncTest)
#include "MistakeSyncTest.moc"
