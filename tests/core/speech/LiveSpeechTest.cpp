/*
 * Runs the speech calls against an HTTP server on the loopback interface, so the bytes sent and
 * the handling of replies are both checked. A test queues the replies, starts the call as a
 * coroutine, and then looks at the result and at the requests the server recorded. Retries and
 * time limits run on a fake clock, which a test moves forward once the code under test is known to
 * be waiting. ServerVoice is tested on top of the live transcriber.
 */
#include "core/client/HttpSession.h"
#include "core/client/LiveAPIClient.h"
#include "core/models/APIError.h"
#include "core/speech/LiveSpeech.h"
#include "core/speech/ServerVoice.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using Answer = LoopbackHttpServer::Answer;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::optional<SpokenLanguage>)

namespace {

// A client of the loopback server with a fake clock for the pause before a retry.
struct Service
{
    // The order of these members matters: client is built from the server's address, the session
    // and the clock, so it comes after them, and being last it is destroyed before what it was
    // given.
    LoopbackHttpServer server;
    HttpSession session;
    FakeClock clock;
    LiveAPIClient client{server.baseUrl(), QStringLiteral("user-1"), &session, clock};

    // Reads a recorded request with Qt's own parser, so the check does not lean on the project's
    // JSON code; a body that is no object shows up as an empty one.
    QJsonObject body(int request = 0) const { return QJsonDocument::fromJson(server.requests().at(request).body).object(); }

    // Lets the retry pause pass once the first attempt has failed.
    void passRetryPause()
    {
        // The pause has to be registered before the clock moves, otherwise the advance would come
        // too early to end it.
        QVERIFY(AsyncTest::waitUntil([&] { return clock.pendingSleeps() == 1; }));
        clock.advance(600ms);
    }
};

// Runs the task to its end and returns the APIError it threw, or nothing when it succeeded. Other
// exception types pass through, and the result value is discarded.
template<typename T>
std::optional<APIError> failureOf(QCoro::Task<T> task)
{
    try {
        AsyncTest::run(std::move(task));
    } catch (const APIError &error) {
        return error;
    }
    return std::nullopt;
}

// Builds a valid speak reply and then alters it: extra adds or replaces keys first, without
// removes keys afterwards, so a key named in both is absent.
QByteArray speakReply(const QJsonObject &extra = {}, const QStringList &without = {})
{
    QJsonObject reply{{"audio_base64", QString::fromLatin1(QByteArray("RIFF-audio").toBase64())},
                      {"words", QJsonArray{QJsonObject{{"word", "Hi"}, {"start_ms", 0}, {"end_ms", 200}, {"char_start", 0}, {"char_end", 2}}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        reply.insert(it.key(), it.value());
    for (const QString &key : without)
        reply.remove(key);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// The times follow from the start offset, so start 6 gives 600 to 690 ms; the offsets themselves
// go in unchecked, which lets a test send bad ones.
QJsonObject wordJson(const QString &word, int start, int end)
{
    return QJsonObject{{"word", word}, {"start_ms", start * 100}, {"end_ms", start * 100 + 90}, {"char_start", start}, {"char_end", end}};
}

QString repeated(const QString &unit, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

} // namespace

class LiveSpeechTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void speakRequest()
    {
        Service service;
        service.server.enqueue(Answer::json(200, speakReply()));
        const auto result = AsyncTest::run(LiveSpeech::speak(service.client, "Hi there", SpokenLanguage::tr));
        QVERIFY(result);
        const auto &request = service.server.requests().at(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/speak"));
        QCOMPARE(request.queryItem("native_lang"), QString("tr"));
        QCOMPARE(request.header("x-user-id"), QByteArray("user-1"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        // The native language goes out twice, in the query and in the body; lang is the language
        // to speak, which here happens to be the same.
        QCOMPARE(service.body(), (QJsonObject{{"text", "Hi there"}, {"lang", "tr"}, {"native_lang", "tr"}}));
        QCOMPARE(result->audio(), QByteArray("RIFF-audio"));
    }

    void spokenTextIsCutToSixHundredCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::newRow("700 letters") << repeated("a", 700) << repeated("a", 600);
        // An emoji here is two UTF-16 units, so 600 of them are 1200 units; a cut at 600 units
        // would keep 300.
        QTest::newRow("600 emoji go whole") << repeated("😀", 600) << repeated("😀", 600);
        QTest::newRow("700 emoji") << repeated("😀", 700) << repeated("😀", 600);
        // A flag is two code points, which shows that the limit counts neither units nor code
        // points: 600 flags are 1200 code points and 2400 units.
        QTest::newRow("flags are one character each") << repeated("🇹🇷", 601) << repeated("🇹🇷", 600);
    }

    void spokenTextIsCutToSixHundredCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        Service service;
        service.server.enqueue(Answer::json(200, speakReply()));
        // Replies are used in the order queued, so this one goes to align, which has to cut the
        // text just as speak does.
        service.server.enqueue(Answer::json(200, R"({"phrases":[]})"));
        QVERIFY(AsyncTest::run(LiveSpeech::speak(service.client, text, SpokenLanguage::en)));
        QVERIFY(AsyncTest::run(LiveSpeech::align(service.client, text)));
        QCOMPARE(service.body(0).value("text").toString(), sent);
        QCOMPARE(service.body(0).value("lang").toString(), QString("en"));
        QCOMPARE(service.body(1).value("text").toString(), sent);
        QCOMPARE(service.server.requests().at(1).path, QByteArray("/align"));
        QCOMPARE(service.body(1).value("native_lang").toString(), QString("tr"));
    }

    void speakReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // An empty string means the reply is accepted, decoding means a Decoding failure with some
        // message of its own, and other text is the exact message expected.
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<int>("phrases");
        QTest::newRow("only audio and words") << speakReply() << "" << qint64(0) << false << 0;
        QTest::newRow("everything") << speakReply({{"duration_ms", 1500}, {"cached", true},
                                                   {"phrases", QJsonArray{QJsonObject{{"en", "Hi"}, {"tr", "Merhaba"}}}}})
                                    << "" << qint64(1500) << true << 1;
        QTest::newRow("nulls count as absent") << speakReply({{"duration_ms", QJsonValue()}, {"cached", QJsonValue()}, {"phrases", QJsonValue()}})
                                               << "" << qint64(0) << false << 0;
        QTest::newRow("empty audio") << speakReply({{"audio_base64", ""}}) << "speak: no audio" << qint64(0) << false << 0;
        // Base64 is decoded strictly: a line break inside is refused, not skipped. The audio error
        // is reported as a Decoding case with a fixed message.
        QTest::newRow("line break in the audio") << speakReply({{"audio_base64", "UklG\nRi1h"}}) << "speak: no audio" << qint64(0) << false << 0;
        QTest::newRow("not base64") << speakReply({{"audio_base64", "****"}}) << "speak: no audio" << qint64(0) << false << 0;
        QTest::newRow("no words") << speakReply({}, {"words"}) << "decoding" << qint64(0) << false << 0;
        QTest::newRow("no audio key") << speakReply({}, {"audio_base64"}) << "decoding" << qint64(0) << false << 0;
        // A word lacking a key fails the whole reply, whereas a word with unsuitable offsets is
        // merely dropped, as speakDropsWordsThatDoNotFitTheText shows.
        QTest::newRow("a word without its end") << speakReply({{"words", QJsonArray{QJsonObject{{"word", "Hi"}, {"start_ms", 0}, {"end_ms", 1}, {"char_start", 0}}}}})
                                                << "decoding" << qint64(0) << false << 0;
        QTest::newRow("fractional duration") << speakReply({{"duration_ms", 1.5}}) << "decoding" << qint64(0) << false << 0;
    }

    void speakReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        QFETCH(qint64, durationMs);
        QFETCH(bool, cached);
        QFETCH(int, phrases);
        Service service;
        service.server.enqueue(Answer::json(200, reply));
        if (!error.isEmpty()) {
            const auto failure = failureOf(LiveSpeech::speak(service.client, "Hi", SpokenLanguage::en));
            QVERIFY(failure);
            QVERIFY(failure->is(APIError::Case::Decoding));
            if (error != "decoding")
                QCOMPARE(failure->message(), error);
            else
                QVERIFY(failure->message() != "speak: no audio");
            return;
        }
        const auto result = AsyncTest::run(LiveSpeech::speak(service.client, "Hi", SpokenLanguage::en));
        QVERIFY(result);
        QCOMPARE(result->durationMs(), durationMs);
        QCOMPARE(result->cached(), cached);
        QCOMPARE(result->phrases().size(), phrases);
        QCOMPARE(result->words(), (QList<SpokenWord>{{"Hi", 0, 200, 0, 2}}));
    }

    // The service's offsets later cut the text: words whose offsets don't fit the text
    // that was sent are dropped, the others kept in order.
    void speakDropsWordsThatDoNotFitTheText()
    {
        Service service;
        // "Hi 😀 you": the emoji is units 3..5, "you" 6..9.
        const QString text = QString::fromUtf8("Hi 😀 you");
        // Offsets are UTF-16 units with the end exclusive. The emoji's two surrogates are units 3
        // and 4, so offset 4 lies inside the pair whether it is a start or an end.
        const QJsonArray words{
            wordJson("Hi", 0, 2),
            wordJson("bad-end", 6, 40),       // beyond the text
            wordJson("negative", -1, 2),      // before it
            wordJson("backwards", 6, 3),      // ends before it starts
            wordJson("half-emoji", 4, 5),     // starts inside the surrogate pair
            wordJson("cut-emoji", 3, 4),      // ends inside it
            wordJson("😀", 3, 5),
            wordJson("you", 6, 9),
        };
        service.server.enqueue(Answer::json(200, speakReply({{"words", words}})));
        const auto result = AsyncTest::run(LiveSpeech::speak(service.client, text, SpokenLanguage::en));
        QVERIFY(result);
        QStringList kept;
        for (const SpokenWord &word : result->words())
            kept << word.word;
        QCOMPARE(kept, QStringList({"Hi", "😀", "you"}));
    }

    void busyServiceIsTriedOnceMore()
    {
        Service service;
        service.server.enqueue(Answer::json(503, R"({"error":"busy","message":"try later"})"));
        service.server.enqueue(Answer::json(200, speakReply()));
        // A QCoro task begins running when it is created, so the first attempt is under way before
        // anything awaits it, and the clock can be moved in between.
        auto task = LiveSpeech::speak(service.client, "Hi", SpokenLanguage::en);
        service.passRetryPause();
        const auto result = AsyncTest::run(std::move(task));
        QVERIFY(result);
        QCOMPARE(service.server.requestCount(), 2);
        QCOMPARE(service.clock.requestedSleeps(), QList<std::chrono::milliseconds>{600ms});
        QCOMPARE(service.server.requests().at(1).body, service.server.requests().at(0).body);
    }

    void alignBodies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("decodes");
        const QByteArray list = R"([{"en":"I went","tr":"gittim","char_start":0,"char_end":6},{"en":"home"}])";
        QTest::newRow("bare array") << list << true;
        QTest::newRow("object with phrases") << QByteArray(R"({"phrases":)" + list + "}") << true;
        // An object without phrases is an error, not an empty list, so a changed reply shape does
        // not pass unnoticed.
        QTest::newRow("object without phrases") << QByteArray(R"({"items":[]})") << false;
        QTest::newRow("phrase without en") << QByteArray(R"([{"tr":"x"}])") << false;
        QTest::newRow("not json") << QByteArray("<html>") << false;
    }

    void alignBodies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, decodes);
        Service service;
        service.server.enqueue(Answer::json(200, reply));
        if (!decodes) {
            const auto failure = failureOf(LiveSpeech::align(service.client, "I went home"));
            QVERIFY(failure);
            QVERIFY(failure->is(APIError::Case::Decoding));
            return;
        }
        const auto phrases = AsyncTest::run(LiveSpeech::align(service.client, "I went home"));
        QVERIFY(phrases);
        // The second phrase came with nothing but en, so its remaining fields stay empty; in the
        // first the last two are the offsets 0 and 6.
        QCOMPARE(*phrases, (QList<ServerPhrase>{{"I went", "gittim", std::nullopt, std::nullopt, 0, 6}, {"home", {}, {}, {}, {}, {}}}));
    }

    void transcribeBodyByteForByte_data()
    {
        QTest::addColumn<std::optional<SpokenLanguage>>("language");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("audio");
        // The length is given because the audio begins with a zero byte, at which a QByteArray
        // built from the bare literal would end.
        QTest::newRow("detect") << std::optional<SpokenLanguage>() << QByteArray("auto") << QByteArray("\x00\x01m4a", 5);
        QTest::newRow("english") << std::optional<SpokenLanguage>(SpokenLanguage::en) << QByteArray("en") << QByteArray("abc");
        QTest::newRow("native") << std::optional<SpokenLanguage>(SpokenLanguage::tr) << QByteArray("tr") << QByteArray("abc");
        // Audio bytes go in as they are: line breaks and text resembling a boundary must not be
        // escaped or altered. The look-alike lacks the UUID form that a real boundary is checked
        // for below.
        QTest::newRow("audio with CR LF and a boundary look-alike")
            << std::optional<SpokenLanguage>() << QByteArray("auto") << QByteArray("a\r\n--fexlo-X\r\n--\r\nb");
    }

    void transcribeBodyByteForByte()
    {
        QFETCH(std::optional<SpokenLanguage>, language);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, audio);
        Service service;
        service.server.enqueue(Answer::json(200, R"({"text":"  hello\n","lang":"en","ms":412})"));
        const auto transcript = AsyncTest::run(LiveSpeech::transcribeTimed(service.client, audio, language));
        QVERIFY(transcript);
        // The spaces and the line break stay in the text at this level; trimming is left to
        // ServerVoice, as its retry test shows.
        QCOMPARE(*transcript, (LiveSpeech::Transcript{"  hello\n", QString("en"), 412}));

        const auto &request = service.server.requests().at(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/transcribe"));
        QCOMPARE(request.queryItem("native_lang"), QString("tr"));
        QCOMPARE(request.header("x-user-id"), QByteArray("user-1"));
        const QByteArray contentType = request.header("content-type");
        const QByteArray prefix = "multipart/form-data; boundary=";
        QVERIFY(contentType.startsWith(prefix));
        const QByteArray boundary = contentType.mid(prefix.size());
        QVERIFY(QRegularExpression("^fexlo-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(QString::fromLatin1(boundary))
                    .hasMatch());
        // A part is the boundary line, its headers, an empty line and the content, with CRLF line
        // ends; the last boundary has two more dashes. The boundary comes from the request's own
        // header because it differs from call to call.
        const QByteArray expected = "--" + boundary + "\r\n"
            "Content-Disposition: form-data; name=\"lang\"\r\n"
            "\r\n"
            + code + "\r\n"
            "--" + boundary + "\r\n"
            "Content-Disposition: form-data; name=\"audio\"; filename=\"speech.m4a\"\r\n"
            "Content-Type: audio/mp4\r\n"
            "\r\n"
            + audio + "\r\n"
            "--" + boundary + "--\r\n";
        QCOMPARE(request.body, expected);
    }

    void everyCallHasItsOwnBoundaryAndARetryKeepsIt()
    {
        Service service;
        service.server.enqueue(Answer::json(200, R"({"text":"a"})"));
        // The busy reply falls to the second call's first attempt and the next one to its retry,
        // so the server sees three requests for two calls.
        service.server.enqueue(Answer::json(503, R"({"error":"stt_busy"})"));
        service.server.enqueue(Answer::json(200, R"({"text":"b"})"));
        QVERIFY(AsyncTest::run(LiveSpeech::transcribeTimed(service.client, "x", std::nullopt)));
        auto second = LiveSpeech::transcribeTimed(service.client, "x", std::nullopt);
        service.passRetryPause();
        QCOMPARE(AsyncTest::run(std::move(second))->text, QString("b"));
        const auto &requests = service.server.requests();
        QCOMPARE(requests.size(), 3);
        // Request 0 is the first call, 1 and 2 are the two attempts of the second. The retry has
        // to repeat header and body together, since the body can be split only by the boundary its
        // header names.
        QVERIFY(requests.at(0).header("content-type") != requests.at(1).header("content-type"));
        QCOMPARE(requests.at(2).header("content-type"), requests.at(1).header("content-type"));
        QCOMPARE(requests.at(2).body, requests.at(1).body);
    }

    void transcribeReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<std::optional<QString>>("lang");
        QTest::addColumn<std::optional<qint64>>("ms");
        QTest::newRow("text only") << QByteArray(R"({"text":"hi"})") << true << std::optional<QString>() << std::optional<qint64>();
        QTest::newRow("null lang and ms") << QByteArray(R"({"text":"hi","lang":null,"ms":null,"other":1})") << true
                                          << std::optional<QString>() << std::optional<qint64>();
        QTest::newRow("fractional ms") << QByteArray(R"({"text":"hi","ms":1.5})") << false << std::optional<QString>() << std::optional<qint64>();
        QTest::newRow("no text") << QByteArray(R"({"lang":"en"})") << false << std::optional<QString>() << std::optional<qint64>();
        QTest::newRow("null text") << QByteArray(R"({"text":null})") << false << std::optional<QString>() << std::optional<qint64>();
        // Optional does not mean lenient: null counts as absent, but a present value of the wrong
        // type throws.
        QTest::newRow("lang of another type") << QByteArray(R"({"text":"hi","lang":3})") << false << std::optional<QString>() << std::optional<qint64>();
    }

    void transcribeReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, decodes);
        QFETCH(std::optional<QString>, lang);
        QFETCH(std::optional<qint64>, ms);
        if (!decodes) {
            // The decoder is called directly and throws DecodingError; the speak and align tests,
            // which go through the client, see an APIError of the Decoding case.
            QVERIFY_THROWS_EXCEPTION(DecodingError, LiveSpeech::decodeTranscribeResponse(reply));
            return;
        }
        QCOMPARE(LiveSpeech::decodeTranscribeResponse(reply), (LiveSpeech::Transcript{"hi", lang, ms}));
    }

    // With the live client as transcriber: a busy server on both attempts of the send
    // operation, then a good reply a second later.
    void serverVoiceRetriesABusyServiceOnce()
    {
        Service service;
        for (int i = 0; i < 2; ++i)
            service.server.enqueue(Answer::json(503, R"({"error":"stt_busy"})"));
        service.server.enqueue(Answer::json(200, R"({"text":"  merhaba \n"})"));
        LiveSpeechToText transcriber(service.client);
        auto task = ServerVoice::transcribe("audio", SpokenLanguage::tr, transcriber, ServerVoice::timeout, service.clock);
        // The send operation's own retry, then ServerVoice's second try after one second.
        QVERIFY(AsyncTest::waitUntil([&] { return service.clock.pendingSleeps() == 2; }));
        // The two pending sleeps are the client's 600 ms pause and ServerVoice's time limit, both
        // on the shared clock; this ends the first of them.
        service.clock.advance(600ms);
        // The second request alone is not enough: its 503 must have been handled and the
        // one-second pause begun, hence the check for two sleeps again. Advancing earlier would
        // miss that pause.
        QVERIFY(AsyncTest::waitUntil([&] { return service.server.requestCount() == 2 && service.clock.pendingSleeps() == 2; }));
        service.clock.advance(1000ms);
        const auto outcome = AsyncTest::run(std::move(task));
        // ServerVoice trims the text that the transcriber returned with its spaces and line break.
        QCOMPARE(*outcome, ServerVoiceOutcome::text("merhaba"));
        QCOMPARE(service.server.requestCount(), 3);
    }

    // A service that never answers: the limit gives the fallback line and the request
    // is called off.
    void serverVoiceGivesUpAtTheLimit()
    {
        Service service;
        service.server.enqueue(Answer::stalled());
        LiveSpeechToText transcriber(service.client);
        auto task = ServerVoice::transcribe("audio", std::nullopt, transcriber, 250ms, service.clock);
        // The request must have reached the server first, otherwise there would be no connection
        // to see closed at the end.
        QVERIFY(AsyncTest::waitUntil([&] { return service.server.requestCount() == 1; }));
        service.clock.advance(250ms);
        QCOMPARE(*AsyncTest::run(std::move(task)), ServerVoiceOutcome::fallback(ServerVoice::fallbackLine()));
        // The close arrives over the socket and may come after the task has finished, so it is
        // waited for and not read at once.
        QVERIFY(AsyncTest::waitUntil([&] { return service.server.closedByClient() == 1; }));
    }
};

FEXLO_TEST(LiveSpeechTest)
#include "LiveSpeechTest.moc"
