#include "core/models/Json.h"
#include "tests/support/TestRegistry.h"

class JsonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lenientReadersTreatWrongTypesAsMissing()
    {
        const QJsonObject o = Json::parseObject(R"({"a": 1, "b": "x", "c": null, "d": [1, "y"], "e": ["p", "q"], "f": 2.5})");
        QCOMPARE(Json::string(o, {QLatin1StringView("a"), QLatin1StringView("b")}), QString("x"));
        QCOMPARE(Json::string(o, {QLatin1StringView("c")}), std::nullopt);
        QCOMPARE(Json::integer(o, {QLatin1StringView("a")}), qint64(1));
        QCOMPARE(Json::integer(o, {QLatin1StringView("f")}), std::nullopt);
        QCOMPARE(Json::stringArray(o, {QLatin1StringView("d")}), std::nullopt);
        QCOMPARE(Json::stringArray(o, {QLatin1StringView("e")}), (QStringList{"p", "q"}));
    }

    void strictReadersThrow()
    {
        const QJsonObject o = Json::parseObject(R"({"n": "1", "s": "t", "z": null})");
        QVERIFY_THROWS_EXCEPTION(DecodingError, Json::requireInteger(o, QLatin1StringView("n")));
        QVERIFY_THROWS_EXCEPTION(DecodingError, Json::requireString(o, QLatin1StringView("missing")));
        QCOMPARE(Json::optionalString(o, QLatin1StringView("z")), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(DecodingError, Json::optionalBool(o, QLatin1StringView("s")));
    }

    void parsingRejectsBadInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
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
