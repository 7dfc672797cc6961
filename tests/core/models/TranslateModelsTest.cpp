/*
 * Checks the translate feature's result decoding, error texts and built-in stub. Decoding accepts
 * alternative keys and tolerates odd optional fields, but throws when no translation text is
 * found. Errors reach TranslateErrors as exception pointers and come out twice, as a sentence for
 * the user and as a short kind string. The stub answers a fixed sample sentence and refuses the
 * same sentence in lower case.
 */
#include "core/models/APIError.h"
#include "core/models/Json.h"
#include "core/models/TranslateErrors.h"
#include "core/models/TranslateStub.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

// Test table columns need a type known to Qt's metatype system, and std::exception_ptr has to be
// declared to it.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {
// Uses parseValue and not parseObject, so that an array at the top level reaches
// TranslateResult::fromJson and is refused there.
TranslateResult decode(const char *json)
{
    return TranslateResult::fromJson(Json::parseValue(QByteArray(json)));
}
std::exception_ptr http(int status, const char *code)
{
    return std::make_exception_ptr(APIError::http(status, code, "m"));
}
} // namespace

class TranslateModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lenientDecoding()
    {
        const auto english = decode(R"({"english":"Hello","direction":"to_english"})");
        QCOMPARE(english.translation, QString("Hello"));
        QCOMPARE(english.direction, TranslateResult::Direction(TranslateResult::Direction::toEnglish));
        QVERIFY(english.idioms.isEmpty());
        // No target was sent; en follows from the to_english direction.
        QCOMPARE(english.targetLang(), std::optional<QString>("en"));

        // The number under translation is passed over and text is used instead.
        QCOMPARE(decode(R"({"translation":5,"text":"Merhaba"})").translation, QString("Merhaba"));
        QVERIFY_THROWS_EXCEPTION(DecodingError, decode(R"({"meaning":"x"})"));
        QVERIFY_THROWS_EXCEPTION(DecodingError, decode(R"(["x"])"));
        // Direction matches by exact case, and an unknown value becomes toNative without an error.
        QCOMPARE(decode(R"({"text":"x","direction":"TO_ENGLISH"})").direction,
                 TranslateResult::Direction(TranslateResult::Direction::toNative));
        // A chunk with nothing but text is dropped without failing the result, the tone is trimmed
        // and capitalised for display, and to names the target directly.
        const auto chunkless = decode(R"({"text":"x","chunk":{"text":"t"},"tone":"  formal","to":"de"})");
        QVERIFY(!chunkless.chunk);
        QCOMPARE(chunkless.toneLabel(), std::optional<QString>("Formal"));
        QCOMPARE(chunkless.targetLang(), std::optional<QString>("de"));
    }

    void idioms_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("phrases");
        // Empty phrases are removed before the limit of three is applied, so c still gets in and d
        // does not.
        QTest::newRow("first three non-empty")
            << QByteArray(R"({"text":"x","idioms":[{"phrase":"a"},{"phrase":""},{"phrase":"b"},{"phrase":"c"},{"phrase":"d"}]})")
            << QStringList{"a", "b", "c"};
        // A list of bare strings holds no usable objects, so the search moves on to expressions,
        // where the phrase sits under idiom.
        QTest::newRow("strings skip the key") << QByteArray(R"({"text":"x","idioms":["a"],"expressions":[{"idiom":"break the ice","explain":"start"}]})")
                                              << QStringList{"break the ice"};
        QTest::newRow("empty list ends the search") << QByteArray(R"({"text":"x","idioms":[],"expressions":[{"phrase":"a"}]})")
                                                    << QStringList{};
        // The empty phrase is taken as the value, so idiom is not tried as a substitute and the
        // entry is dropped.
        QTest::newRow("empty phrase dropped") << QByteArray(R"({"text":"x","idioms":[{"phrase":"","idiom":"x"},{"meaning":"m"}]})")
                                              << QStringList{};
    }
    void idioms()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, phrases);
        QStringList got;
        for (const auto &idiom : TranslateResult::fromJson(Json::parseValue(json)).idioms)
            got.append(idiom.phrase);
        QCOMPARE(got, phrases);
    }

    void messages_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kind");
        const QString general = "Couldn't translate this. Try again.";
        QTest::newRow("unreachable") << std::make_exception_ptr(APIError::unreachable("x"))
            << "Translate needs the Quendix server. Check your connection, or turn on AI services in Settings." << "unreachable";
        QTest::newRow("400") << http(400, "bad") << "Couldn't translate this. Try again, or update Quendix." << "http 400 bad";
        QTest::newRow("401") << http(401, "x") << "Quendix couldn't sign you in to the server. Try again in a moment." << "http 401 x";
        QTest::newRow("403") << http(403, "x") << general << "http 403 x";
        QTest::newRow("404") << http(404, "x") << "Translate isn't on the server yet. It's coming in the next update." << "http 404 x";
        QTest::newRow("413") << http(413, "x") << "That's too long to translate. Try up to 1,000 characters." << "http 413 x";
        // For 429 the code chooses the text: two codes have their own and another one gets the
        // general line.
        QTest::newRow("429 daily") << http(429, "daily_cap") << "You reached today's limit. It resets tomorrow." << "http 429 daily_cap";
        QTest::newRow("429 rate") << http(429, "rate_limited") << "Too many translations in a minute. Wait a moment and try again." << "http 429 rate_limited";
        QTest::newRow("429 other") << http(429, "other") << general << "http 429 other";
        // The kind is joined from http, status and code, so an empty code leaves a trailing space.
        QTest::newRow("500 empty code") << http(500, "") << general << "http 500 ";
        QTest::newRow("503") << http(503, "x") << "Translate is paused for a moment. Try again soon." << "http 503 x";
        QTest::newRow("stream") << std::make_exception_ptr(APIError::stream("q", "m")) << general << "stream q";
        QTest::newRow("decoding") << std::make_exception_ptr(APIError::decoding("d"))
                                  << "Couldn't translate this. Try again, or update Quendix." << "decoding";
        // An exception that is not an APIError gets the general text, and its type name serves as
        // the kind.
        QTest::newRow("other") << std::make_exception_ptr(DecodingError("x")) << general << "DecodingError";
    }
    void messages()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, message);
        QFETCH(QString, kind);
        QCOMPARE(TranslateErrors::message(error), message);
        QCOMPARE(TranslateErrors::kind(error), kind);
    }

    void stub()
    {
        QCOMPARE(TranslateStub::sample().size(), 69);
        // The padding with line breaks and spaces does not stop the match, whereas the lower-case
        // text at the end of this test does.
        const auto turkish = TranslateStub::respond(TranslateRequest("\n  " + TranslateStub::sample() + " \n", NativeLanguage::tr));
        QCOMPARE(turkish.translation, QString("Haftaya kısaca görüşelim, bu işte gerçekten ilerleme sağlayabilir miyiz bakalım."));
        QCOMPARE(turkish.idioms.size(), 2);
        QCOMPARE(turkish.targetLang(), std::optional<QString>("tr"));
        QCOMPARE(turkish.toneLabel(), std::optional<QString>("Casual"));
        const auto german = TranslateStub::respond(TranslateRequest(TranslateStub::sample(), NativeLanguage::de));
        // Unlike Turkish, German gets an English sentence behind the language code, not a
        // translation.
        QVERIFY(german.translation.startsWith("(de) Let's talk briefly"));
        QCOMPARE(german.sourceLang, std::optional<QString>("en"));
        QVERIFY_THROWS_EXCEPTION(APIError, TranslateStub::respond(TranslateRequest(TranslateStub::sample().toLower(),
                                                                                   NativeLanguage::tr)));
    }
};

FEXLO_TEST(TranslateModelsTest)
#include "TranslateModelsTest.moc"
