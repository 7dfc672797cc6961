/*
 * Runs the application model against an HTTP server on the loopback interface and checks what it
 * sends, keeps and reports when it syncs mistakes, queued feedback and drill answers. SyncRig owns
 * the server and an AppModelFixture whose model it replaces with one that uses LiveAPIClient.
 * goLive() comes before a pass that should reach the server, because a pass without a live client
 * sends nothing; the tests then read the server's list of requests, the store or the model's
 * state. The sync loop waits on the fixture's fake clock, while network answers arrive in real
 * time. Two tests use the fixture alone.
 */
#include "app/store/StoreQueries.h"
#include "core/client/LiveAPIClient.h"
#include "tests/app/shell/AppModelFixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <new>
#include <stdexcept>

// Registers std::exception_ptr with Qt's meta-type system, through which the columns of test data
// are stored. The macro has to stand at global scope, hence its place before the namespace.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

using namespace std::chrono_literals;
using Answer = LoopbackHttpServer::Answer;
const QString unreachableText = QStringLiteral("Can't reach Quendix. Check your connection.");

// The model with its live client on a loopback stand-in of the service: healthy, mistakes
// listed from `remote`, every correction saved under a new id, and feedback, drill answers
// and the mistakes list answered as the test says.
struct SyncRig
{
    // Declared before the fixture, so it is destroyed after it: the model and its client are gone
    // before the server they talk to.
    LoopbackHttpServer server;
    AppModelFixture f;
    QList<QJsonObject> remote;
    Answer feedbackAnswer = Answer::json(200, "{}");
    bool down = false; // every request's connection is cut
    bool dropMistakes = false;
    bool holdMistakes = false;
    // Handed out by /correct, first 500, then 501 and so on, well apart from the id 77 that a test
    // puts into `remote`.
    qint64 nextID = 500;

    // `consent` is written as the consent version: 1 for given, 0 for not given. The handler
    // captures this, so a rig has to stay where it was made.
    explicit SyncRig(int consent = 1)
    {
        // Runs for each request and reads the flags at that moment, so a test can change them
        // between two requests. `down` is asked first and cuts even the health check; a path that
        // no branch knows gets a 404.
        server.setHandler([this](const LoopbackHttpServer::Request &request) {
            if (down)
                return Answer::dropped();
            if (request.path == "/health")
                return Answer::json(200, R"({"ok":true})");
            if (request.path == "/feedback")
                return feedbackAnswer;
            if (request.path.startsWith("/drill/"))
                return Answer::json(200, R"({"correct":true})");
            if (request.path == "/correct") {
                // A stream of three events, each ended by a blank line: the corrected text, the id
                // it was saved under, and the end. nextID++ uses the id and then raises it, so
                // each correction gets its own.
                QByteArray body = "event: result\ndata: {\"corrected\":\"fixed\",\"mode\":\"check\"}\n\n"
                                  "event: saved\ndata: {\"mistake_id\":" + QByteArray::number(nextID++) + "}\n\n"
                                  "event: done\ndata: {}\n\n";
                return Answer::status(200, body, "text/event-stream");
            }
            if (request.path == "/mistakes") {
                if (dropMistakes)
                    return Answer::dropped();
                QJsonArray items;
                for (const QJsonObject &item : remote)
                    items.append(item);
                const QByteArray body = QJsonDocument(QJsonObject{{"items", items}}).toJson();
                if (!holdMistakes)
                    return Answer::json(200, body);
                // The answer is held until release(), which keeps a pass running for as long as a
                // test needs. It is written out raw, so Content-Length has to be worked out from
                // the body here.
                return Answer().hold().write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
            }
            return Answer::json(404, "{}");
        });
        AppServices services = f.services();
        const QUrl base = server.baseUrl();
        // Takes the place of the fixture's scripted live client. The URL and user id passed in are
        // ignored. The server's address is captured by value, since the function can be called
        // long after this constructor's locals are gone.
        services.backends.makeLive = [base](const QUrl &, const QString &) -> std::shared_ptr<FexloAPI> {
            return std::make_shared<LiveAPIClient>(base, QStringLiteral("u-1"), LiveAPIClient::warmSession());
        };
        auto prefs = std::make_unique<Preferences>(SettingsValues::openDomain(Preferences::scratchSuite),
                                                   [] { return QStringList(); });
        prefs->setBaseURL(base.toString());
        prefs->setOnboardingDone(true);
        prefs->setAiConsentAsked(true);
        prefs->setAiConsentVersion(consent);
        // The services still point at the clock and the fakes inside f, so the new model goes back
        // into f, whose destructor ends it while they exist.
        f.model = std::make_unique<AppModel>(std::move(prefs), makeModelContainer(true), services);
    }

    AppModel &model() { return *f.model; }
    // True when the refresh finished and left a live client; a refresh can finish without one when
    // the service does not answer.
    bool goLive() { return AsyncTest::run(model().router().refresh()) && model().router().live() != nullptr; }

    // Matches the whole path: /drill/42/answer would not be counted under /drill.
    int requests(const QByteArray &path) const
    {
        int count = 0;
        for (const auto &request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
    // Keeps the order in which the server got the requests, which the test of the queued feedback
    // compares.
    QStringList feedbackRuns() const
    {
        QStringList runs;
        for (const auto &request : server.requests())
            if (request.path == "/feedback")
                runs.append(QJsonDocument::fromJson(request.body).object().value("run_id").toString());
        return runs;
    }
    // Lets the clock run on by `by` and the loop's pass, if one starts, end.
    void advance(std::chrono::milliseconds by)
    {
        // The first settle lets waits that came due resume and start a pass, whose network answers
        // are then waited for in real time. The last settle gives what follows the pass its turn
        // before the clock moves again.
        f.clock.advance(by);
        AppModelFixture::settle();
        AsyncTest::waitUntil([this] { return !model().syncing(); });
        AppModelFixture::settle();
    }

    static QJsonObject pulled(qint64 id, const QString &wrong, const QString &fix)
    {
        return {{"id", id},          {"original_sentence", "I " + wrong + " home"}, {"corrected_sentence", "I " + fix + " home"},
                {"wrong", wrong},    {"fix", fix},
                {"category", "verb"}, {"explanation", "x"},
                {"last_seen_at", "2026-03-01T08:30:15Z"}, {"seen_count", 2}};
    }
};

// AsyncTest::run gives an empty optional when the task does not finish. That becomes a rejection
// with the text timeout, so a caller that expects queued or sent fails instead of reading an empty
// value.
FeedbackOutcome sendNow(AppModel &model, const QString &runID)
{
    auto outcome = AsyncTest::run(model.sendFeedback(runID, FeedbackVerdict::badFix, std::nullopt));
    return outcome.value_or(FeedbackOutcome::rejected(QStringLiteral("timeout")));
}

} // namespace

class AppModelSyncTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { NativeLanguage::setCurrent(NativeLanguage::tr); }

    void loopRunsAfterThreeSecondsThenEveryInterval()
    {
        SyncRig rig;
        // The loop's first wait is on the fake clock, which stands still during goLive(), however
        // long the refresh takes.
        rig.model().start();
        QVERIFY(rig.goLive());
        // Each boundary is tried from both sides: no request at 2999 ms and the first at 3000 ms,
        // then no second one 1 ms short of syncInterval and one when it is full.
        rig.advance(2999ms);
        QCOMPARE(rig.requests("/mistakes"), 0);
        rig.advance(1ms);
        QCOMPARE(rig.requests("/mistakes"), 1);
        rig.advance(AppModel::syncInterval - 1ms);
        QCOMPARE(rig.requests("/mistakes"), 1);
        rig.advance(1ms);
        QCOMPARE(rig.requests("/mistakes"), 2);
        QCOMPARE(rig.model().lastSyncError(), std::nullopt);
    }

    void passNeedsConsentALiveClientAndNoPassRunning_data()
    {
        QTest::addColumn<int>("consent");
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("passes");
        QTest::newRow("consent and live") << 1 << true << 1;
        QTest::newRow("no consent") << 0 << true << 0;
        QTest::newRow("no live client") << 1 << false << 0;
    }
    void passNeedsConsentALiveClientAndNoPassRunning()
    {
        QFETCH(int, consent);
        QFETCH(bool, live);
        QFETCH(int, passes);
        SyncRig rig(1);
        if (live)
            QVERIFY(rig.goLive());
        // Consent is changed after going live, so the row without consent still has a live client
        // and is stopped by consent alone.
        rig.model().prefs().setAiConsentVersion(consent);
        QSignalSpy syncing(&rig.model(), &AppModel::syncingChanged);
        QVERIFY(AsyncTest::run(rig.model().sync()));
        QCOMPARE(rig.requests("/mistakes"), passes);
        // A pass signals twice, as it starts and as it ends. One that is refused does not signal,
        // hence 0 for 0 passes.
        QCOMPARE(syncing.size(), passes * 2);
        QVERIFY(!rig.model().syncing());
    }

    void syncNowDuringAPassReturnsAtOnce()
    {
        SyncRig rig;
        rig.holdMistakes = true;
        QVERIFY(rig.goLive());
        // A QCoro task starts running when it is called and goes on until its first wait, so the
        // pass is under way while the test holds the task.
        QCoro::Task<void> first = rig.model().sync();
        // Once the server holds the answer, the first pass is surely in the middle of its work and
        // cannot end before release().
        QVERIFY(AsyncTest::waitUntil([&] { return rig.server.heldAnswers() == 1; }));
        QVERIFY(rig.model().syncing());
        QCoro::Task<void> second = rig.model().sync();
        // Ready at once means that the second call did not wait for the first pass; the single
        // /mistakes request counted at the end shows that it started none of its own.
        QVERIFY(second.isReady());
        rig.server.release();
        QVERIFY(AsyncTest::run(std::move(first)));
        QVERIFY(!rig.model().syncing());
        QCOMPARE(rig.requests("/mistakes"), 1);
    }

    void unreachableServerSetsTheErrorAndGoesOffline()
    {
        SyncRig rig;
        QVERIFY(rig.goLive());
        // Set after the refresh got through, so the failure falls inside the pass and not in the
        // search for the service.
        rig.dropMistakes = true;
        QVERIFY(AsyncTest::run(rig.model().sync()));
        QCOMPARE(rig.model().lastSyncError(), std::optional<QString>(unreachableText));
        QVERIFY(!rig.model().router().live());
        QCOMPARE(rig.model().router().connection(), APIRouter::Connection::offline());

        // The next pass that goes through clears the error.
        rig.dropMistakes = false;
        // The failed pass left the router offline, and a pass without a live client sends nothing,
        // so the router has to find the service again first.
        QVERIFY(rig.goLive());
        QVERIFY(AsyncTest::run(rig.model().sync()));
        QCOMPARE(rig.model().lastSyncError(), std::nullopt);
    }

    // The settings pane shows the last sync error as it is: only a service error has a
    // text of its own; anything else (an exception's name, a library's wording) is told
    // in the general sentence.
    void failedPassShowsTheUserTextNeverAnExceptionsOwn_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("out of memory") << std::make_exception_ptr(std::bad_alloc()) << "Something went wrong.";
        QTest::newRow("a library's wording") << std::make_exception_ptr(std::runtime_error("database is locked"))
                                             << "Something went wrong.";
        // The raw message given here must not appear in the text shown.
        QTest::newRow("service error") << std::make_exception_ptr(APIError::http(503, "paused", "raw message"))
                                       << "Quendix is paused for a moment. Try again soon.";
    }
    void failedPassShowsTheUserTextNeverAnExceptionsOwn()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, shown);
        AppModelFixture f;
        // The scripted client carries the error, so no network is needed. The refresh must still
        // come out live, or the pass would do nothing and leave no error to compare.
        f.liveAPI->mistakesError = error;
        QVERIFY(AsyncTest::run(f.model->router().refresh()));
        QVERIFY(f.model->router().live());
        QVERIFY(AsyncTest::run(f.model->sync()));
        QCOMPARE(f.model->lastSyncError(), std::optional<QString>(shown));
        QVERIFY(!f.model->syncing());
    }

    void offlineWorkReachesTheServerAndServerMistakesArrive()
    {
        SyncRig rig;
        ModelContext &context = rig.model().container().mainContext();
        // The test keeps this shared pointer and so sees the sync change the stored record itself:
        // needsSync goes off and remoteID is filled in.
        auto offline = std::make_shared<MistakeRecord>(
            QStringLiteral("She go to school"), QStringLiteral("She goes to school"),
            Mistake(QStringLiteral("go"), QStringLiteral("goes"), QStringLiteral("verb"), QString(), QString()),
            std::nullopt, std::nullopt, true, rig.f.clock.now());
        context.insert(offline);
        QVERIFY(context.save());
        rig.remote = {SyncRig::pulled(77, QStringLiteral("buyed"), QStringLiteral("bought"))};
        QVERIFY(rig.goLive());
        QVERIFY(AsyncTest::run(rig.model().sync()));

        // The record goes out as a correction, and the id in the saved event, 500 as the first one
        // handed out, becomes its remoteID.
        QCOMPARE(rig.requests("/correct"), 1);
        QVERIFY(!offline->needsSync);
        QCOMPARE(offline->remoteID, std::optional<qint64>(500));
        // The flag is or-ed over the records, so it stays true once one of them matches both the
        // id and the wrong word.
        bool imported = false;
        for (const auto &record : allMistakes(context))
            imported |= record->remoteID == std::optional<qint64>(77) && record->wrong == QLatin1String("buyed");
        QVERIFY(imported);
    }

    // With consent given and the service out of reach, the local helper answers (marked
    // offline, its mistake kept for the sync) and the check looks for the service again;
    // once it is back, the next check is live and the sync sends the earlier mistake.
    void checksWhileTheServiceIsAwayAreAnsweredOfflineAndSyncedLater()
    {
        SyncRig rig;
        rig.down = true;
        QVERIFY(AsyncTest::run(rig.model().router().refresh()));
        QCOMPARE(rig.model().router().connection(), APIRouter::Connection::offline());
        CorrectionSession &session = rig.model().session();
        // Runs one check from its opening to the done phase and gives false if that phase does not
        // come in time. For an offline answer, a script has to be queued before the call.
        const auto check = [&rig, &session](const QString &text) {
            rig.model().checkText();
            session.setInput(text);
            session.startFix();
            return rig.f.waitForPhase(CorrectionPhase::Kind::done);
        };

        rig.f.offlineAPI->scripts.push_back(answerScript(QStringLiteral("I went home.")));
        QVERIFY(check(QStringLiteral("I goed home.")));
        QVERIFY(session.usedOffline());
        ModelContext &context = rig.model().container().mainContext();
        const QList<std::shared_ptr<MistakeRecord>> stored = allMistakes(context);
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored.first()->needsSync);
        // That check looked for the service again, which is still away.
        QVERIFY(AsyncTest::waitUntil([&] { return !rig.model().router().isRefreshing(); }));
        QCOMPARE(rig.model().router().connection(), APIRouter::Connection::offline());

        rig.down = false;
        rig.f.offlineAPI->scripts.push_back(answerScript(QStringLiteral("I went home.")));
        QVERIFY(check(QStringLiteral("I goed home.")));
        QVERIFY(session.usedOffline()); // answered before the new check ended
        QVERIFY(AsyncTest::waitUntil([&] { return rig.model().router().live() != nullptr; }));

        // No offline script is queued for this check: its answer comes from the server.
        QVERIFY(check(QStringLiteral("Is it fixed?")));
        QVERIFY(!session.usedOffline());
        QCOMPARE(rig.requests("/correct"), 1);
        // Counted, not assumed: the same sentence was checked twice offline, and the test leaves
        // open whether that makes one record or two. With two waiting, /correct ends at 3
        // requests: one live check and two sent by the pass.
        int waiting = 0;
        for (const auto &record : allMistakes(context))
            waiting += record->needsSync ? 1 : 0;
        QVERIFY(waiting >= 1);
        QVERIFY(AsyncTest::run(rig.model().sync()));
        QCOMPARE(rig.model().lastSyncError(), std::nullopt);
        QCOMPARE(rig.requests("/correct"), 1 + waiting);
        for (const auto &record : allMistakes(context))
            QVERIFY(!record->needsSync);
        QVERIFY(stored.first()->remoteID.has_value());
    }

    void queuedFeedbackIsSentInOrderByTheNextPass()
    {
        SyncRig rig(0);
        // Without consent each one is queued and nothing goes out. Consent and a live client then
        // let a single pass send the three in the order they were queued.
        for (const char *run : {"run-a", "run-b", "run-c"})
            QCOMPARE(sendNow(rig.model(), QString::fromLatin1(run)).kind(), FeedbackOutcome::Kind::queued);
        QCOMPARE(rig.requests("/feedback"), 0);
        rig.model().prefs().setAiConsentVersion(1);
        QVERIFY(rig.goLive());
        QVERIFY(AsyncTest::run(rig.model().sync()));
        QCOMPARE(rig.feedbackRuns(), (QStringList{"run-a", "run-b", "run-c"}));
        QVERIFY(rig.model().feedbackOutbox().pending().isEmpty());
    }

    void feedbackOutcomes_data()
    {
        QTest::addColumn<int>("consent");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("pending");
        // Nothing is sent in this row, so its status of 200 plays no part.
        QTest::newRow("without consent it waits") << 0 << 200 << int(FeedbackOutcome::Kind::queued) << 1;
        QTest::newRow("delivered") << 1 << 200 << int(FeedbackOutcome::Kind::sent) << 0;
        // A 400 is taken as final and the feedback is dropped; a 503 may pass, so in the next row
        // it stays in the outbox.
        QTest::newRow("refused for good") << 1 << 400 << int(FeedbackOutcome::Kind::rejected) << 0;
        QTest::newRow("server trouble keeps it") << 1 << 503 << int(FeedbackOutcome::Kind::queued) << 1;
    }
    void feedbackOutcomes()
    {
        QFETCH(int, consent);
        QFETCH(int, status);
        QFETCH(int, kind);
        QFETCH(int, pending);
        SyncRig rig;
        QVERIFY(rig.goLive());
        rig.model().prefs().setAiConsentVersion(consent);
        // The body is the same for each status, so the outcome turns on the status alone.
        rig.feedbackAnswer = Answer::json(status, R"({"error":"bad","message":"No."})");
        const FeedbackOutcome outcome = sendNow(rig.model(), QStringLiteral("run-1"));
        QCOMPARE(int(outcome.kind()), kind);
        QCOMPARE(rig.model().feedbackOutbox().pending().size(), pending);
        // What waits is in the standard domain for the next start.
        QCOMPARE(rig.f.standard->contains(AppModel::feedbackOutboxKey), true);
    }

    void drillAnswersGoOutOnlyWithAnIdConsentAndALiveClient_data()
    {
        QTest::addColumn<std::optional<qint64>>("remoteID");
        QTest::addColumn<int>("consent");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("sent") << std::optional<qint64>(42) << 1 << true << QByteArray("/drill/42/answer");
        QTest::newRow("no server id") << std::optional<qint64>() << 1 << true << QByteArray();
        QTest::newRow("no consent") << std::optional<qint64>(42) << 0 << true << QByteArray();
        QTest::newRow("no live client") << std::optional<qint64>(42) << 1 << false << QByteArray();
    }
    void drillAnswersGoOutOnlyWithAnIdConsentAndALiveClient()
    {
        QFETCH(std::optional<qint64>, remoteID);
        QFETCH(int, consent);
        QFETCH(bool, live);
        QFETCH(QByteArray, sent);
        SyncRig rig;
        if (live)
            QVERIFY(rig.goLive());
        rig.model().prefs().setAiConsentVersion(consent);
        // Going live has already made requests, so the count is compared with this starting value
        // and not with 0.
        const int before = rig.server.requestCount();
        rig.model().sendDrillAnswer(remoteID, QStringLiteral("went"));
        // A request that must not come can only be given time to show up, here 50 ms. One that
        // must come is waited for, and then its path and body are checked.
        if (sent.isEmpty()) {
            QTest::qWait(50);
            QCOMPARE(rig.server.requestCount(), before);
        } else {
            QVERIFY(AsyncTest::waitUntil([&] { return rig.server.requestCount() == before + 1; }));
            QCOMPARE(rig.server.requests().last().path, sent);
            QCOMPARE(QJsonDocument::fromJson(rig.server.requests().last().body).object().value("answer").toString(),
                     QStringLiteral("went"));
        }
    }

    // A suspend holds the resume wait back; the wake puts the pause right at once.
    void pauseIsReappliedAtWake_data()
    {
        QTest::addColumn<int>("sleptMinutes");
        QTest::addColumn<bool>("paused");
        // The two rows fall on either side of the pause's end: it is over after 90 minutes and
        // still runs after 20.
        QTest::newRow("slept past the pause") << 90 << false;
        QTest::newRow("woke within the pause") << 20 << true;
    }
    void pauseIsReappliedAtWake()
    {
        QFETCH(int, sleptMinutes);
        QFETCH(bool, paused);
        AppModelFixture f;
        f.shortcuts->setShortcut(ShortcutName::checkText, suggestedCheckShortcut);
        // An empty handler is enough, as the test looks at whether the shortcut is registered and
        // not at what it runs.
        f.shortcuts->onKeyDown(ShortcutName::checkText, [] { });
        f.model->start();
        f.model->pauseForMenu();
        QVERIFY(!f.shortcuts->isRegistered(ShortcutName::checkText));
        // Moves the time without waking the sleepers: 90 minutes add 5400 seconds while the resume
        // wait still sleeps, so a pause that ends here was ended by didWake.
        f.clock.setNow(f.clock.now().addSecs(sleptMinutes * 60)); // the waits did not run
        Q_EMIT f.events.didWake();
        AppModelFixture::settle();
        QCOMPARE(f.model->isPaused(), paused);
        QCOMPARE(f.shortcuts->isRegistered(ShortcutName::checkText), !paused);
    }

    void profileStartPageNotifiesOnlyOnChange()
    {
        SyncRig rig;
        QSignalSpy changed(&rig.model(), &AppModel::profileStartPageChanged);
        // Six calls make four changes: verb, tense, today and none each differ from the page
        // before, while the second verb and the second nullopt repeat it and give no signal.
        rig.model().setProfileStartPage(ProfilePage::forCategory(QStringLiteral("verb")));
        rig.model().setProfileStartPage(ProfilePage::forCategory(QStringLiteral("verb")));
        rig.model().setProfileStartPage(ProfilePage::forCategory(QStringLiteral("tense")));
        rig.model().setProfileStartPage(ProfilePage::today());
        rig.model().setProfileStartPage(std::nullopt);
        rig.model().setProfileStartPage(std::nullopt);
        QCOMPARE(changed.size(), 4);
    }
};

FEXLO_TEST(AppModelSyncTest)
#include "AppModelSyncTest.moc"
