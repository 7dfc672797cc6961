/*
 * Checks the JSON helpers: lenient readers that treat a wrong type as missing, strict readers that
 * throw DecodingError, and the parser itself. The parser tests run from tables, first on removing
 * control characters from strings at different depths, then on refusing input that is not one
 * complete object.
 */
#include "core/models/Json.h"
#include "tests/support/TestRegistry.h"

#include <QJsonDocument>

class JsonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lenientReadersTreatWrongTypesAsMissing()
    {
        const QJsonObject o = Json::parseObject(R"({"a": 1, "b": "x", "c": null, "d": [1, "y"], "e": ["p", "q"], "f": 2.5})");
        // The keys are tried in order: a holds a number, so it is passed over and b gives the
        // value.
        QCOMPARE(Json::string(o, {QLatin1StringView("a"), QLatin1StringView("b")}), QString("x"));
        QCOMPARE(Json::string(o, {QLatin1StringView("c")}), std::nullopt);
        QCOMPARE(Json::integer(o, {QLatin1StringView("a")}), qint64(1));
        QCOMPARE(Json::integer(o, {QLatin1StringView("f")}), std::nullopt);
        // One element of the wrong type makes the whole array count as missing; the good elements
        // are not returned alone.
        QCOMPARE(Json::stringArray(o, {QLatin1StringView("d")}), std::nullopt);
        QCOMPARE(Json::stringArray(o, {QLatin1StringView("e")}), (QStringList{"p", "q"}));
    }

    void strictReadersThrow()
    {
        const QJsonObject o = Json::parseObject(R"({"n": "1", "s": "t", "z": null})");
        QVERIFY_THROWS_EXCEPTION(DecodingError, Json::requireInteger(o, QLatin1StringView("n")));
        QVERIFY_THROWS_EXCEPTION(DecodingError, Json::requireString(o, QLatin1StringView("missing")));
        // A null passes as absent here, while the next check shows a present value of the wrong
        // type throwing.
        QCOMPARE(Json::optionalString(o, QLatin1StringView("z")), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(DecodingError, Json::optionalBool(o, QLatin1StringView("s")));
    }

    // What the service sends comes out without control characters other than tab and
    // line breaks, wherever the text sits; everything else is as sent.
    void parsedTextsLoseControlCharacters_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("kept"); // read without the project's parser
        QTest::newRow("nul in a member") << QByteArray("{\"t\":\"a\\u0000b\"}") << QByteArray("{\"t\":\"ab\"}");
        // Only the escape character itself goes, so the printable rest of the sequence, [31m,
        // stays in the text.
        QTest::newRow("escape and bell in an object in an array")
            << QByteArray("{\"items\":[{\"wrong\":\"\\u001b[31mx\\u0007\"}, 3]}") << QByteArray("{\"items\":[{\"wrong\":\"[31mx\"}, 3]}");
        QTest::newRow("in a list of texts") << QByteArray("{\"alts\":[\"x\\u0000\",\"y\\u000b\"]}") << QByteArray("{\"alts\":[\"x\",\"y\"]}");
        QTest::newRow("tab and line breaks stay") << QByteArray("{\"t\":\"a\\tb\\r\\nc\\n\"}") << QByteArray("{\"t\":\"a\\tb\\r\\nc\\n\"}");
        QTest::newRow("other values as sent")
            << QByteArray("{\"n\":1,\"b\":true,\"z\":null,\"t\":\"ok\",\"o\":{}}") << QByteArray("{\"n\":1,\"b\":true,\"z\":null,\"t\":\"ok\",\"o\":{}}");
    }
    void parsedTextsLoseControlCharacters()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, kept);
        const QJsonObject expected = QJsonDocument::fromJson(kept).object();
        // QJsonDocument gives an empty object for text it cannot parse, so a typo in a kept row
        // fails here instead of being compared as a value.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(Json::parseObject(sent), expected);
        QCOMPARE(Json::parseValue(sent), QJsonValue(expected));
    }

    void parsingRejectsBadInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Arrays and strings are valid JSON, yet parseObject refuses them because the top level
        // must be an object.
        QTest::newRow("array") << QByteArray("[1]");
        QTest::newRow("string") << QByteArray("\"x\"");
        QTest::newRow("truncated") << QByteArray("{\"a\":");
        QTest::newRow("html") << QByteArray("<html></html>");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("two values") << QByteArray("{} {}");
    }
    void parsingRejectsBadInput()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(DecodingError, Json::parseObject(bytes));
    }
};

FEXLO_TEST(JsonTest)
#include "JsonTest.moc"
