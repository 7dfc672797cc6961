/*
 * Checks the table of supported native languages and the ways into it. fromRawValue() and
 * fromJson() accept exact codes alone, while from() walks a list of system language tags in order
 * of preference and maps loose spellings and regions to a supported language. The current language
 * is state shared through static calls, so the test that changes it also puts Turkish back.
 */
#include "core/models/Json.h"
#include "core/text/NativeLanguage.h"
#include "tests/support/TestRegistry.h"

#include <QJsonArray>
#include <QSet>

namespace {

QString codeOf(std::optional<NativeLanguage> language)
{
    return language ? language->code() : QStringLiteral("<none>");
}

} // namespace

class NativeLanguageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void table()
    {
        const QList<NativeLanguage> &all = NativeLanguage::allCases();
        QCOMPARE(all.size(), 14);
        QCOMPARE(all.first(), NativeLanguage::tr);
        QCOMPARE(all.last(), NativeLanguage::zhTW);
        QSet<QString> codes;
        for (int k = 0; k < all.size(); ++k) {
            // A language's integer value is its position in allCases(), so inserting or moving a
            // case breaks this unless both change together.
            QCOMPARE(int(all[k]), k);
            codes.insert(all[k].code());
            QCOMPARE(NativeLanguage::fromRawValue(all[k].code()), all[k]);
            QCOMPARE(all[k].rawValue(), all[k].code());
            QVERIFY(!all[k].englishName().isEmpty());
            QVERIFY(!all[k].nativeName().isEmpty());
            QCOMPARE(all[k].flag().size(), 4); // two regional indicators, surrogate pairs each
        }
        // A repeated code would be stored once in the set and make it smaller than the table.
        QCOMPARE(codes.size(), 14);

        const NativeLanguage pt = NativeLanguage::ptBR;
        QCOMPARE(pt.code(), QStringLiteral("pt-BR"));
        QCOMPARE(pt.nativeName(), QStringLiteral("Portugu\u00EAs (Brasil)"));
        // The flag spells the country in regional indicators, which start with A at U+1F1E6: b
        // gives U+1F1E7 and r gives U+1F1F7.
        QCOMPARE(pt.country(), QStringLiteral("br"));
        QCOMPARE(pt.flag(), QStringLiteral("\U0001F1E7\U0001F1F7"));
        QCOMPARE(pt.speechLocale().name(), QStringLiteral("pt_BR"));
        QCOMPARE(NativeLanguage(NativeLanguage::tr).flag(), QStringLiteral("\U0001F1F9\U0001F1F7"));
        QCOMPARE(NativeLanguage(NativeLanguage::tr).nativeName(), QStringLiteral("T\u00FCrk\u00E7e"));
        QCOMPARE(NativeLanguage(NativeLanguage::zhTW).speechLocale().territory(), QLocale::Taiwan);
        QCOMPARE(NativeLanguage(NativeLanguage::hi).flag(), QStringLiteral("\U0001F1EE\U0001F1F3"));
        QCOMPARE(NativeLanguage::englishCountry(), QStringLiteral("gb"));
        QCOMPARE(NativeLanguage(NativeLanguage::legacyDefault), NativeLanguage::tr);
    }

    void shortCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tr") << "tr" << "TR";
        QTest::newRow("zh") << "zh" << "ZH";
        // The part before the hyphen is kept, so zh and zh-TW share one short code and it cannot
        // identify a language.
        QTest::newRow("zh-TW") << "zh-TW" << "ZH";
        QTest::newRow("pt-BR") << "pt-BR" << "PT";
        QTest::newRow("id") << "id" << "ID";
    }
    void shortCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        // The optional is dereferenced without a check, so rows may hold only codes that
        // fromRawValue() knows.
        QCOMPARE(NativeLanguage::fromRawValue(code)->shortCode(), expected);
    }

    void fromRawValueIsExact_data()
    {
        // Case, script and padding all matter here, unlike in from(): pt and zh-tw are refused
        // although from() is lenient with tags such as PT_br.
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pt-BR") << "pt-BR" << "pt-BR";
        QTest::newRow("pt") << "pt" << "<none>";
        QTest::newRow("pt-br") << "pt-br" << "<none>";
        QTest::newRow("PT-BR") << "PT-BR" << "<none>";
        QTest::newRow("zh-tw") << "zh-tw" << "<none>";
        QTest::newRow("zh-Hant") << "zh-Hant" << "<none>";
        QTest::newRow("en") << "en" << "<none>";
        QTest::newRow("empty") << "" << "<none>";
        QTest::newRow("padded") << " tr" << "<none>";
    }
    void fromRawValueIsExact()
    {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(codeOf(NativeLanguage::fromRawValue(raw)), expected);
    }

    void fromPreferredLanguages_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QStringList{} << "<none>";
        QTest::newRow("English only") << QStringList{"en-GB", "en-US"} << "<none>";
        QTest::newRow("English passed over") << QStringList{"en-US", "de-DE"} << "de";
        QTest::newRow("unsupported passed over") << QStringList{"it-IT", "fr-CA"} << "fr";
        QTest::newRow("en-US then tr-TR") << QStringList{"en-US", "tr-TR"} << "tr";
        // Plain pt is not a code of the table, so European Portuguese is served by pt-BR.
        QTest::newRow("pt-PT") << QStringList{"pt-PT"} << "pt-BR";
        QTest::newRow("PT_br") << QStringList{"PT_br"} << "pt-BR";
        QTest::newRow("zh-Hant-TW") << QStringList{"zh-Hant-TW"} << "zh-TW";
        QTest::newRow("zh_HK") << QStringList{"zh_HK"} << "zh-TW";
        QTest::newRow("zh_MO") << QStringList{"zh_MO"} << "zh-TW";
        // The region outweighs the script: Hans alone would suggest zh, but HK leads to zh-TW.
        // With CN in the next row the result is zh.
        QTest::newRow("zh-Hans-HK") << QStringList{"zh-Hans-HK"} << "zh-TW";
        QTest::newRow("zh-Hans-CN") << QStringList{"zh-Hans-CN"} << "zh";
        QTest::newRow("zh-SG") << QStringList{"zh-SG"} << "zh";
        QTest::newRow("zh") << QStringList{"zh"} << "zh";
        QTest::newRow("tr") << QStringList{"tr"} << "tr";
        // The leading hyphen leaves an empty base language, which must not match tr.
        QTest::newRow("leading hyphen") << QStringList{"-tr"} << "<none>";
        QTest::newRow("underscore base") << QStringList{"ja_JP"} << "ja";
        QTest::newRow("first supported wins") << QStringList{"ko-KR", "tr-TR"} << "ko";
    }
    void fromPreferredLanguages()
    {
        QFETCH(QStringList, tags);
        QFETCH(QString, expected);
        QCOMPARE(codeOf(NativeLanguage::from(tags)), expected);
    }

    void firstRunExplain()
    {
        // With no supported language found, explanations start in English; with one found, they
        // start in that language.
        QCOMPARE(NativeLanguage::firstRunExplain(std::nullopt), ExplainLanguage::en);
        QCOMPARE(NativeLanguage::firstRunExplain(NativeLanguage(NativeLanguage::ja)), ExplainLanguage::native);
    }

    void currentStartsTurkishAndCanBeSet()
    {
        QCOMPARE(NativeLanguage::current(), NativeLanguage::tr);
        NativeLanguage::setCurrent(NativeLanguage::es);
        QCOMPARE(NativeLanguage::current(), NativeLanguage::es);
        // The setting outlives this function, so leaving es in place would change what later
        // callers of current() see.
        NativeLanguage::setCurrent(NativeLanguage::tr);
    }

    void json()
    {
        QCOMPARE(NativeLanguage(NativeLanguage::zhTW).toJson(), QJsonValue(QStringLiteral("zh-TW")));
        QCOMPARE(NativeLanguage::fromJson(QJsonValue(QStringLiteral("zh-TW"))), NativeLanguage::zhTW);
        // Decoding is as strict as fromRawValue(): wrong case, a number and null all throw instead
        // of falling back to a default.
        QVERIFY_THROWS_EXCEPTION(DecodingError, NativeLanguage::fromJson(QJsonValue(QStringLiteral("zh-tw"))));
        QVERIFY_THROWS_EXCEPTION(DecodingError, NativeLanguage::fromJson(QJsonValue(3)));
        QVERIFY_THROWS_EXCEPTION(DecodingError, NativeLanguage::fromJson(QJsonValue()));
    }
};

FEXLO_TEST(NativeLanguageTest)
#include "NativeLanguageTest.moc"
