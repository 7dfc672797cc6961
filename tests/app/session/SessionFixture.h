#pragma once

#include "app/services/APIRouter.h"
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/session/CorrectionSession.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestAPI.h"

#include <QTest>

// A session over a router whose live and offline clients are scripted test clients
// (`offlineClient`, when given, serves as the offline one instead). `goLive()` runs one
// check so that the router holds the live client.
struct SessionFixture
{
    TempSettings settings;
    FakeClock clock;
    std::shared_ptr<TestAPI> liveAPI = std::make_shared<TestAPI>();
    std::shared_ptr<TestAPI> offlineAPI = std::make_shared<TestAPI>();
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<APIRouter> router;
    std::unique_ptr<CorrectionSession> session;
    struct Recorded
    {
        CorrectionResult result;
        std::optional<qint64> mistakeID;
    };
    QList<Recorded> recorded;
    qint64 seenToReturn = 3;
    // When set, records a finished run as the program does and gives its times seen.
    std::function<qint64(CorrectionSession &, const CorrectionResult &, std::optional<qint64>)> recordInStore;

    explicit SessionFixture(qint64 consent = 1, std::shared_ptr<FexloAPI> offlineClient = nullptr)
    {
        prefs = std::make_unique<Preferences>(SettingsValues::openDomain(QStringLiteral("session-test")),
                                              [] { return QStringList(); });
        prefs->setAiConsentVersion(consent);
        prefs->setBaseURL(QStringLiteral("http://127.0.0.1:9/"));
        prefs->setMyWords({QStringLiteral("Fexlo")});
        APIRouter::Backends backends;
        backends.clock = &clock;
        auto live = liveAPI;
        std::shared_ptr<FexloAPI> offline = offlineClient ? std::move(offlineClient) : offlineAPI;
        backends.makeLive = [live](const QUrl &, const QString &) { return live; };
        backends.makeOffline = [offline] { return offline; };
        router = std::make_unique<APIRouter>(*prefs, std::move(backends));
        session = std::make_unique<CorrectionSession>(
            *router, *prefs, [this](CorrectionSession &run, const CorrectionResult &result, std::optional<qint64> id) {
                recorded.append(Recorded{result, id});
                return recordInStore ? recordInStore(run, result, id) : seenToReturn;
            });
    }

    // A run still streaming is stopped with its session; let it end before the clients go.
    ~SessionFixture()
    {
        session.reset();
        settle();
    }

    void goLive()
    {
        QVERIFY(AsyncTest::run(router->refresh()));
        QCOMPARE(router->connection().kind(), APIRouter::Connection::Kind::live);
    }

    bool waitForEnd()
    {
        return AsyncTest::waitUntil([this] {
            const auto kind = session->phase().kind();
            return kind == CorrectionPhase::Kind::done || kind == CorrectionPhase::Kind::failed;
        });
    }

    // Lets queued stream events reach the session.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

inline CorrectionResult makeAnswer(QString corrected, InputMode mode = InputMode::check, bool withMistake = true)
{
    std::optional<Mistake> mistake;
    if (withMistake)
        mistake = Mistake(QStringLiteral("I goed"), QStringLiteral("I went"), QStringLiteral("verb_tense"),
                          QStringLiteral("geçmiş zaman"), QStringLiteral("past tense"));
    return CorrectionResult(CorrectionResult::Status::ok, mode, std::move(corrected), mistake, std::nullopt, {},
                            std::nullopt);
}
