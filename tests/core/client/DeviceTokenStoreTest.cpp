#include "core/client/DeviceTokenStore.h"
#include "tests/support/PrivateSecretService.h"
#include "tests/support/TestRegistry.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QThread>

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// A keychain whose answers the test sets, and which records every call.
class FakeKeychain final : public Keychain
{
public:
    Read read(const QString &, const QString &key) override
    {
        std::unique_lock guard(m_lock);
        calls.append(QStringLiteral("read ") + key);
        ++m_readsInside;
        m_changed.notify_all();
        // Gives an overlapping read the chance to show itself; with the store's lock
        // there is none and this only costs the short wait.
        if (holdReads)
            m_changed.wait_for(guard, std::chrono::milliseconds(100), [this] { return m_readsInside > 1; });
        --m_readsInside;
        if (auto it = items.find(key); it != items.end())
            return Read{Status::Ok, it->second};
        return Read{readFailure.value_or(Status::NotFound), {}};
    }
    Status write(const QString &, const QString &key, const QByteArray &data) override
    {
        std::lock_guard guard(m_lock);
        calls.append(QStringLiteral("write ") + key);
        if (!writesFail)
            items[key] = data;
        return writesFail ? Status::Failed : Status::Ok;
    }
    Status remove(const QString &, const QString &key) override
    {
        std::lock_guard guard(m_lock);
        calls.append(QStringLiteral("remove ") + key);
        items.erase(key);
        return Status::Ok;
    }
    int reads() const { return int(calls.filter(QStringLiteral("read ")).size()); }

    std::map<QString, QByteArray> items;
    std::optional<Status> readFailure; // what a read of a missing item answers
    bool writesFail = false;
    bool holdReads = false;
    QStringList calls;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_readsInside = 0;
};

} // namespace

Q_DECLARE_METATYPE(Keychain::Status)

// The cache and the keychain's answers, against a keychain whose answers we choose.
class DeviceTokenStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharedStoreUsesTheKeychainWithoutAccessGroup()
    {
        const auto store = DeviceTokenStore::shared();
        QCOMPARE(store.get(), DeviceTokenStore::shared().get());
        QVERIFY(store->usesKeychain());
        QVERIFY(!store->accessGroup());
        QVERIFY(!DeviceTokenStore::defaultAccessGroup);
        QCOMPARE(DeviceTokenStore::service, QStringLiteral("ai.tessolt.fexlo.device-token"));
    }

    void lookupOutcomes_data()
    {
        QTest::addColumn<QByteArray>("stored"); // empty: no item
        QTest::addColumn<Keychain::Status>("missingAnswer");
        QTest::addColumn<QVariant>("token"); // null: none
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("readsAfterTwoLookups");

        QTest::newRow("item found, cached") << QByteArray("tok-ğüş") << Keychain::Status::NotFound
                                            << QVariant(QStringLiteral("tok-ğüş")) << true << 1;
        QTest::newRow("no such item: a known absence, cached")
            << QByteArray() << Keychain::Status::NotFound << QVariant() << true << 1;
        QTest::newRow("keychain failed: no verdict, asked again")
            << QByteArray() << Keychain::Status::Failed << QVariant() << false << 2;
        QTest::newRow("item not UTF-8: no verdict, asked again")
            << QByteArray("\xff\xfe") << Keychain::Status::NotFound << QVariant() << false << 2;
    }

    void lookupOutcomes()
    {
        QFETCH(QByteArray, stored);
        QFETCH(Keychain::Status, missingAnswer);
        QFETCH(QVariant, token);
        QFETCH(bool, known);
        QFETCH(int, readsAfterTwoLookups);

        auto keychain = std::make_shared<FakeKeychain>();
        if (!stored.isEmpty())
            keychain->items[QStringLiteral("u1")] = stored;
        keychain->readFailure = missingAnswer;
        DeviceTokenStore store(std::nullopt, true, keychain);

        const auto first = store.lookup(QStringLiteral("u1"));
        QCOMPARE(first.known, known);
        QCOMPARE(first.token.has_value(), !token.isNull());
        if (first.token)
            QCOMPARE(*first.token, token.toString());
        QCOMPARE(store.token(QStringLiteral("u1")), first.token);
        QCOMPARE(keychain->reads(), readsAfterTwoLookups);
    }

    void setWritesWithoutRemovingAndNoneRemoves()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        DeviceTokenStore store(std::nullopt, true, keychain);
        store.set(QStringLiteral("t1"), QStringLiteral("u1"));
        store.set(QStringLiteral("t2"), QStringLiteral("u1"));
        // Replacing never removes first: a failed write can't leave the user without one.
        QCOMPARE(keychain->calls, (QStringList{QStringLiteral("write u1"), QStringLiteral("write u1")}));
        QCOMPARE(keychain->items.at(QStringLiteral("u1")), QByteArray("t2"));
        QCOMPARE(store.token(QStringLiteral("u1")), std::optional<QString>(QStringLiteral("t2")));

        store.set(std::nullopt, QStringLiteral("u1"));
        QCOMPARE(keychain->calls.last(), QStringLiteral("remove u1"));
        QVERIFY(!keychain->items.count(QStringLiteral("u1")));
        const auto after = store.lookup(QStringLiteral("u1"));
        QVERIFY(after.known);
        QVERIFY(!after.token);
        QCOMPARE(keychain->reads(), 0); // answered from the cache
    }

    void failedWriteKeepsTheTokenInMemory()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->writesFail = true;
        DeviceTokenStore store(std::nullopt, true, keychain);
        store.set(QStringLiteral("t1"), QStringLiteral("u1"));
        QCOMPARE(store.token(QStringLiteral("u1")), std::optional<QString>(QStringLiteral("t1")));
        QCOMPARE(keychain->reads(), 0);
    }

    void memoryOnlyStoreNeverTouchesTheKeychain()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->items[QStringLiteral("u2")] = "from-keychain";
        DeviceTokenStore store(std::nullopt, false, keychain);
        QVERIFY(!store.usesKeychain());
        store.set(QStringLiteral("t1"), QStringLiteral("u1"));
        QCOMPARE(store.token(QStringLiteral("u1")), std::optional<QString>(QStringLiteral("t1")));
        QVERIFY(!store.token(QStringLiteral("u2")));
        QVERIFY(store.lookup(QStringLiteral("u2")).known);
        store.set(std::nullopt, QStringLiteral("u1"));
        QVERIFY(!store.token(QStringLiteral("u1")));
        QVERIFY(keychain->calls.isEmpty());
    }

    void concurrentLookupsOfANewIdReadTheKeychainOnce()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->items[QStringLiteral("u1")] = "tok";
        keychain->holdReads = true;
        DeviceTokenStore store(std::nullopt, true, keychain);
        std::optional<QString> a, b;
        std::unique_ptr<QThread> first(QThread::create([&] { a = store.token(QStringLiteral("u1")); }));
        std::unique_ptr<QThread> second(QThread::create([&] { b = store.token(QStringLiteral("u1")); }));
        first->start();
        second->start();
        QVERIFY(first->wait(10000));
        QVERIFY(second->wait(10000));
        QCOMPARE(keychain->reads(), 1);
        QCOMPARE(a, std::optional<QString>(QStringLiteral("tok")));
        QCOMPARE(b, a);
    }
};

// Against a real Secret Service (gnome-keyring on a private bus).
class DeviceTokenStoreSecretServiceTest : public QObject
{
    Q_OBJECT

    PrivateSecretService *m_service = nullptr;

    QByteArray lookupItem(const QString &userID, int *exitCode = nullptr) const
    {
        return m_service->secretTool({QStringLiteral("lookup"), QStringLiteral("user"), userID,
                                      QStringLiteral("server"), DeviceTokenStore::service},
                                     {}, exitCode);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = PrivateSecretService::instance();
        QVERIFY2(m_service, "the private Secret Service did not start");
        QVERIFY2(m_service->setKeyring(true), "gnome-keyring did not come up");
    }

    void tokenSurvivesTheCacheAsUtf8()
    {
        const QString token = QStringLiteral("tok-ğüşiöç-123");
        DeviceTokenStore(std::nullopt, true).set(token, QStringLiteral("rt-1"));
        QCOMPARE(lookupItem(QStringLiteral("rt-1")), token.toUtf8());

        DeviceTokenStore fresh(std::nullopt, true); // a new process's view: empty cache
        const auto found = fresh.lookup(QStringLiteral("rt-1"));
        QVERIFY(found.known);
        QCOMPARE(found.token, std::optional<QString>(token));
    }

    void readsAnItemStoredByAnotherProgram()
    {
        int exitCode = -1;
        // The attributes QtKeychain gives its items, schema included.
        m_service->secretTool({QStringLiteral("store"), QStringLiteral("--label=seed"), QStringLiteral("xdg:schema"),
                               QStringLiteral("org.qt.keychain"), QStringLiteral("type"), QStringLiteral("plaintext"),
                               QStringLiteral("user"), QStringLiteral("seed-1"), QStringLiteral("server"),
                               DeviceTokenStore::service},
                              "seeded-token", &exitCode);
        QCOMPARE(exitCode, 0);
        DeviceTokenStore store(std::nullopt, true);
        QCOMPARE(store.token(QStringLiteral("seed-1")), std::optional<QString>(QStringLiteral("seeded-token")));
    }

    void missingItemIsAKnownAbsence()
    {
        DeviceTokenStore store(std::nullopt, true);
        const auto found = store.lookup(QStringLiteral("nobody"));
        QVERIFY(found.known);
        QVERIFY(!found.token);
    }

    void settingTwiceLeavesOneItemWithTheSecondToken()
    {
        DeviceTokenStore store(std::nullopt, true);
        store.set(QStringLiteral("first"), QStringLiteral("twice-1"));
        store.set(QStringLiteral("second"), QStringLiteral("twice-1"));
        const QByteArray listing = m_service->secretTool(
            {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("user"), QStringLiteral("twice-1"),
             QStringLiteral("server"), DeviceTokenStore::service});
        QCOMPARE(listing.count("secret = "), 1);
        QVERIFY(listing.contains("secret = second"));
    }

    void settingNoneDeletesTheItem()
    {
        DeviceTokenStore store(std::nullopt, true);
        store.set(QStringLiteral("tok"), QStringLiteral("del-1"));
        store.set(std::nullopt, QStringLiteral("del-1"));
        int exitCode = 0;
        QVERIFY(lookupItem(QStringLiteral("del-1"), &exitCode).isEmpty());
        QVERIFY(exitCode != 0);
        QVERIFY(!store.token(QStringLiteral("del-1")));
        const auto fresh = DeviceTokenStore(std::nullopt, true).lookup(QStringLiteral("del-1"));
        QVERIFY(fresh.known);
        QVERIFY(!fresh.token);
    }
};

// With no Secret Service on the bus: tokens live in memory only, nothing is written.
class DeviceTokenStoreNoSecretServiceTest : public QObject
{
    Q_OBJECT

    PrivateSecretService *m_service = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        m_service = PrivateSecretService::instance();
        QVERIFY2(m_service, "the private bus did not start");
        QVERIFY(m_service->setKeyring(false));
    }

    void lookupGivesNoVerdictAndIsNotCached()
    {
        DeviceTokenStore store(std::nullopt, true);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto found = store.lookup(QStringLiteral("u1"));
            QVERIFY(!found.known);
            QVERIFY(!found.token);
        }
    }

    void tokenLivesInMemoryOnlyAndNothingIsWritten()
    {
        const QByteArray secret = "no-keyring-secret-7f3a";
        DeviceTokenStore store(std::nullopt, true);
        store.set(QString::fromLatin1(secret), QStringLiteral("u2"));
        QCOMPARE(store.token(QStringLiteral("u2")), std::optional<QString>(QString::fromLatin1(secret)));
        QVERIFY(!DeviceTokenStore(std::nullopt, true).token(QStringLiteral("u2")));

        QDirIterator files(m_service->home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(secret), qPrintable(file.fileName()));
        }
    }
};

FEXLO_TEST(DeviceTokenStoreTest)
FEXLO_TEST(DeviceTokenStoreSecretServiceTest)
FEXLO_TEST(DeviceTokenStoreNoSecretServiceTest)

#include "DeviceTokenStoreTest.moc"
