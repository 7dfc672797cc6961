/*
 * Drives the advanced settings pane and checks the texts, switches and stored values behind its
 * server, AI, sync and erase controls. Advanced builds the chain for a test: a loopback HTTP
 * server, preferences that point at it, a router that makes real live clients, and the pane on
 * top. A test acts through the pane, waits for testFinished where the action starts a server test,
 * then compares the pane with what the fixture reads back from storage. FakeSync replaces real
 * syncing, so its state moves when the test calls set().
 */
#include "app/settings/AdvancedPaneModel.h"
#include "app/settings/SyncControl.h"
#include "app/services/APIRouter.h"
#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"
#include "app/store/RecordRows.h"
#include "app/store/StoreQueries.h"
#include "core/client/Brand.h"
#include "core/client/LiveAPIClient.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestAPI.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>
#include <QSqlQuery>

using Answer = LoopbackHttpServer::Answer;

namespace {

// A sync the test drives by hand.
class FakeSync final : public SyncControl
{
public:
    bool running = false;
    // Empty means the last sync did not fail; a value is the failure text that the pane builds its
    // warning from.
    std::optional<QString> error;
    int started = 0;

    bool syncing() const override { return running; }
    std::optional<QString> lastSyncError() const override { return error; }
    // Counts the request and leaves `running` alone, so a test can tell whether the pane passed a
    // click on without the click changing the pane's state.
    void sync() override { ++started; }
    // Both fields are written before the one signal, so a slot that reads them back sees the new
    // pair and never half of it. A test counts on exactly one emission per call.
    void set(bool value, std::optional<QString> text)
    {
        running = value;
        error = std::move(text);
        Q_EMIT changed();
    }
};

// The settings pane over a router whose every address is one loopback stand-in.
struct Advanced : SettingsFixture
{
    // Held by pointer so that a test can destroy the server halfway and leave its address dead.
    std::unique_ptr<LoopbackHttpServer> server = std::make_unique<LoopbackHttpServer>();
    // Needs the server above to be constructed first, because members are initialised in the order
    // they are declared. The copy stays usable after the server is gone.
    QUrl url = server->baseUrl();
    std::unique_ptr<APIRouter> router;
    FakeSync sync;
    // Declared after the router and the sync it is given, so it is destroyed before them.
    std::unique_ptr<AdvancedPaneModel> pane;
    // Numbers the stored words w1, w2 and so on, so that no two rows share a word.
    int made = 0;

    // `tokenNotKeptEarlier`: an earlier start's keyring refused this account's token.
    explicit Advanced(bool tokenNotKeptEarlier = false)
    {
        // The health path answers with success and any other path with 404, so a "Connected"
        // status can rest on nothing but the health request.
        server->setHandler([](const LoopbackHttpServer::Request &request) {
            return request.path == "/health" ? Answer::json(200, R"({"ok":true})") : Answer::json(404, "{}");
        });
        // Address and account go in before the router and the pane are built, so neither of them
        // starts from unset preferences.
        prefs.setBaseURL(url.toString());
        prefs.setUserID(QStringLiteral("kiv"));
        if (tokenNotKeptEarlier)
            prefs.setDeviceTokenNotKeptFor(QStringLiteral("kiv"));
        APIRouter::Backends backends;
        backends.addresses = {url, url, url, url};
        backends.clock = &clock;
        backends.tokens = std::make_shared<DeviceTokenStore>(std::nullopt, false);
        // The live side is the real client, so the connection tests make real HTTP requests to the
        // loopback server. The offline side below is a test double.
        backends.makeLive = [](const QUrl &base, const QString &userID) -> std::shared_ptr<FexloAPI> {
            return std::make_shared<LiveAPIClient>(base, userID, LiveAPIClient::warmSession());
        };
        backends.makeOffline = [] { return std::make_shared<TestAPI>(); };
        router = std::make_unique<APIRouter>(prefs, std::move(backends));
        pane = std::make_unique<AdvancedPaneModel>(prefs, *router, context(), &sync);
    }

    // Runs one server test from the pane and waits for it.
    bool test(const std::function<void()> &start)
    {
        // The spy is attached before `start` runs and its count is read before waiting. wait()
        // notices only later emissions, so a test that finished inside `start` would otherwise
        // cost ten seconds and be reported as a failure. False means that nothing finished in that
        // time.
        QSignalSpy finished(pane.get(), &AdvancedPaneModel::testFinished);
        start();
        return finished.count() >= 1 || finished.wait(10000);
    }

    // Adds one mistake and one chunk under the same new word, so each call raises both saved
    // counts by one. A mistake without a `remoteID` has no server copy to delete later.
    void store(std::optional<qint64> remoteID, bool needsSync)
    {
        const QString word = QStringLiteral("w%1").arg(++made);
        context().insert(std::make_shared<MistakeRecord>(word, word, Mistake(word, word, "c", "", ""), std::nullopt,
                                                         remoteID, needsSync, clock.now()));
        context().insert(std::make_shared<ChunkRecord>(Chunk(word, word, "", ""), std::nullopt, clock.now()));
        // QVERIFY returns from this helper alone: a failed save is recorded as a test failure, but
        // the calling test runs on.
        QVERIFY(context().save());
    }
};

} // namespace

class AdvancedPaneModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverStatusFollowsEachTest()
    {
        Advanced a;
        a.prefs.setAiConsentVersion(1);
        QCOMPARE(a.pane->statusText(), QStringLiteral("Checking…"));
        QCOMPARE(a.pane->statusKind(), QStringLiteral("checking"));
        QSignalSpy changed(a.pane.get(), &AdvancedPaneModel::changed);
        QVERIFY(a.test([&] { a.pane->test(); }));
        QCOMPARE(a.pane->statusText(), QStringLiteral("Connected"));
        QVERIFY(!a.pane->testing());
        QCOMPARE(a.pane->testText(), QStringLiteral("Test"));

        a.server.reset(); // the stand-in stops
        // The same address now has no listener, so the earlier "Connected" must give way and not
        // linger.
        QVERIFY(a.test([&] { a.pane->test(); }));
        QCOMPARE(a.pane->statusText(), QStringLiteral("Can't reach server"));
        QCOMPARE(a.pane->statusKind(), QStringLiteral("offline"));

        QVERIFY(a.test([&] { a.pane->setWorkOffline(true); })); // the change tests by itself
        // The server is still stopped here, yet the text names the user's choice: working offline
        // takes precedence over an unreachable server.
        QCOMPARE(a.pane->statusText(), QStringLiteral("Offline (by choice)"));
        QVERIFY(a.pane->aiOn()); // the AI switch keeps its place
        QCOMPARE(a.stored(QStringLiteral("forceOffline")).toString(), QStringLiteral("true"));
    }

    // An earlier start found that the keyring could not keep this computer's sign-in: the
    // status says so under "Connected", in plain words, until a token is kept.
    void statusTellsWhenTheSignInIsNotRemembered_data()
    {
        QTest::addColumn<bool>("notKeptEarlier");
        QTest::newRow("kept") << false;
        QTest::newRow("not kept at an earlier start") << true;
    }
    void statusTellsWhenTheSignInIsNotRemembered()
    {
        QFETCH(bool, notKeptEarlier);
        Advanced a(notKeptEarlier);
        a.prefs.setAiConsentVersion(1);
        QVERIFY(a.test([&] { a.pane->test(); }));
        QCOMPARE(a.pane->statusText(), QStringLiteral("Connected"));
        // One comparison covers both rows: the note must hold the sentence when the token was not
        // kept and must lack it otherwise, while the status reads "Connected" in both.
        QCOMPARE(a.pane->keyringNote().contains(QLatin1String("can't remember its sign-in")), notKeptEarlier);
    }

    void testingShowsWhileTheRouterAnswers()
    {
        Advanced a;
        a.pane->test();
        // Read before the event loop runs again, so test() has to mark itself as running before it
        // returns and not when the request gets going.
        QVERIFY(a.pane->testing());
        QCOMPARE(a.pane->testText(), QStringLiteral("Testing…"));
        QVERIFY(AsyncTest::waitUntil([&] { return !a.pane->testing(); }));
    }

    void aiSwitch_data()
    {
        QTest::addColumn<int>("consentBefore");
        QTest::addColumn<bool>("switchTo");
        QTest::addColumn<QString>("storedVersion");
        QTest::addColumn<bool>("syncEnabled");
        // Consent goes from version 0 to 1 when the switch is turned on, and back to 0 when it is
        // turned off.
        QTest::newRow("turned on") << 0 << true << "1" << true;
        QTest::newRow("turned off: Sync Now disabled though connected") << 1 << false << "0" << false;
    }
    void aiSwitch()
    {
        QFETCH(int, consentBefore);
        QFETCH(bool, switchTo);
        QFETCH(QString, storedVersion);
        QFETCH(bool, syncEnabled);
        Advanced a;
        a.prefs.setAiConsentVersion(consentBefore);
        // No explicit test() call is needed: changing the switch starts a server test, and the
        // helper waits for that one.
        QVERIFY(a.test([&] { a.pane->setAiOn(switchTo); }));
        QCOMPARE(a.stored(QStringLiteral("aiConsentVersion")).toString(), storedVersion);
        // Turning the switch either way counts as having answered the consent question, so the
        // flag is true in both rows.
        QCOMPARE(a.stored(QStringLiteral("aiConsentAsked")).toString(), QStringLiteral("true"));
        QCOMPARE(a.pane->statusText(), QStringLiteral("Connected"));
        QCOMPARE(a.pane->syncEnabled(), syncEnabled);
        // Called in both rows although the button is disabled in one. The pane itself has to hold
        // the request back: `started` is 1 with AI on and stays 0 with AI off.
        a.pane->sync();
        QCOMPARE(a.sync.started, syncEnabled ? 1 : 0);
    }

    void syncButtonAndWarningFollowTheSync_data()
    {
        QTest::addColumn<bool>("syncing");
        // An invalid QVariant stands for no error, because a test column of strings could not tell
        // that from an empty message.
        QTest::addColumn<QVariant>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("warning");
        QTest::newRow("idle") << false << QVariant() << "Sync Now" << true << "";
        QTest::newRow("running") << true << QVariant() << "Syncing…" << false << "";
        // The button stays enabled after a failure so that the user can retry at once, and the
        // sync's own sentence is placed inside the warning.
        QTest::newRow("failed") << false << QVariant("The server said no.") << "Sync Now" << true
                                << "Last sync didn't finish: The server said no. It retries in a few minutes.";
    }
    void syncButtonAndWarningFollowTheSync()
    {
        QFETCH(bool, syncing);
        QFETCH(QVariant, error);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(QString, warning);
        Advanced a;
        a.prefs.setAiConsentVersion(1);
        // Brings the pane to a connected state with consent given, so that the rows differ in
        // nothing but the state of the sync.
        QVERIFY(a.test([&] { a.pane->test(); }));
        // Created after the server test, whose own change signals would otherwise be added to the
        // count below.
        QSignalSpy changed(a.pane.get(), &AdvancedPaneModel::changed);
        a.sync.set(syncing, error.isValid() ? std::optional(error.toString()) : std::nullopt);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(a.pane->syncText(), text);
        QCOMPARE(a.pane->syncEnabled(), enabled);
        QCOMPARE(a.pane->syncWarning(), warning);
        a.sync.set(false, std::nullopt); // a later good sync clears the warning
        QVERIFY(a.pane->syncWarning().isEmpty());
    }

    void withoutASyncThereIsNoButton()
    {
        Advanced a;
        // A second pane over the same router, this time with a null sync. It must report the sync
        // as unavailable and disabled without needing the object.
        AdvancedPaneModel pane(a.prefs, *a.router, a.context(), nullptr);
        QVERIFY(!pane.syncAvailable());
        QVERIFY(!pane.syncEnabled());
    }

    void erase_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("message");
        // Erasing remembers the remote ID of the deleted mistake: 7 joins the 4 that was already
        // there. The other mistake has no remote ID and adds nothing.
        QTest::newRow("erased") << false << "0 mistakes · 0 chunks" << "0" << QList<qint64>({4, 7}) << "";
        // A refused erase must be all or nothing, so both counts, the waiting number and the list
        // {4} stay as they were.
        QTest::newRow("the store refuses: nothing changes")
            << true << "2 mistakes · 2 chunks" << "1" << QList<qint64>({4})
            << "The local data could not be erased. Nothing was changed; try again.";
    }
    void erase()
    {
        QFETCH(bool, refused);
        QFETCH(QString, saved);
        QFETCH(QString, waiting);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, message);
        Advanced a;
        a.prefs.setDeletedRemoteMistakeIDs({4});
        QCOMPARE(a.pane->savedText(), QStringLiteral("0 mistakes · 0 chunks"));
        QCOMPARE(a.pane->waitingText(), QStringLiteral("0"));
        // The first mistake is already synced under ID 7 and the second still waits to be sent,
        // which gives two saved but one waiting.
        a.store(7, false);
        a.store(std::nullopt, true);
        QCOMPARE(a.pane->savedText(), QStringLiteral("2 mistakes · 2 chunks"));
        QCOMPARE(a.pane->waitingText(), QStringLiteral("1"));
        // The trigger makes SQLite abort the deletion of a chunk. Mistakes must survive as well,
        // so an erase that has already removed them has to be rolled back.
        if (refused) {
            QSqlQuery query(a.context().database());
            QVERIFY(query.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'no'); END")
                                   .arg(QLatin1String(RecordRows<ChunkRecord>::table))));
        }
        a.pane->erase();
        QCOMPARE(a.pane->savedText(), saved);
        QCOMPARE(a.pane->waitingText(), waiting);
        QList<qint64> kept = a.prefs.deletedRemoteMistakeIDs().values();
        // The IDs come out of a container in no promised order, so they are sorted before the
        // lists are compared.
        std::sort(kept.begin(), kept.end());
        QCOMPARE(kept, ids);
        QCOMPARE(a.pane->eraseMessage(), message);
        // Holds for the refused row too: deletions left pending in the context would be carried
        // out by the next unrelated save.
        QVERIFY(!a.context().hasChanges());
    }

    void fixedTexts()
    {
        QCOMPARE(AdvancedPaneModel::aiDetail().count(QStringLiteral(", ")), 2); // the three services on one line
        QCOMPARE(AdvancedPaneModel::baseURLPlaceholder(), Brand::defaultBaseURL().toString());
    }
};

// The moc include below has to stay, because the Q_OBJECT class is defined in this source file and
// not in a header.
FEXLO_TEST(AdvancedPaneModelTest)
#include "AdvancedPaneModelTest.moc"
