/*
 * Checks the small vocabulary types and the mistake and chunk records that carry notes in two
 * languages. Level, ExplainLanguage and InputMode turn raw strings into values in two ways:
 * fromRawValue returns nothing for an unknown string, while fromJson throws DecodingError. Mistake
 * and Chunk choose a note by ExplainLanguage, round-trip through JSON and compare by canonical
 * Unicode equivalence.
 */
#include "core/models/Chunk.h"
#include "core/models/Json.h"
#include "core/models/Mistake.h"
#include "core/models/Vocabulary.h"
#include "core/text/NativeLanguage.h"
#include "tests/support/TestRegistry.h"

class VocabularyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void levelRawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("valid");
        QTest::newRow("B2") << "B2" << true;
        // The raw value must match exactly: neither lower case nor a leading space is forgiven.
        QTest::newRow("lower case") << "b2" << false;
        QTest::newRow("leading space") << " B2" << false;
        QTest::newRow("unknown") << "D1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void levelRawValues()
    {
        QFETCH(QString, raw);
        QFETCH(bool, valid);
        const std::optional<Level> level = Level::fromRawValue(raw);
        QCOMPARE(level.has_value(), valid);
        if (valid) {
            QCOMPARE(*level, Level::b2);
            QCOMPARE(Level::fromJson(QJsonValue(raw)), Level::b2);
        } else {
            QVERIFY_THROWS_EXCEPTION(DecodingError, Level::fromJson(QJsonValue(raw)));
        }
    }

    void levelCases()
    {
        // The order runs from lowest to highest level, and the checks of first and last pin both
        // ends.
        const QList<Level> &all = Level::allCases();
        QCOMPARE(all.size(), 5);
        QCOMPARE(all.first(), Level::a1);
        QCOMPARE(all.last(), Level::c1);
        QCOMPARE(Level(Level::c1).label(), QStringLiteral("C1 \u00B7 Advanced"));
        QCOMPARE(Level(Level::b2).label(), QStringLiteral("B2 \u00B7 Upper intermediate"));
        QCOMPARE(Level(Level::a2).id(), QStringLiteral("A2"));
        for (Level level : all)
            QCOMPARE(Level::fromJson(level.toJson()), level);
        // A number is refused too, the same as a string that names no level.
        QVERIFY_THROWS_EXCEPTION(DecodingError, Level::fromJson(QJsonValue(1)));
    }

    void explainLanguage()
    {
        QCOMPARE(ExplainLanguage::allCases(), (QList<ExplainLanguage>{ExplainLanguage::native, ExplainLanguage::en}));
        const ExplainLanguage native = ExplainLanguage::native;
        const ExplainLanguage english = ExplainLanguage::en;
        // The raw value of native stays "tr" whatever the native language is.
        QCOMPARE(native.rawValue(), QStringLiteral("tr"));
        QCOMPARE(native.toJson(), QJsonValue(QStringLiteral("tr")));
        // The label of native is the passed language's own name for itself; en gives an English
        // label even for Japanese.
        QCOMPARE(native.label(NativeLanguage::es), QStringLiteral("Espa\u00F1ol"));
        QCOMPARE(native.label(NativeLanguage::tr), QStringLiteral("T\u00FCrk\u00E7e"));
        QCOMPARE(english.label(NativeLanguage::ja), QStringLiteral("Simple English"));
        QCOMPARE(native.toggled(), ExplainLanguage::en);
        QCOMPARE(english.toggled(), ExplainLanguage::native);
        QCOMPARE(ExplainLanguage::fromRawValue(QStringLiteral("en")), english);
        // The code es is not a raw value even for a Spanish speaker, since native is stored as tr.
        QCOMPARE(ExplainLanguage::fromRawValue(QStringLiteral("es")), std::nullopt);
        QCOMPARE(ExplainLanguage::fromJson(QJsonValue(QStringLiteral("tr"))), native);
        QVERIFY_THROWS_EXCEPTION(DecodingError, ExplainLanguage::fromJson(QJsonValue(QStringLiteral("TR"))));
    }

    void inputMode_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("englishFirst");
        QTest::newRow("check") << "check" << true << true;
        QTest::newRow("say") << "say" << true << false;
        QTest::newRow("mixed") << "mixed" << true << true;
        // For an invalid raw value the englishFirst column is a filler, because the test returns
        // before comparing it.
        QTest::newRow("Check") << "Check" << false << false;
        QTest::newRow("turkish") << "turkish" << false << false;
    }
    void inputMode()
    {
        QFETCH(QString, raw);
        QFETCH(bool, valid);
        QFETCH(bool, englishFirst);
        const std::optional<InputMode> mode = InputMode::fromRawValue(raw);
        QCOMPARE(mode.has_value(), valid);
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(DecodingError, InputMode::fromJson(QJsonValue(raw)));
            return;
        }
        QCOMPARE(mode->rawValue(), raw);
        QCOMPARE(mode->isEnglishFirst(), englishFirst);
        QCOMPARE(InputMode::fromJson(mode->toJson()), *mode);
    }

    void mistakeExplanation_data()
    {
        QTest::addColumn<QString>("tr");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("forNative");
        QTest::addColumn<QString>("forEnglish");
        QTest::newRow("both") << "yerli" << "plain" << "yerli" << "plain";
        // An empty text falls back to the other language, so a reader sees nothing only when both
        // are empty.
        QTest::newRow("native empty falls back") << "" << "plain" << "plain" << "plain";
        QTest::newRow("English empty falls back") << "yerli" << "" << "yerli" << "yerli";
        QTest::newRow("both empty") << "" << "" << "" << "";
        QTest::newRow("spaces are not empty") << " " << "plain" << " " << "plain";
    }
    void mistakeExplanation()
    {
        QFETCH(QString, tr);
        QFETCH(QString, en);
        QFETCH(QString, forNative);
        QFETCH(QString, forEnglish);
        const Mistake mistake("goed", "went", "verb_form", tr, en);
        QCOMPARE(mistake.explanation(ExplainLanguage::native), forNative);
        QCOMPARE(mistake.explanation(ExplainLanguage::en), forEnglish);
        // Chunk goes through the same rows, which holds its note to the same fallback rule as
        // Mistake::explanation.
        const Chunk chunk("by the way", "bu arada", tr, en);
        QCOMPARE(chunk.note(ExplainLanguage::native), forNative);
        QCOMPARE(chunk.note(ExplainLanguage::en), forEnglish);
    }

    void mistakeAndChunkJson()
    {
        const Mistake mistake("goed", "went", "verb_form", QStringLiteral("ge\u00E7mi\u015F"), "past");
        const QJsonObject mistakeJson = mistake.toJson();
        QCOMPARE(mistakeJson.keys(), (QStringList{"category", "explanationEN", "explanationTR", "fix", "wrong"}));
        QCOMPARE(Mistake::fromJson(mistakeJson), mistake);
        // A missing text is an error and is not read as empty, so writers must keep the key even
        // for an empty explanation.
        QJsonObject missing = mistakeJson;
        missing.remove(QStringLiteral("explanationEN"));
        QVERIFY_THROWS_EXCEPTION(DecodingError, Mistake::fromJson(missing));

        // The empty Turkish note must survive the round trip as an empty string, without being
        // filled from the English one.
        const Chunk chunk("by the way", "bu arada", "", "aside");
        const QJsonObject chunkJson = chunk.toJson();
        QCOMPARE(chunkJson.keys(), (QStringList{"english", "noteEN", "noteTR", "turkish"}));
        QCOMPARE(Chunk::fromJson(chunkJson), chunk);
        QJsonObject wrongType = chunkJson;
        // A number where a string is expected throws; it is not converted to text.
        wrongType.insert(QStringLiteral("noteTR"), 1);
        QVERIFY_THROWS_EXCEPTION(DecodingError, Chunk::fromJson(wrongType));
    }

    void equalityIsCanonical()
    {
        // The first word uses one code point for the s with cedilla and the second an s plus a
        // combining cedilla, 3 against 4 UTF-16 units in all; QString's own comparison would call
        // them different.
        const Mistake composed("\u015Fey", "x", "c", "", "");
        const Mistake decomposed(QStringLiteral("s\u0327ey"), "x", "c", "", "");
        QCOMPARE(composed, decomposed);
        // Canonical equality is still strict otherwise: one extra space or a change of case makes
        // the records differ.
        QVERIFY(!(composed == Mistake("\u015Fey", "x", "c", "", " ")));
        QVERIFY(!(Chunk("a", "b", "c", "d") == Chunk("a", "b", "c", "D")));
    }
};

FEXLO_TEST(VocabularyTest)
#include "VocabularyTest.moc"
