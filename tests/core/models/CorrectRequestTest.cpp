/*
 * Checks the JSON body a CorrectRequest writes, how such a body is read back, and when two
 * requests are equal. The two directions follow different rules: the constructor trims and drops
 * optional values, while fromJson stores what it reads and throws DecodingError on a missing
 * required member or a wrong type. Most tests build their request through plain(), which fixes
 * everything but the optionals and the native language. The current native language is shared
 * static state, and the one test that changes it sets it to tr again.
 */
#include "core/models/CorrectRequest.h"
#include "core/models/Json.h"
#include "tests/support/TestRegistry.h"

#include <QJsonArray>

Q_DECLARE_METATYPE(std::optional<QString>)

class CorrectRequestTest : public QObject
{
    Q_OBJECT

    static CorrectRequest plain(std::optional<QString> intent = std::nullopt, const QStringList &names = {},
                                bool preview = false, NativeLanguage language = NativeLanguage::tr)
    {
        // The language is passed on explicitly, so native_lang in the body comes from the argument
        // and not from the current language.
        return CorrectRequest(QStringLiteral("I goed home"), Level::b1, ExplainLanguage::native,
                              QStringLiteral("casual"), InputMode::check, intent, names, preview, language);
    }

private Q_SLOTS:
    void exactBodyWithEveryOptional()
    {
        // Covers the clean-up in one go. The intent loses its outer whitespace, " Ankara " is
        // trimmed, "ankara" is dropped as a duplicate that differs only in case, and the empty
        // name goes, which leaves Ankara and Fexlo.
        const CorrectRequest request(QStringLiteral("Ben eve gittim"), Level::a2, ExplainLanguage::en,
                                     QStringLiteral("casual"), InputMode::say, QStringLiteral("  went home \n"),
                                     {" Ankara ", "ankara", "", "Fexlo"}, true, NativeLanguage::ptBR);
        // Whole objects are compared, so a surplus key fails the test as well. Member order plays
        // no part in comparing QJsonObject values.
        const QJsonObject expected = Json::parseObject(R"({
            "text": "Ben eve gittim", "level": "A2", "tone": "casual", "mode": "say",
            "intent": "went home", "names": ["Ankara", "Fexlo"], "preview": true,
            "native_lang": "pt-BR", "explain_in": "en"})");
        QCOMPARE(request.toJson(), expected);
        // Serializing and parsing again shows that the written bytes carry the same object.
        QCOMPARE(Json::parseObject(Json::serialize(request.toJson())), expected);
    }

    void exactBodyWithoutOptionals()
    {
        // A false preview is left out just like a missing intent and an empty name list.
        const QJsonObject expected = Json::parseObject(R"({
            "text": "I goed home", "level": "B1", "tone": "casual", "mode": "check",
            "native_lang": "tr", "explain_in": "tr"})");
        QCOMPARE(plain().toJson(), expected);
        // Absent optionals are left out, never written as null.
        QVERIFY(!Json::serialize(plain().toJson()).contains("null"));
    }

    void optionalsAreNormalized_data()
    {
        QTest::addColumn<std::optional<QString>>("intent");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QJsonObject>("values");
        // The keys a body has when no optional survives. Rows that expect one add its key to this
        // list.
        const QStringList base{"explain_in", "level", "mode", "native_lang", "text", "tone"};
        QTest::newRow("blank intent") << std::optional<QString>(QStringLiteral("  \n")) << QStringList{} << false
                                      << base << QJsonObject{};
        QTest::newRow("empty intent") << std::optional<QString>(QString()) << QStringList{} << false << base
                                      << QJsonObject{};
        QTest::newRow("padded intent") << std::optional<QString>(QStringLiteral(" I meant this ")) << QStringList{}
                                       << false << (base + QStringList{"intent"})
                                       << QJsonObject{{"intent", "I meant this"}};
        // When cleaning leaves no name, the key itself disappears and no empty array is sent.
        QTest::newRow("blank names") << std::optional<QString>() << QStringList{" ", "\t"} << false << base
                                     << QJsonObject{};
        // The first spelling wins: Tokyo stays and the later tokyo goes, with the order otherwise
        // kept.
        QTest::newRow("names cleaned") << std::optional<QString>() << QStringList{"Tokyo", "  tokyo  ", "Ankara"}
                                       << false << (base + QStringList{"names"})
                                       << QJsonObject{{"names", QJsonArray{"Tokyo", "Ankara"}}};
        QTest::newRow("preview true") << std::optional<QString>() << QStringList{} << true
                                      << (base + QStringList{"preview"}) << QJsonObject{{"preview", true}};
    }
    void optionalsAreNormalized()
    {
        QFETCH(std::optional<QString>, intent);
        QFETCH(QStringList, names);
        QFETCH(bool, preview);
        QFETCH(QStringList, keys);
        QFETCH(QJsonObject, values);
        const QJsonObject json = plain(intent, names, preview).toJson();
        // QJsonObject::keys() returns sorted keys, while the rows append the optional key at the
        // end. Without this sort, intent would stand after tone and the comparison would fail.
        keys.sort();
        QCOMPARE(json.keys(), keys);
        // Looks only at the values a row names. The key list above has already ruled out surplus
        // members.
        for (auto it = values.begin(); it != values.end(); ++it)
            QCOMPARE(json.value(it.key()), it.value());
    }

    void nativeLanguageDefaultsToCurrent()
    {
        // This setting is static and outlives the test, so it has to be set back below.
        NativeLanguage::setCurrent(NativeLanguage::vi);
        const CorrectRequest request(QStringLiteral("hi"), Level::c1, ExplainLanguage::native,
                                     QStringLiteral("casual"), InputMode::mixed);
        // Comes before the comparisons on purpose, because a failing QCOMPARE returns from the
        // slot at once and would leave vi set for later tests. It also proves that the request
        // doesn't follow the change.
        NativeLanguage::setCurrent(NativeLanguage::tr);
        QCOMPARE(request.nativeLang, QStringLiteral("vi"));
        // A built request keeps the language it was built with.
        QCOMPARE(request.toJson().value(QStringLiteral("native_lang")), QJsonValue(QStringLiteral("vi")));
        // Built while vi was current, explainIn now reads tr. ExplainLanguage::native is resolved
        // when it is read, whereas nativeLang is fixed at construction.
        QCOMPARE(request.explainIn.rawValue(), QStringLiteral("tr"));
    }

    void decodingRoundTrips()
    {
        // This request sets every optional and plain() sets none, so both shapes make the round
        // trip. The last check guards against an equality that accepts everything.
        const CorrectRequest full = plain(QStringLiteral("meant"), {"Oslo"}, true, NativeLanguage::zhTW);
        QCOMPARE(CorrectRequest::fromJson(full.toJson()), full);
        QCOMPARE(CorrectRequest::fromJson(plain().toJson()), plain());
        QVERIFY(!(plain() == full));
    }

    void decodingOptionals()
    {
        // A null intent or names reads as absent, just like the missing native_lang, and the
        // unknown member extra is ignored.
        const CorrectRequest decoded = CorrectRequest::fromJson(Json::parseObject(R"({
            "text": "t", "level": "C1", "tone": "formal", "mode": "mixed", "explain_in": "en",
            "intent": null, "names": null, "preview": false, "extra": 1})"));
        QCOMPARE(decoded.intent, std::nullopt);
        QCOMPARE(decoded.names, std::nullopt);
        QCOMPARE(decoded.nativeLang, std::nullopt);
        // Decoding stores what it reads; only the initializer leaves out a false preview.
        QCOMPARE(decoded.preview, std::optional<bool>(false));
        QCOMPARE(decoded.level, Level::c1);
        QCOMPARE(decoded.tone, QStringLiteral("formal"));
    }

    void decodingFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The required members except explain_in, without braces. Rows can append to it, and used
        // alone it already is the first failing case.
        const QByteArray head = R"("text": "t", "level": "A1", "tone": "casual", "mode": "check")";
        QTest::newRow("no explain_in") << "{" + head + "}";
        QTest::newRow("null explain_in") << "{" + head + R"(, "explain_in": null})";
        // Levels match by exact case: a1 fails, while the A1 in head is valid.
        QTest::newRow("unknown level") << QByteArray(R"({"text": "t", "level": "a1", "tone": "casual", "mode": "check", "explain_in": "en"})");
        QTest::newRow("text not a string") << QByteArray(R"({"text": 1, "level": "A1", "tone": "casual", "mode": "check", "explain_in": "en"})");
        QTest::newRow("no tone") << QByteArray(R"({"text": "t", "level": "A1", "mode": "check", "explain_in": "en"})");
        // An optional may be missing or null, but a value of another type rejects the whole
        // request.
        QTest::newRow("intent of wrong type") << "{" + head + R"(, "explain_in": "en", "intent": 3})";
        // One wrong element is enough to fail. The list isn't filtered down to its strings.
        QTest::newRow("names with a number") << "{" + head + R"(, "explain_in": "en", "names": ["a", 1]})";
        QTest::newRow("preview as string") << "{" + head + R"(, "explain_in": "en", "preview": "true"})";
        QTest::newRow("native_lang as number") << "{" + head + R"(, "explain_in": "en", "native_lang": 1})";
    }
    void decodingFailures()
    {
        QFETCH(QByteArray, json);
        // Every row is well-formed JSON with an object on top, so the error has to come from the
        // members and not from the syntax.
        QVERIFY_THROWS_EXCEPTION(DecodingError, CorrectRequest::fromJson(Json::parseObject(json)));
    }

    void equalityIsCanonical()
    {
        // The same word with a composed ş and with s plus a combining cedilla. Both requests have
        // to be equal although their strings differ in length.
        QCOMPARE(plain(QStringLiteral("\u015Fey")), plain(QStringLiteral("s\u0327ey")));
        QVERIFY(!(plain(QStringLiteral("a")) == plain()));
    }
};


FEXLO_TEST(CorrectRequestTest)
#include "CorrectRequestTest.moc"
