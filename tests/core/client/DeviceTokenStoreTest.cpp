/*
 * Checks the device token store against four kinds of keychain: a fake whose answers the test
 * picks, a real Secret Service, a bus without one, and a service that never replies. Tests look up
 * and set tokens through the store, then compare its cache with what the keychain was asked or now
 * holds. Throughout, a Lookup pairs an optional token with a "known" flag, which tells a confirmed
 * absence from a keychain that gave no verdict. The last three classes take their bus from
 * PrivateSecretService and put it into the state they need in initTestCase, before any store is
 * used.
 */
#include "core/client/DeviceTokenStore.h"
#include "core/system/Completion.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/PrivateSecretService.h"
#include "tests/support/TestRegistry.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <map>

using Lookup = DeviceTokenStore::Lookup;

namespace {

// A keychain whose answers the test sets, and which records every call. Its reads can be
// held until the test lets them answer.
class FakeKeychain final : public Keychain
{
public:
    // The call is recorded before the wait, so reads() counts a held read too. The item is looked
    // up after the wait, so a held read answers with what the keychain contains when it is
    // released.
    QCoro::Task<Read> read(QString, QString key) override
    {
        calls.append(QStringLiteral("read ") + key);
        if (holdReads) {
            Completion<> release;
            // The copy kept in the list is what answerHeldReads resolves to wake this coroutine.
            held.append(release);
            co_await release.wait();
        }
        if (auto it = items.find(key); it != items.end())
            co_return Read{Status::Ok, it->second};
        // readFailure applies to missing items only; an item that exists is returned whatever it
        // says.
        co_return Read{readFailure.value_or(Status::NotFound), {}};
    }
    // A failing write is still recorded, but leaves an earlier item untouched.
    QCoro::Task<Status> write(QString, QString key, QByteArray data) override
    {
        calls.append(QStringLiteral("write ") + key);
        if (!writesFail)
            items[key] = data;
        co_return writesFail ? Status::Failed : Status::Ok;
    }
    // Answers Ok even when there was nothing to remove.
    QCoro::Task<Status> remove(QString, QString key) override
    {
        calls.append(QStringLiteral("remove ") + key);
        items.erase(key);
        co_return Status::Ok;
    }
    int reads() const { return int(calls.filter(QStringLiteral("read ")).size()); }
    void answerHeldReads()
    {
        // The list is emptied before the loop. Resolving can resume a coroutine that starts
        // another held read, and its append must not change the list being walked.
        for (Completion<> &release : std::exchange(held, {}))
            release.resolve();
    }

    // Keyed by user id alone; the fake ignores the service name it is given.
    std::map<QString, QByteArray> items;
    std::optional<Status> readFailure; // what a read of a missing item answers
    bool writesFail = false;
    // While true, each new read waits until answerHeldReads is called.
    bool holdReads = false;
    QList<Completion<>> held;
    QStringList calls;
};

// Waits for the look-up and returns it. If it doesn't finish, the result carries a marker token,
// so comparing it with "no token, not known" fails instead of passing by accident.
Lookup lookupNow(DeviceTokenStore &store, const QString &userID)
{
    return AsyncTest::run(store.lookup(userID)).value_or(Lookup{QStringLiteral("(no answer)"), false});
}

} // namespace

// Lets the enum travel through QVariant, which the test data columns rely on.
Q_DECLARE_METATYPE(Keychain::Status)

// The cache and the keychain's answers, against a keychain whose answers we choose.
class DeviceTokenStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the settings of the store the program shares. Items are filed under the service name,
    // so a different name would no longer find tokens stored earlier.
    void sharedStoreUsesTheKeychainWithoutAccessGroup()
    {
        const auto store = DeviceTokenStore::shared();
        QCOMPARE(store.get(), DeviceTokenStore::shared().get());
        QVERIFY(store->usesKeychain());
        QVERIFY(!store->accessGroup());
        QVERIFY(!DeviceTokenStore::defaultAccessGroup);
        QCOMPARE(DeviceTokenStore::service, QStringLiteral("ai.tessolt.fexlo.device-token"));
    }

    // Every outcome is kept: the keychain is read once per id, whatever it answered.
    void lookupOutcomes_data()
    {
        QTest::addColumn<QByteArray>("stored"); // empty: no item
        QTest::addColumn<Keychain::Status>("missingAnswer");
        QTest::addColumn<QVariant>("token"); // null: none
        QTest::addColumn<bool>("known");

        // The non-ASCII letters check that the bytes are decoded as UTF-8. The missingAnswer
        // column has no effect in rows where an item is stored.
        QTest::newRow("item found") << QByteArray("tok-ğüş") << Keychain::Status::NotFound
                                    << QVariant(QStringLiteral("tok-ğüş")) << true;
        QTest::newRow("no such item: a known absence") << QByteArray() << Keychain::Status::NotFound << QVariant() << true;
        QTest::newRow("keychain failed: no verdict, not asked again")
            << QByteArray() << Keychain::Status::Failed << QVariant() << false;
        // The bytes 0xff and 0xfe can't occur in UTF-8. The keychain did answer, so this is a
        // known outcome without a token, not a failure.
        QTest::newRow("item not UTF-8: no token") << QByteArray("\xff\xfe") << Keychain::Status::NotFound << QVariant()
                                                  << true;
        // 0xc4 opens a two-byte character and the second byte is missing. It must be rejected as a
        // whole, not shortened to "tok-".
        QTest::newRow("item cut in a character: no token")
            << QByteArray("tok-\xc4") << Keychain::Status::NotFound << QVariant() << true;
    }

    void lookupOutcomes()
    {
        QFETCH(QByteArray, stored);
        QFETCH(Keychain::Status, missingAnswer);
        QFETCH(QVariant, token);
        QFETCH(bool, known);

        auto keychain = std::make_shared<FakeKeychain>();
        if (!stored.isEmpty())
            keychain->items[QStringLiteral("u1")] = stored;
        keychain->readFailure = missingAnswer;
        DeviceTokenStore store(std::nullopt, true, keychain);
        // Before the first look-up there is no cache entry at all, which differs from an entry
        // that says "no token".
        QVERIFY(!store.cached(QStringLiteral("u1")));

        const Lookup first = lookupNow(store, QStringLiteral("u1"));
        QCOMPARE(first.known, known);
        QCOMPARE(first.token.has_value(), !token.isNull());
        if (first.token)
            QCOMPARE(*first.token, token.toString());
        // The entry holds the whole outcome, including a "known" of false, so the second look-up
        // below can repeat it without another read.
        QCOMPARE(store.cached(QStringLiteral("u1")), std::optional<Lookup>(first));
        QCOMPARE(store.cachedToken(QStringLiteral("u1")), first.token);
        QCOMPARE(lookupNow(store, QStringLiteral("u1")), first);
        QCOMPARE(keychain->reads(), 1);
    }

    // A keychain that failed once (locked, not up yet) is not asked again for that id
    // until a token is set for it.
    void failedLookupStandsUntilATokenIsSet()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->readFailure = Keychain::Status::Failed;
        DeviceTokenStore store(std::nullopt, true, keychain);
        QVERIFY(!lookupNow(store, QStringLiteral("u1")).known);

        // The keychain could answer now, but the store keeps its first outcome: still no verdict,
        // and still one read.
        keychain->items[QStringLiteral("u1")] = "came-up-later";
        QCOMPARE(lookupNow(store, QStringLiteral("u1")), (Lookup{std::nullopt, false}));
        QCOMPARE(keychain->reads(), 1);

        // Setting a token replaces the failed outcome in the cache. The look-up that follows then
        // gives "t2" with the read count still at one.
        QVERIFY(AsyncTest::run(store.set(QStringLiteral("t2"), QStringLiteral("u1"))).value_or(false));
        QCOMPARE(lookupNow(store, QStringLiteral("u1")), (Lookup{QStringLiteral("t2"), true}));
        QCOMPARE(keychain->reads(), 1);
    }

    // Follows one id through two writes and a removal, checking the keychain's calls, its items
    // and the cache side by side.
    void setWritesWithoutRemovingAndNoneRemoves()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        DeviceTokenStore store(std::nullopt, true, keychain);
        QVERIFY(AsyncTest::run(store.set(QStringLiteral("t1"), QStringLiteral("u1"))).value_or(false));
        QVERIFY(AsyncTest::run(store.set(QStringLiteral("t2"), QStringLiteral("u1"))).value_or(false));
        // Replacing never removes first: a failed write can't leave the user without one.
        QCOMPARE(keychain->calls, (QStringList{QStringLiteral("write u1"), QStringLiteral("write u1")}));
        QCOMPARE(keychain->items.at(QStringLiteral("u1")), QByteArray("t2"));
        QCOMPARE(store.cachedToken(QStringLiteral("u1")), std::optional<QString>(QStringLiteral("t2")));

        QVERIFY(AsyncTest::run(store.set(std::nullopt, QStringLiteral("u1"))).value_or(false));
        QCOMPARE(keychain->calls.last(), QStringLiteral("remove u1"));
        QVERIFY(!keychain->items.count(QStringLiteral("u1")));
        // After a removal the cache holds a known absence. Were the entry simply dropped, this
        // look-up would have to read the keychain.
        QCOMPARE(lookupNow(store, QStringLiteral("u1")), (Lookup{std::nullopt, true}));
        QCOMPARE(keychain->reads(), 0); // answered from the cache
    }

    void failedWriteKeepsTheTokenInMemory()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->writesFail = true;
        DeviceTokenStore store(std::nullopt, true, keychain);
        // Comparing with an optional holding false tells "the set finished and reported failure"
        // from "the set never finished", which would be an empty optional.
        QCOMPARE(AsyncTest::run(store.set(QStringLiteral("t1"), QStringLiteral("u1"))), std::optional<bool>(false));
        // The token stays usable although the write failed, and the store can tell that it isn't
        // backed by the keychain.
        QVERIFY(store.heldInMemoryOnly(QStringLiteral("u1")));
        QCOMPARE(lookupNow(store, QStringLiteral("u1")), (Lookup{QStringLiteral("t1"), true}));
        QCOMPARE(keychain->reads(), 0);
    }

    void memoryOnlyStoreNeverTouchesTheKeychain()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        // An item the store must not find, although the keychain is passed to its constructor: the
        // false flag on the next line outweighs it.
        keychain->items[QStringLiteral("u2")] = "from-keychain";
        DeviceTokenStore store(std::nullopt, false, keychain);
        QVERIFY(!store.usesKeychain());
        // Not awaited: the cache is updated before set returns, as the next line shows.
        store.set(QStringLiteral("t1"), QStringLiteral("u1"));
        QCOMPARE(store.cachedToken(QStringLiteral("u1")), std::optional<QString>(QStringLiteral("t1")));
        // Without a keychain, an unknown id is a known absence and not a missing verdict, because
        // there is nothing else to ask.
        QCOMPARE(lookupNow(store, QStringLiteral("u2")), (Lookup{std::nullopt, true}));
        QVERIFY(!store.cached(QStringLiteral("u2"))); // nothing cached for an id never given
        store.set(std::nullopt, QStringLiteral("u1"));
        QVERIFY(!store.cachedToken(QStringLiteral("u1")));
        QVERIFY(keychain->calls.isEmpty());
    }

    // The caller never waits for the keychain: look-ups of one id that overlap are
    // answered by one read, and a token set meanwhile wins over what the read finds.
    void overlappingLookupsShareOneRead_data()
    {
        QTest::addColumn<bool>("setMeanwhile");
        QTest::newRow("read answers both") << false;
        QTest::newRow("token set while reading") << true;
    }
    void overlappingLookupsShareOneRead()
    {
        QFETCH(bool, setMeanwhile);
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->items[QStringLiteral("u1")] = "tok";
        keychain->holdReads = true;
        DeviceTokenStore store(std::nullopt, true, keychain);

        // Both tasks run as far as they can when called. The first stops at the held read and the
        // second joins it, so neither is ready.
        QCoro::Task<Lookup> first = store.lookup(QStringLiteral("u1"));
        QCoro::Task<Lookup> second = store.lookup(QStringLiteral("u1"));
        QVERIFY(!first.isReady());
        QVERIFY(!second.isReady());
        QVERIFY(!store.cachedToken(QStringLiteral("u1")));
        // Sets the token while the read is still held, so the cache has an entry by the time the
        // read answers.
        if (setMeanwhile)
            store.set(QStringLiteral("newer"), QStringLiteral("u1"));

        keychain->answerHeldReads();
        // With a token set meanwhile, both look-ups must give "newer" even though they began
        // before it was set; otherwise a late read would bring back an outdated token.
        const Lookup expected{setMeanwhile ? QStringLiteral("newer") : QStringLiteral("tok"), true};
        QCOMPARE(AsyncTest::run(std::move(first)), std::optional<Lookup>(expected));
        QCOMPARE(AsyncTest::run(std::move(second)), std::optional<Lookup>(expected));
        QCOMPARE(store.cachedToken(QStringLiteral("u1")), expected.token);
        // One read served both look-ups, in either row.
        QCOMPARE(keychain->reads(), 1);
    }
};

// Against a real Secret Service (gnome-keyring on a private bus).
class DeviceTokenStoreSecretServiceTest : public QObject
{
    Q_OBJECT

    PrivateSecretService *m_service = nullptr;

    // Asks the service through its command-line tool, so it checks what was really stored without
    // going through the store under test. The exit code is optional and tells "not found" apart
    // from an empty secret.
    QByteArray lookupItem(const QString &userID, int *exitCode = nullptr) const
    {
        return m_service->secretTool({QStringLiteral("lookup"), QStringLiteral("user"), userID,
                                      QStringLiteral("server"), DeviceTokenStore::service},
                                     {}, exitCode);
    }

private Q_SLOTS:
    // Runs once before the class's tests. If a check fails here, Qt Test skips the tests, which
    // could not work without the keyring.
    void initTestCase()
    {
        m_service = PrivateSecretService::instance();
        QVERIFY2(m_service, "the private Secret Service did not start");
        QVERIFY2(m_service->setKeyring(true), "gnome-keyring did not come up");
    }

    void tokenSurvivesTheCacheAsUtf8()
    {
        const QString token = QStringLiteral("tok-ğüşiöç-123");
        DeviceTokenStore writer(std::nullopt, true);
        QVERIFY(AsyncTest::run(writer.set(token, QStringLiteral("rt-1"))).value_or(false));
        // The item must hold the plain UTF-8 bytes, so that another program can read it too.
        QCOMPARE(lookupItem(QStringLiteral("rt-1")), token.toUtf8());

        DeviceTokenStore fresh(std::nullopt, true); // a new process's view: empty cache
        QCOMPARE(lookupNow(fresh, QStringLiteral("rt-1")), (Lookup{token, true}));
    }

    // The item is put there by the tool, not by the store, so the look-up can succeed only if the
    // store searches by the same user and server attributes.
    void readsAnItemStoredByAnotherProgram()
    {
        // Starts at -1 so that the check for 0 can't pass unless the tool reported it.
        int exitCode = -1;
        // The attributes QtKeychain gives its items, schema included.
        m_service->secretTool({QStringLiteral("store"), QStringLiteral("--label=seed"), QStringLiteral("xdg:schema"),
                               QStringLiteral("org.qt.keychain"), QStringLiteral("type"), QStringLiteral("plaintext"),
                               QStringLiteral("user"), QStringLiteral("seed-1"), QStringLiteral("server"),
                               DeviceTokenStore::service},
                              "seeded-token", &exitCode);
        QCOMPARE(exitCode, 0);
        DeviceTokenStore store(std::nullopt, true);
        QCOMPARE(lookupNow(store, QStringLiteral("seed-1")), (Lookup{QStringLiteral("seeded-token"), true}));
    }

    // A running service without such an item gives a verdict: no token, known. With no service at
    // all, the same look-up gives known as false.
    void missingItemIsAKnownAbsence()
    {
        DeviceTokenStore store(std::nullopt, true);
        QCOMPARE(lookupNow(store, QStringLiteral("nobody")), (Lookup{std::nullopt, true}));
    }

    void settingTwiceLeavesOneItemWithTheSecondToken()
    {
        DeviceTokenStore store(std::nullopt, true);
        // Not awaited in between: the keychain runs them in the order they were asked.
        store.set(QStringLiteral("first"), QStringLiteral("twice-1"));
        // Waiting for the second write is enough. As the writes run in order, the first has ended
        // by then, and the item must hold "second".
        QVERIFY(AsyncTest::run(store.set(QStringLiteral("second"), QStringLiteral("twice-1"))).value_or(false));
        const QByteArray listing = m_service->secretTool(
            {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("user"), QStringLiteral("twice-1"),
             QStringLiteral("server"), DeviceTokenStore::service});
        // The listing prints one "secret = " entry for each match, so a count of 2 would mean that
        // the second write added an item instead of replacing the first.
        QCOMPARE(listing.count("secret = "), 1);
        QVERIFY(listing.contains("secret = second"));
    }

    void settingNoneDeletesTheItem()
    {
        DeviceTokenStore store(std::nullopt, true);
        QVERIFY(AsyncTest::run(store.set(QStringLiteral("tok"), QStringLiteral("del-1"))).value_or(false));
        QVERIFY(AsyncTest::run(store.set(std::nullopt, QStringLiteral("del-1"))).value_or(false));
        // Starts at 0, the success code, so the check below passes only if the tool itself
        // reported a failure.
        int exitCode = 0;
        QVERIFY(lookupItem(QStringLiteral("del-1"), &exitCode).isEmpty());
        QVERIFY(exitCode != 0);
        QVERIFY(!store.cachedToken(QStringLiteral("del-1")));
        // The first store would answer from its cache. A new one has to ask the keychain, and so
        // confirms that the item is gone there too.
        DeviceTokenStore fresh(std::nullopt, true);
        QCOMPARE(lookupNow(fresh, QStringLiteral("del-1")), (Lookup{std::nullopt, true}));
    }
};

// With no Secret Service on the bus: tokens live in memory only, nothing is written.
class DeviceTokenStoreNoSecretServiceTest : public QObject
{
    Q_OBJECT

    PrivateSecretService *m_service = nullptr;

private Q_SLOTS:
    // The private bus is up but has no keyring on it, so the store's keychain calls have nobody to
    // answer them.
    void initTestCase()
    {
        m_service = PrivateSecretService::instance();
        QVERIFY2(m_service, "the private bus did not start");
        QVERIFY(m_service->setKeyring(false));
    }

    // Both attempts must agree: the absence of a service gives no verdict, and repeating the
    // question doesn't turn it into a known absence.
    void lookupGivesNoVerdict()
    {
        DeviceTokenStore store(std::nullopt, true);
        for (int attempt = 0; attempt < 2; ++attempt)
            QCOMPARE(lookupNow(store, QStringLiteral("u1")), (Lookup{std::nullopt, false}));
    }

    void tokenLivesInMemoryOnlyAndNothingIsWritten()
    {
        // Plain ASCII, so its bytes are the same in Latin-1 and UTF-8 and the raw search through
        // the files below would find it.
        const QByteArray secret = "no-keyring-secret-7f3a";
        DeviceTokenStore store(std::nullopt, true);
        QCOMPARE(AsyncTest::run(store.set(QString::fromLatin1(secret), QStringLiteral("u2"))), std::optional<bool>(false));
        QCOMPARE(store.cachedToken(QStringLiteral("u2")), std::optional<QString>(QString::fromLatin1(secret)));
        // A second store starts with an empty cache. It finds no token, so the first store's token
        // existed in its memory alone.
        DeviceTokenStore fresh(std::nullopt, true);
        QVERIFY(!lookupNow(fresh, QStringLiteral("u2")).token);

        // Walks the whole home directory of the private service. The Hidden flag matters, since
        // dot files are left out without it.
        QDirIterator files(m_service->home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // A file that can't be opened fails the test, as its contents would otherwise go
            // unchecked.
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(secret), qPrintable(file.fileName()));
        }
    }
};

// A Secret Service that owns its name and never answers (an unlock prompt nobody
// answers): the store's caller goes on at once, the look-up ends as "no verdict" when
// the keychain gives up, and that outcome is not asked for again.
class DeviceTokenStoreSilentSecretServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // From here on the service accepts calls and leaves them unanswered, so a call ends only when
    // the keychain's own time limit runs out.
    void initTestCase()
    {
        PrivateSecretService *service = PrivateSecretService::instance();
        QVERIFY2(service, "the private bus did not start");
        QVERIFY(service->swallowEveryCall());
    }

    void callsReturnAtOnceAndAFailedLookupIsKept()
    {
        DeviceTokenStore store(std::nullopt, true);
        QCoro::Task<Lookup> first = store.lookup(QStringLiteral("u1"));
        QVERIFY(!first.isReady());
        // The set must not wait for the look-up that is still pending. Its token is in the cache
        // as soon as the call returns, while the write itself goes on.
        QCoro::Task<bool> setting = store.set(QStringLiteral("t2"), QStringLiteral("u2"));
        QVERIFY(!setting.isReady());
        QCOMPARE(store.cachedToken(QStringLiteral("u2")), std::optional<QString>(QStringLiteral("t2")));

        // Twice the keychain's own limit, so the test outlasts it and sees the keychain give up
        // instead of timing out first. A limit of 5 seconds, say, would give 10.
        const auto longEnough = std::chrono::duration_cast<std::chrono::milliseconds>(Keychain::answerLimit) * 2;
        QCOMPARE(AsyncTest::run(std::move(first), longEnough), std::optional<Lookup>(Lookup{std::nullopt, false}));
        QCoro::Task<Lookup> again = store.lookup(QStringLiteral("u1"));
        // A task that is ready straight after the call can't have waited for the silent service,
        // so the kept outcome was used.
        QVERIFY(again.isReady()); // from the cache, the keychain not asked
        QCOMPARE(AsyncTest::run(std::move(again)), std::optional<Lookup>(Lookup{std::nullopt, false}));
        // The unanswered write ends as a failure, yet the token stays in memory.
        QCOMPARE(AsyncTest::run(std::move(setting), longEnough), std::optional<bool>(false));
        QVERIFY(store.heldInMemoryOnly(QStringLiteral("u2")));
    }
};

// Each class is registered separately and runs its own initTestCase, so none depends on the bus
// state another one left behind.
FEXLO_TEST(DeviceTokenStoreTest)
FEXLO_TEST(DeviceTokenStoreSecretServiceTest)
FEXLO_TEST(DeviceTokenStoreNoSecretServiceTest)
FEXLO_TEST(DeviceTokenStoreSilentSecretServiceTest)

#include "DeviceTokenStoreTest.moc"
