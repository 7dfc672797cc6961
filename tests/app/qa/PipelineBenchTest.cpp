/*
 * Tests the pipeline bench at two levels. The first slots check its plain functions: which case
 * specs are accepted, the line logged for one run, and the report table with its medians. The last
 * slot runs cases through router, session and live client against a loopback HTTP server, by way
 * of BenchFixture. There the order is fixed: construct, connect() to get the live client, then
 * run(), which turns the event loop and the fake clock until the bench is done. Afterwards the
 * server's recorded requests show what was really sent.
 */
#include "app/qa/PipelineBench.h"
#include "app/services/APIRouter.h"
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/session/CorrectionSession.h"
#include "core/client/LiveAPIClient.h"
#include "core/models/APIError.h"
#include "tests/app/qa/ServiceStandIn.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestAPI.h"
#include "tests/support/TestRegistry.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The bench's session, router and live client over the loopback stand-in.
struct BenchFixture
{
    // Members are destroyed from the last up, and that order is needed: session is built on
    // references to router and prefs, and the client talks to server, so the user goes before what
    // it uses. The settings come first and go last.
    TempSettings settings;
    LoopbackHttpServer server;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<APIRouter> router;
    std::unique_ptr<CorrectionSession> session;
    std::shared_ptr<LiveAPIClient> client;
    FakeClock clock;
    QTemporaryDir audio;

    explicit BenchFixture(ServiceStandIn::Options options = {})
    {
        ServiceStandIn::serve(server, options);
        // The loopback address is stored before the preferences and the router are made, so it is
        // already there for whatever they read.
        SettingsValues::openStandardDomain()->setValue(QStringLiteral("baseURL"), server.baseUrl().toString());
        prefs = Preferences::makeScratchPreferences();
        APIRouter::Backends backends;
        // connect() casts the router's live client back to LiveAPIClient, so this has to make that
        // very type.
        backends.makeLive = [](const QUrl &base, const QString &userID) -> std::shared_ptr<FexloAPI> {
            return std::make_shared<LiveAPIClient>(base, userID, LiveAPIClient::warmSession());
        };
        backends.makeOffline = [] { return std::make_shared<TestAPI>(); };
        router = std::make_unique<APIRouter>(*prefs, backends);
        session = std::make_unique<CorrectionSession>(*router, *prefs,
                                                      [](CorrectionSession &, const CorrectionResult &,
                                                         std::optional<qint64>) -> qint64 { return 1; });
        // loadBenchCases looks for the stem with .m4a, so the WAV bytes carry that ending. The
        // file is closed, and so written out, when wav goes at the end of the constructor.
        QFile wav(audio.filePath(QStringLiteral("hello.m4a")));
        wav.open(QIODevice::WriteOnly);
        wav.write(ServiceStandIn::silentWav());
    }

    // Has to succeed before run(), which dereferences client. live() is asked only after the
    // refresh has finished; the cast gives null, and this returns false, when the router holds
    // another kind of client.
    bool connect()
    {
        if (!AsyncTest::run(router->refresh()))
            return false;
        client = std::dynamic_pointer_cast<LiveAPIClient>(router->live());
        return client != nullptr;
    }

    // Runs the case to its end; the fake clock stands in for the polling and the
    // spacing of audio runs, so nothing here waits for them.
    std::optional<QList<PhaseRun>> run(const QString &spec, int runs, QStringList &lines)
    {
        const QList<PipelineBench::Case> cases = PipelineBench::loadBenchCases({spec}, audio.path());
        if (cases.size() != 1)
            return std::nullopt;
        std::optional<QList<PhaseRun>> result;
        std::function<void(const QString &)> log = [&lines](const QString &line) { lines.append(line); };
        // The lambda captures nothing: its closure is gone after this statement while the
        // coroutine may still be suspended, and parameters are kept in the coroutine's own frame
        // where captures are not. The task is dropped at once, which does not stop a QCoro
        // coroutine; a value in result tells that it is done.
        [](BenchFixture &f, PipelineBench::Case benchCase, int runs, std::function<void(const QString &)> log,
           std::optional<QList<PhaseRun>> &out) -> QCoro::Task<void> {
            auto running = PipelineBench::run(benchCase, runs, *f.client, *f.session, log, f.clock);
            out = co_await std::move(running);
        }(*this, cases.first(), runs, log, result);
        QDeadlineTimer deadline(std::chrono::seconds(30));
        // Real time sets the limit of 30 seconds, while fake time goes on by 5 ms each turn.
        // Network replies need the event loop and waits on the clock need advance(), so every turn
        // does both. On timeout the result is still empty.
        while (!result && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            clock.advance(std::chrono::milliseconds(5));
        }
        return result;
    }
};

// Leaves upload and whisper empty, as typed text has neither. The total the bench prints is the
// sum of the parts: 3 + 612 + 1480 = 2095.
PhaseRun typedRun(double gap, double first, double rest)
{
    PhaseRun run;
    run.gap = gap;
    run.firstToken = first;
    run.rest = rest;
    return run;
}

// Gap is fixed at 1 and rest at 100, so an upload of 250 and 300 to the first word make 651,
// although the printed line does not show the gap.
PhaseRun audioRun(double upload, std::optional<double> whisper, double first)
{
    PhaseRun run = typedRun(1, first, 100);
    run.upload = upload;
    run.whisper = whisper;
    return run;
}

} // namespace

class PipelineBenchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void caseSpecs_data()
    {
        QTest::addColumn<QStringList>("specs");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("langs"); // "auto" for none
        QTest::newRow("typed") << QStringList{"text"} << QStringList{"text"} << QStringList{"auto"};
        QTest::newRow("typed twice") << QStringList{"text", "text"} << QStringList{"text", "text"}
                                     << QStringList{"auto", "auto"};
        // A spec other than exactly "text" must split into two pieces, stem and language; this one
        // has a single piece.
        QTest::newRow("one piece") << QStringList{"abc"} << QStringList{} << QStringList{};
        QTest::newRow("three pieces") << QStringList{"a-b-c"} << QStringList{} << QStringList{};
        QTest::newRow("no stem") << QStringList{"-en"} << QStringList{} << QStringList{};
        QTest::newRow("typed in capitals is no file") << QStringList{"Text"} << QStringList{} << QStringList{};
        // Empty pieces are dropped before counting, so this has two, a and en, while the name
        // keeps the spec as written.
        QTest::newRow("empty piece dropped") << QStringList{"a--en"} << QStringList{"a--en"} << QStringList{"en"};
        QTest::newRow("auto") << QStringList{"hello-auto"} << QStringList{"hello-auto"} << QStringList{"auto"};
        QTest::newRow("turkish") << QStringList{"hello-tr"} << QStringList{"hello-tr"} << QStringList{"tr"};
        // A language other than auto and tr falls back to English rather than rejecting the case.
        QTest::newRow("other language is english") << QStringList{"hello-de"} << QStringList{"hello-de"}
                                                   << QStringList{"en"};
        QTest::newRow("missing file") << QStringList{"missing-en", "text"} << QStringList{"text"}
                                      << QStringList{"auto"};
    }
    void caseSpecs()
    {
        QFETCH(QStringList, specs);
        QFETCH(QStringList, names);
        QFETCH(QStringList, langs);
        QTemporaryDir dir;
        for (const char *stem : {"a", "hello"}) {
            QFile file(dir.filePath(QString::fromLatin1(stem) + QStringLiteral(".m4a")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("RIFF-" + QByteArray(stem));
        }
        const QList<PipelineBench::Case> cases = PipelineBench::loadBenchCases(specs, dir.path());
        QStringList gotNames;
        QStringList gotLangs;
        for (const PipelineBench::Case &c : cases) {
            gotNames.append(c.name);
            gotLangs.append(c.lang ? c.lang->apiCode() : QStringLiteral("auto"));
            if (c.name == QStringLiteral("text")) {
                QCOMPARE(c.audio, std::nullopt);
                QCOMPARE(c.text, PipelineBench::sampleSentence);
            } else {
                // The stem in the bytes tells the files apart: for a--en the audio must be RIFF-a.
                QCOMPARE(c.audio, std::optional<QByteArray>("RIFF-" + c.name.split(QLatin1Char('-')).first().toUtf8()));
                QCOMPARE(c.text, QString());
            }
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotLangs, langs);
    }

    void lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        const QString sentence = PipelineBench::sampleSentence;
        QTest::newRow("worked example")
            << PipelineBench::runLine("text", 1, typedRun(3, 612, 1480), sentence)
            << "text #1: upload 0 whisper 0 first 612 rest 1480 total 2095 · \"" + sentence + "\"";
        QTest::newRow("transcript without server time")
            << PipelineBench::runLine("hello-en", 2, audioRun(250, std::nullopt, 300), "i goed home")
            << "hello-en #2: upload 250 whisper 0 first 300 rest 100 total 651 · \"i goed home\"";
        QTest::newRow("quote cut at 60 characters")
            << PipelineBench::runLine("text", 3, typedRun(0, 1, 1), QString(70, QLatin1Char('x')) + "é")
            << "text #3: upload 0 whisper 0 first 1 rest 1 total 2 · \"" + QString(60, QLatin1Char('x')) + "\"";
        QTest::newRow("transcription failure never cut")
            << PipelineBench::transcribeFailedLine("hello-en", 1, QString(400, QLatin1Char('e')))
            << "hello-en #1: transcribe failed: " + QString(400, QLatin1Char('e'));
        // The error text is cut at 300 here, where the transcription failure above keeps all 400.
        QTest::newRow("fix failure cut at 300")
            << PipelineBench::fixFailedLine("text", 4, CorrectionPhase::failed("Too much"), QString(400, QLatin1Char('e')))
            << "text #4: fix failed: failed(\"Too much\") · " + QString(300, QLatin1Char('e'));
        QTest::newRow("fix answered from memory")
            << PipelineBench::fixFailedLine("text", 5, CorrectionPhase::done(), std::nullopt)
            << "text #5: fix failed: done · ";
        QTest::newRow("run text, first run") << PipelineBench::runText(sentence, 0, 7, 5) << sentence + " on monday at 7:05";
        // Twelve closing phrases are gone through in turn: index 11 takes the last and index 12
        // begins again at the first. The minute is padded to two digits, the hour is not.
        QTest::newRow("run text, thirteenth run") << PipelineBench::runText("hi", 12, 11, 59) << "hi on monday at 11:59";
        QTest::newRow("run text, last phrase") << PipelineBench::runText("hi", 11, 1, 0) << "hi with the client at 1:00";
        QTest::newRow("error as its values")
            << PipelineBench::errorText(std::make_exception_ptr(APIError::http(422, "bad_audio", "cannot hear it")))
            << "APIError.http(status: 422, code: \"bad_audio\", message: \"cannot hear it\")";
    }
    void lines()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(line, expected);
    }

    void report_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");
        const QString header = "| run | n | upload + network | whisper | → fix request | first word | rest of fix | "
                               "release → first word | total |\n|---|---|---|---|---|---|---|---|---|";
        const PipelineBench::Case typed{"text", std::nullopt, std::nullopt, PipelineBench::sampleSentence};
        const PipelineBench::Case spoken{"hello-en", QByteArray("wav"), SpokenLanguage::en, QString()};
        QTest::newRow("no cases") << QStringList{} << QStringList{} << header + "\n\n\nRuns:\n\n";
        // A case without runs gives a dash in each time column, not 0.
        QTest::newRow("zero runs")
            << QStringList{PipelineBench::row(typed, {})} << QStringList{}
            << header + "\n| linux text | 0 | — | — | — | — | — | — | — |\n\nRuns:\n\n";
        // Of two runs the median is the lower value: 3 from 3 and 5, 612 from 612 and 700. Release
        // to first word is gap plus first word, 3 + 612 = 615, and the total is 2095.
        QTest::newRow("typed runs")
            << QStringList{PipelineBench::row(typed, {typedRun(3, 612, 1480), typedRun(5, 700, 1500)})}
            << QStringList{"text #1: a", "text #2: b"}
            << header + "\n| linux text | 2 | — | — | 3 | 612 | 1480 | 615 | 2095 |\n\nRuns:\ntext #1: a\ntext #2: b\n";
        // Here the upload counts too: 250 + 1 + 300 = 551 to the first word and 651 in all. A
        // missing server time is a dash in the table, while runLine prints it as 0.
        QTest::newRow("transcripts without server time")
            << QStringList{PipelineBench::row(spoken, {audioRun(250, std::nullopt, 300), audioRun(270, std::nullopt, 320)}),
                           PipelineBench::row(typed, {})}
            << QStringList{"x"}
            << header + "\n| linux hello-en | 2 | 250 | — | 1 | 300 | 100 | 551 | 651 |\n| linux text | 0 | — | — | — | — | — | — | — |\n\nRuns:\nx\n";
    }
    void report()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        QCOMPARE(PipelineBench::report(rows, lines), expected);
    }

    void runsAgainstTheService_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<bool>("transcriptHasMs");
        QTest::addColumn<int>("transcribeStatus");
        QTest::addColumn<bool>("correctionFails");
        QTest::addColumn<QString>("lineStart");
        QTest::addColumn<QString>("lineEnd");
        QTest::newRow("typed") << "text" << true << 200 << false << "text #1: upload 0 whisper 0 first "
                               << "\"" + PipelineBench::sampleSentence + "\"";
        QTest::newRow("spoken") << "hello-auto" << true << 200 << false << "hello-auto #1: upload "
                                << "\"" + QString::fromUtf8(ServiceStandIn::heardSentence) + "\"";
        QTest::newRow("spoken, reply without ms") << "hello-en" << false << 200 << false << "hello-en #1: upload "
                                                  << "\"" + QString::fromUtf8(ServiceStandIn::heardSentence) + "\"";
        QTest::newRow("transcription refused") << "hello-tr" << true << 422 << false
                                               << "hello-tr #1: transcribe failed: APIError.http(status: 422"
                                               << "message: \"cannot hear it\")";
        QTest::newRow("fix failed") << "text" << true << 200 << true << "text #1: fix failed: failed("
                                    << "· APIError.stream(code: \"quota\", message: \"Too much\")";
    }
    void runsAgainstTheService()
    {
        QFETCH(QString, spec);
        QFETCH(bool, transcriptHasMs);
        QFETCH(int, transcribeStatus);
        QFETCH(bool, correctionFails);
        QFETCH(QString, lineStart);
        QFETCH(QString, lineEnd);
        // The options are filled by position, so the three values must keep the order of the
        // fields.
        BenchFixture f({transcriptHasMs, transcribeStatus, correctionFails});
        QVERIFY(f.connect());

        QStringList lines;
        const std::optional<QList<PhaseRun>> runs = f.run(spec, 2, lines);
        QVERIFY(runs);
        const bool succeeds = transcribeStatus == 200 && !correctionFails;
        // A failed run adds no PhaseRun but still logs its line, and the second run goes on after
        // it.
        QCOMPARE(runs->size(), succeeds ? 2 : 0);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(lineStart), qPrintable(lines[0]));
        QVERIFY2(lines[0].endsWith(lineEnd), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QString(lineStart).replace("#1", "#2")), qPrintable(lines[1]));

        for (const PhaseRun &run : *runs) {
            QCOMPARE(run.upload.has_value(), spec != QStringLiteral("text"));
            // The 40 is expected only where the reply carried a server time; otherwise the value
            // is absent, even though the logged line shows 0.
            QCOMPARE(run.whisper, spec != QStringLiteral("text") && transcriptHasMs ? std::optional<double>(40) : std::nullopt);
            QVERIFY(run.rest >= 0);
        }
        if (succeeds) {
            const bool serverTime = transcriptHasMs && spec != QStringLiteral("text");
            QVERIFY2(lines[0].contains(serverTime ? " whisper 40 " : " whisper 0 "), qPrintable(lines[0]));
        }

        // Each run's text differs by its closing phrase, so none is answered from memory.
        QStringList fixed;
        for (const LoopbackHttpServer::Request &request : f.server.requests()) {
            if (request.path == "/correct")
                fixed.append(QString::fromUtf8(request.body));
            // In a multipart body a blank line comes before a field's value and a line break after
            // it, so this finds the language as a whole value, not as part of some other text. A
            // case without a language sends auto.
            if (request.path == "/transcribe")
                QVERIFY(request.body.contains(spec.endsWith("-auto") ? "\r\n\r\nauto\r\n" : spec.endsWith("-tr") ? "\r\n\r\ntr\r\n" : "\r\n\r\nen\r\n"));
        }
        // A fix that fails was still asked for, so both requests are there; only the refused
        // transcription is left out of this check.
        if (transcribeStatus == 200) {
            QCOMPARE(fixed.size(), 2);
            QVERIFY(fixed[0].contains(" on monday at "));
            QVERIFY(fixed[1].contains(" with my boss at "));
        }
    }
};

FEXLO_TEST(PipelineBenchTest)
#include "PipelineBenchTest.moc"
