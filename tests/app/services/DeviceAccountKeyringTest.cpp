/*
 * Starts the client twice over one settings domain and one keychain that cannot be written, and
 * checks that the second start goes on with the account of the first. start() builds new
 * preferences, a new token store and a new router on each call. The loopback handler numbers the
 * accounts it issues, so a second request for one would show as a count of 2 and as user u-2.
 */
#include "app/services/APIRouter.h"
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "core/client/DeviceAuth.h"
#include "core/client/LiveAPIClient.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PrivateSecretService.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestAPI.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

using Answer = LoopbackHttpServer::Answer;

// One start of the program against the loopback service: settings read afresh from the
// same domain and a token store with an empty cache, over the process's one keychain.
struct Start
{
    // Declared before the router, which is built on *prefs, so that it is destroyed after it. The
    // object stays at its address when a Start is returned.
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<APIRouter> router;
};

} // namespace

// gnome-keyring started by D-Bus activation with no login collection: every write fails
// and every look-up finds nothing. The program must not ask for a new device account at
// each start (the user's history would be split across accounts).
class DeviceAccountKeyringTest : public QObject
{
    Q_OBJECT

    TempSettings m_settings;
    // The router gets the address of this clock, so the clock must outlive each Start.
    FakeClock m_clock;
    LoopbackHttpServer m_service;
    // Fills the other three address slots. It answers 503 to each request, which leaves m_service
    // as the one address with a healthy reply.
    LoopbackHttpServer m_unused;
    int m_accountsIssued = 0;

    Start start()
    {
        Start s;
        s.prefs = std::make_unique<Preferences>(SettingsValues::openDomain(QStringLiteral("keyring-test")),
                                                [] { return QStringList(); });
        s.prefs->setAiConsentVersion(1);
        s.prefs->setBaseURL(m_service.baseUrl().toString());
        APIRouter::Backends backends;
        backends.addresses = {m_service.baseUrl(), m_unused.baseUrl(), m_unused.baseUrl(), m_unused.baseUrl()};
        backends.clock = &m_clock;
        backends.tokens = std::make_shared<DeviceTokenStore>(std::nullopt, true);
        backends.makeLive = [](const QUrl &base, const QString &userID) -> std::shared_ptr<FexloAPI> {
            return std::make_shared<LiveAPIClient>(base, userID, LiveAPIClient::warmSession());
        };
        backends.makeOffline = [] { return std::make_shared<TestAPI>(); };
        // Taken out before backends is moved into the router, so that the lambda below and the
        // router work on the same store.
        std::shared_ptr<DeviceTokenStore> tokens = backends.tokens;
        backends.ensureDevice = [tokens](APIRouter::DeviceAuthRequest request) {
            return DeviceAuth::ensure(request.publicBase, request.tailnet, request.userID, request.legacy,
                                      request.name, tokens, LiveAPIClient::warmSession());
        };
        s.router = std::make_unique<APIRouter>(*s.prefs, std::move(backends));
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        PrivateSecretService *secrets = PrivateSecretService::instance();
        QVERIFY(secrets);
        QVERIFY(secrets->activateOnDemand());
        m_service.setHandler([this](const LoopbackHttpServer::Request &request) {
            if (request.path == "/health")
                return Answer::json(200, R"({"ok":true})");
            if (request.path == "/auth/device") {
                ++m_accountsIssued;
                const QByteArray n = QByteArray::number(m_accountsIssued);
                // The first call gives token t-1 and user u-1. The test looks for both texts later
                // on.
                return Answer::json(200, R"({"token":"t-)" + n + R"(","user_id":"u-)" + n + R"("})");
            }
            // Other paths succeed with a user id of their own, which must not replace the issued
            // one in the preferences.
            return Answer::json(200, R"({"user_id":"ignored"})");
        });
        m_unused.setHandler([](const LoopbackHttpServer::Request &) { return Answer::json(503, "{}"); });
    }

    void twoStartsKeepOneAccount()
    {
        LogCapture log("ai.tessolt.fexlo.auth.tokens");
        {
            Start first = start();
            // Nothing has been stored yet, so there is no failure to report. The same question
            // after refresh() gives true, because the new token could not be put into the
            // keychain.
            QVERIFY(!first.router->tokenNotKept());
            QVERIFY(AsyncTest::run(first.router->refresh()));
            QCOMPARE(m_accountsIssued, 1);
            QCOMPARE(first.prefs->userID(), QStringLiteral("u-1"));
            QVERIFY(first.router->tokenNotKept());
            QVERIFY(first.router->isLive());
        }
        // The first start leaves a single line in this category, and that line must not give the
        // token away.
        QCOMPARE(log.texts().size(), 1);
        QVERIFY(!log.texts().first().contains(QStringLiteral("t-1")));

        Start second = start();
        // True before refresh() this time, so the new router learned it from what the first start
        // left behind.
        QVERIFY(second.router->tokenNotKept());
        QVERIFY(AsyncTest::run(second.router->refresh()));
        QCOMPARE(m_accountsIssued, 1);
        QCOMPARE(second.prefs->userID(), QStringLiteral("u-1"));
        QVERIFY(second.router->isLive());

        // Nothing was written in the clear: no file under the scratch HOME holds the token.
        QDirIterator files(PrivateSecretService::instance()->home(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                QVERIFY2(!file.readAll().contains("t-1"), qPrintable(file.fileName()));
        }
        QFile settingsFile(m_settings.fileFor(QStringLiteral("keyring-test")));
        // A file that cannot be opened is passed over in the scan above, but this one must open,
        // or the check after it would prove nothing.
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        QVERIFY(!settingsFile.readAll().contains("t-1"));
    }
};

FEXLO_TEST(DeviceAccountKeyringTest)
#include "DeviceAccountKeyringTest.moc"
