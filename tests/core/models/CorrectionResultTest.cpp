/*
 * Checks how a server answer becomes a CorrectionResult. The decoder is strict about the outside,
 * where anything but a valid JSON object throws DecodingError, and lenient inside, where a missing
 * or mistyped member leads to another member name or a default. Most tests take a JSON text from a
 * table, decode it and compare one part of the result, flattened to a string by a describe
 * overload. The last tests cover a complete answer, bad input and the constructor used without
 * JSON.
 */
#include "core/models/CorrectionResult.h"
#include "core/models/Json.h"
#include "tests/support/TestRegistry.h"

namespace {

// Compact descriptions so that a table row reads as the expected outcome.
QString describe(const std::optional<QString> &text)
{
    // The brackets keep a present but empty text, "[]", apart from a missing one, and make outer
    // spaces visible.
    return text ? QStringLiteral("[%1]").arg(*text) : QStringLiteral("<none>");
}

QString describe(const std::optional<Mistake> &m)
{
    if (!m)
        return QStringLiteral("<none>");
    // The order is wrong, fix, category, then the Turkish and the English explanation. Empty
    // fields still leave their bar, so "w||other|E|" means no fix and no English text.
    return QStringList{m->wrong, m->fix, m->category, m->explanationTR, m->explanationEN}.join(u'|');
}

QString describe(const std::optional<Chunk> &c)
{
    if (!c)
        return QStringLiteral("<none>");
    return QStringList{c->english, c->turkish, c->noteTR, c->noteEN}.join(u'|');
}

QStringList describe(const QList<CorrectionResult::OtherFix> &fixes)
{
    QStringList list;
    for (const auto &f : fixes)
        list.append(QStringList{f.wrong, f.fix, f.category}.join(u'|'));
    return list;
}

QStringList describe(const QList<CorrectionResult::Alternative> &alternatives)
{
    QStringList list;
    for (const auto &a : alternatives)
        list.append(QStringList{a.label, a.sentence, describe(a.meaningTR)}.join(u'|'));
    return list;
}

CorrectionResult decoded(const QByteArray &json)
{
    return CorrectionResult::decode(json);
}

} // namespace

class CorrectionResultTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void corrected_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("corrected") << QByteArray(R"({"corrected": "I went."})") << "I went.";
        // The member english stands in only when corrected is missing or isn't a string.
        QTest::newRow("english when no corrected") << QByteArray(R"({"english": "I went."})") << "I went.";
        // Presence decides, not content: an empty corrected is still taken and english isn't
        // consulted.
        QTest::newRow("empty corrected wins") << QByteArray(R"({"corrected": "", "english": "I went."})") << "";
        QTest::newRow("wrong type counts as missing") << QByteArray(R"({"corrected": 3, "english": "x"})") << "x";
        QTest::newRow("kept untrimmed") << QByteArray(R"({"corrected": " a \n"})") << " a \n";
        // An answer without either member decodes to an empty text and not to an error.
        QTest::newRow("nothing") << QByteArray("{}") << "";
    }
    void corrected()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(decoded(json).corrected, expected);
    }

    void modeAndStatus_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("status");
        QTest::newRow("empty object") << QByteArray("{}") << "check" << "ok";
        // The mode can arrive under inputType, input_type or mode, and the value turkish means the
        // same as say.
        QTest::newRow("inputType turkish") << QByteArray(R"({"inputType": "turkish"})") << "say" << "ok";
        QTest::newRow("input_type say") << QByteArray(R"({"input_type": "say"})") << "say" << "ok";
        // Values match by exact case, so MIXED is unknown and falls back to check.
        QTest::newRow("upper-case MIXED") << QByteArray(R"({"mode": "MIXED"})") << "check" << "ok";
        // A value that isn't a string is passed over and the next name is tried. In the following
        // row the string in inputType wins over mode.
        QTest::newRow("number then mode") << QByteArray(R"({"inputType": 4, "mode": "mixed"})") << "mixed" << "ok";
        QTest::newRow("first present wins") << QByteArray(R"({"inputType": "check", "mode": "mixed"})") << "check" << "ok";
        QTest::newRow("status nudge") << QByteArray(R"({"status": "nudge"})") << "check" << "nudge";
        // A status string settles the matter even when it is unknown. It becomes ok, and
        // understandable isn't looked at.
        QTest::newRow("unknown status is ok") << QByteArray(R"({"status": "error", "understandable": false})") << "check" << "ok";
        QTest::newRow("not understandable") << QByteArray(R"({"understandable": false})") << "check" << "unclear";
        QTest::newRow("understandable") << QByteArray(R"({"understandable": true})") << "check" << "ok";
        // A status that isn't a string counts as missing, so understandable decides and false
        // gives unclear.
        QTest::newRow("status as number") << QByteArray(R"({"status": 1, "understandable": false})") << "check" << "unclear";
        // Only a real boolean counts. The string "false" is ignored and the status stays ok.
        QTest::newRow("understandable as string") << QByteArray(R"({"understandable": "false"})") << "check" << "ok";
    }
    void modeAndStatus()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, mode);
        QFETCH(QString, status);
        const CorrectionResult result = decoded(json);
        QCOMPARE(result.mode.rawValue(), mode);
        QCOMPARE(result.status.rawValue(), status);
    }

    void optionalTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("nudge");
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<QStringList>("filled");
        QTest::newRow("none") << QByteArray("{}") << "<none>" << "<none>" << QStringList{};
        // A blank meaning is treated as missing, yet a padded one keeps its spaces. The nudge
        // follows another rule, as an empty one is kept.
        QTest::newRow("blank meaning") << QByteArray(R"({"meaning_tr": "   "})") << "<none>" << "<none>" << QStringList{};
        QTest::newRow("padded meaning kept") << QByteArray(R"({"meaning_tr": " ev "})") << "<none>" << "[ ev ]" << QStringList{};
        QTest::newRow("empty nudge kept") << QByteArray(R"({"nudge": ""})") << "[]" << "<none>" << QStringList{};
        QTest::newRow("nudge of wrong type") << QByteArray(R"({"nudge": {}})") << "<none>" << "<none>" << QStringList{};
        QTest::newRow("filled words") << QByteArray(R"({"filled_words": ["a", "b"]})") << "<none>" << "<none>" << QStringList{"a", "b"};
        // One element of the wrong type discards the whole list, a and b included.
        QTest::newRow("filled words with a number") << QByteArray(R"({"filled_words": ["a", 1, "b"]})") << "<none>" << "<none>" << QStringList{};
        QTest::newRow("filled words not an array") << QByteArray(R"({"filled_words": "a"})") << "<none>" << "<none>" << QStringList{};
    }
    void optionalTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, nudge);
        QFETCH(QString, meaning);
        QFETCH(QStringList, filled);
        const CorrectionResult result = decoded(json);
        QCOMPARE(describe(result.nudge), nudge);
        QCOMPARE(describe(result.meaningTR), meaning);
        QCOMPARE(result.filledWords, filled);
    }

    void mistake_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // An explanation without a language goes into the Turkish field, the fourth one here.
        QTest::newRow("explanation without language is native")
            << QByteArray(R"({"mistake": {"wrong": "goed", "fix": "went", "category": "verb", "explanation": "E"}})")
            << "goed|went|verb|E|";
        // With explanation_lang set to en the text moves to the English field. The row has no
        // category, so it becomes other.
        QTest::newRow("explanation in English")
            << QByteArray(R"({"mistake": {"wrong": "goed", "fix": "went", "explanation": "E", "explanation_lang": "en"}})")
            << "goed|went|other||E";
        // Only the exact value en selects English. EN is handled as if no language were given.
        QTest::newRow("EN is not English")
            << QByteArray(R"({"mistake": {"wrong": "w", "explanation": "E", "explanation_lang": "EN"}})")
            << "w||other|E|";
        // explanation_tr is present, so its empty text is kept and E isn't used to fill it.
        QTest::newRow("explicit texts win, even empty")
            << QByteArray(R"({"mistake": {"wrong": "w", "explanation": "E", "explanation_tr": "", "explanation_en": "X"}})")
            << "w||other||X";
        // The two sources are merged field by field: T is given for Turkish, and the general
        // explanation E fills the missing English text.
        QTest::newRow("explicit texts win over English explanation")
            << QByteArray(R"({"mistake": {"fix": "f", "explanation": "E", "explanation_lang": "en", "explanation_tr": "T"}})")
            << "|f|other|T|E";
        // A mistake with neither a wrong part nor a fix is dropped, even if it has an explanation.
        QTest::newRow("empty wrong and fix dropped")
            << QByteArray(R"({"mistake": {"wrong": "", "fix": "", "explanation": "E"}})") << "<none>";
        // A mistake that isn't an object counts as missing, and mainMistake takes its place with
        // original, fixed and ruleKey as its member names.
        QTest::newRow("string mistake falls back to mainMistake")
            << QByteArray(R"({"mistake": "x", "mainMistake": {"original": "o", "fixed": "f", "ruleKey": "r", "explanation_tr": "T", "explanation_en": "E"}})")
            << "o|f|r|T|E";
        // The names of the two formats don't mix. Only original is read here, so wrong, fix,
        // category and the general explanation have no effect.
        QTest::newRow("mainMistake ignores the other format's keys")
            << QByteArray(R"({"mainMistake": {"original": "o", "wrong": "w", "fix": "x", "category": "c", "explanation": "E"}})")
            << "o||other||";
        QTest::newRow("mistake wins over mainMistake")
            << QByteArray(R"({"mistake": {"wrong": "a", "fix": "b"}, "mainMistake": {"original": "o"}})") << "a|b|other||";
        // Mistyped members don't spoil the mistake: they turn into empty texts, and the category
        // turns into other.
        QTest::newRow("wrong types are missing")
            << QByteArray(R"({"mistake": {"wrong": "a", "fix": 2, "category": null, "explanation": []}})") << "a||other||";
        QTest::newRow("none") << QByteArray(R"({"mistake": null})") << "<none>";
    }
    void mistake()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(describe(decoded(json).mistake), expected);
    }

    void chunk_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full") << QByteArray(R"({"chunk": {"english": "by the way", "turkish": "bu arada", "note_tr": "T", "note_en": "E"}})")
                              << "by the way|bu arada|T|E";
        // text and meaning_tr stand in when english and turkish are missing. Notes that aren't
        // given become empty texts.
        QTest::newRow("alternative names") << QByteArray(R"({"chunk": {"text": "so far", "meaning_tr": "şimdiye dek"}})")
                                           << QString::fromUtf8("so far|şimdiye dek||");
        // The empty english is found first, so text isn't tried, and a chunk without an English
        // phrase is dropped.
        QTest::newRow("empty english wins and drops") << QByteArray(R"({"chunk": {"english": "", "text": "so far"}})") << "<none>";
        QTest::newRow("not an object") << QByteArray(R"({"chunk": "so far"})") << "<none>";
    }
    void chunk()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(describe(decoded(json).chunk), expected);
    }

    void otherFixes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expected");
        // The lists are tried in turn until one yields at least one fix. An empty array yields
        // none, so other_fixes is read.
        QTest::newRow("empty first candidate, next one used")
            << QByteArray(R"({"otherMistakes": [], "other_fixes": ["a → b"]})") << QStringList{"a|b|other"};
        // The JSON string is a tab, teh, the arrow and a padded the. It is split at the arrow, and
        // both sides lose their tabs and spaces.
        QTest::newRow("arrow with tabs and spaces") << QByteArray("{\"more\": [\"\\tteh \\u2192  the \"]}") << QStringList{"teh|the|other"};
        // Without an arrow the text goes untrimmed into wrong, and fix stays empty.
        QTest::newRow("no arrow keeps whole string") << QByteArray(R"({"more": [" fix this "]})") << QStringList{" fix this ||other"};
        // Two equal sides describe no change, so the entry is dropped.
        QTest::newRow("same sides dropped") << QByteArray(R"({"more": ["the → the"]})") << QStringList{};
        // Only a text with exactly one arrow is split. With two it is kept whole, as if it had
        // none.
        QTest::newRow("two arrows keep whole string") << QByteArray(R"({"more": ["a → b → c"]})") << QStringList{"a → b → c||other"};
        // Trimming here covers spaces and tabs but not line breaks. Of "a\n " only the last space
        // goes.
        QTest::newRow("newlines are not trimmed") << QByteArray(R"({"more": ["a\n → b"]})") << QStringList{"a\n|b|other"};
        QTest::newRow("empty left side dropped") << QByteArray(R"({"more": [" → b"]})") << QStringList{};
        // The format is chosen for each element, so both kinds of objects can stand in one array.
        // The last one shows that a missing fix is allowed.
        QTest::newRow("objects in both formats")
            << QByteArray(R"({"extra_changes": [{"original": "o", "fixed": "f", "ruleKey": "r"}, {"wrong": "w", "fix": "x", "category": "c"}, {"wrong": "y"}]})")
            << QStringList{"o|f|r", "w|x|c", "y||other"};
        // Reading stops at the first element that is neither a string nor an object. What came
        // before is kept, and the pair c and d after it is lost.
        QTest::newRow("a number ends the array")
            << QByteArray(R"({"otherMistakes": [{"wrong": "a", "fix": "b"}, 3, {"wrong": "c", "fix": "d"}]})") << QStringList{"a|b|other"};
        // One fix was kept before the null, so this list counts as the answer and more isn't read.
        QTest::newRow("a null ends the array, later candidate not read")
            << QByteArray(R"({"otherMistakes": [{"wrong": "a"}, null, "x"], "more": ["z"]})") << QStringList{"a||other"};
        // The leading 5 ends the first list before b is reached, and other_fixes isn't an array.
        // Both yield nothing, so more is used.
        QTest::newRow("nothing kept moves on")
            << QByteArray(R"({"otherMistakes": [5, "b"], "other_fixes": {"a": 1}, "more": ["q → r"]})") << QStringList{"q|r|other"};
        // A lone string isn't accepted in place of an array here, unlike in did_you_mean.
        QTest::newRow("none") << QByteArray(R"({"otherMistakes": "a → b"})") << QStringList{};
    }
    void otherFixes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(decoded(json).otherFixes), expected);
    }

    void alternatives_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("single string") << QByteArray(R"({"did_you_mean": "I went home."})") << QStringList{"|I went home.|<none>"};
        // The list is cut at CorrectionResult::maxAlternatives, which is 2.
        QTest::newRow("three keep two")
            << QByteArray(R"({"did_you_mean": ["A.", "B.", "C."]})") << QStringList{"|A.|<none>", "|B.|<none>"};
        // Sentences are compared without case and outer spaces. The second one is a repeat and
        // takes up no place, so Other. still fits under the limit.
        QTest::newRow("duplicates by case and spaces")
            << QByteArray(R"({"did_you_mean": ["I went.", "  i WENT. ", "Other."]})") << QStringList{"|I went.|<none>", "|Other.|<none>"};
        QTest::newRow("blank sentences dropped without ending the list")
            << QByteArray(R"({"did_you_mean": ["", " \n", "A."]})") << QStringList{"|A.|<none>"};
        // Any value other than null under did_you_mean is final, even if it yields nothing.
        // didYouMean is read only when the first name is missing or null.
        QTest::newRow("empty string decides alone")
            << QByteArray(R"({"did_you_mean": "", "didYouMean": "B."})") << QStringList{};
        QTest::newRow("number decides alone") << QByteArray(R"({"did_you_mean": 1, "didYouMean": "B."})") << QStringList{};
        QTest::newRow("null falls back") << QByteArray(R"({"did_you_mean": null, "didYouMean": "B."})") << QStringList{"|B.|<none>"};
        // A member called meaning becomes the label, while meaning_tr fills the meaning and keeps
        // its spaces.
        QTest::newRow("options with text and meaning")
            << QByteArray(R"({"did_you_mean": {"options": [{"text": "A.", "meaning": "m1"}, {"text": "B.", "meaning": "m2", "meaning_tr": " t "}]}})")
            << QStringList{"m1|A.|<none>", "m2|B.|[ t ]"};
        // Sentence and label are both trimmed, and title serves as a label.
        QTest::newRow("single object")
            << QByteArray(R"({"didYouMean": {"corrected": " A. ", "title": " T "}})") << QStringList{"T|A.|<none>"};
        QTest::newRow("object without sentence") << QByteArray(R"({"did_you_mean": {"label": "x"}})") << QStringList{};
        // An options member that isn't an array is ignored, and the object itself is read as a
        // single alternative.
        QTest::newRow("options not an array reads the object")
            << QByteArray(R"({"did_you_mean": {"options": "x", "sentence": "A."}})") << QStringList{"|A.|<none>"};
        // An object without any sentence member ends the array like a wrong type would, so B. is
        // lost.
        QTest::newRow("element without sentence ends the array")
            << QByteArray(R"({"did_you_mean": [{"sentence": "A."}, {"label": "x"}, "B."]})") << QStringList{"|A.|<none>"};
        // The decoder's order counts, not the order in the JSON. The number in sentence is
        // skipped, then text comes before corrected and english.
        QTest::newRow("sentence member order")
            << QByteArray(R"({"did_you_mean": [{"english": "E.", "corrected": "C.", "sentence": 1, "text": "T."}]})")
            << QStringList{"|T.|<none>"};
        // An empty sentence is still a sentence: text isn't tried and the element is dropped, but
        // reading goes on to B., unlike after an element without a sentence.
        QTest::newRow("empty sentence member wins then is dropped")
            << QByteArray(R"({"did_you_mean": [{"sentence": "", "text": "T."}, "B."]})") << QStringList{"|B.|<none>"};
        QTest::newRow("array element of wrong type ends")
            << QByteArray(R"({"did_you_mean": ["A.", 2, "B."]})") << QStringList{"|A.|<none>"};
        // Both strings are the same word, with ş composed and decomposed, so the second counts as
        // a repeat.
        QTest::newRow("canonically equal sentences")
            << QByteArray("{\"did_you_mean\": [\"\\u015Fey.\", \"s\\u0327ey.\"]}") << QStringList{QString::fromUtf8("|şey.|<none>")};
        QTest::newRow("missing") << QByteArray("{}") << QStringList{};
    }
    void alternatives()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(decoded(json).didYouMean), expected);
    }

    void fullAnswer()
    {
        // Puts the rules together in one answer. "home → home," stays because its sides differ by
        // a comma, "yesterday" has no arrow and so no fix, and the unknown member ignored has no
        // effect.
        const CorrectionResult result = decoded(R"({
            "status": "nudge", "inputType": "mixed", "corrected": "I went home yesterday.",
            "mistake": {"wrong": "goed", "fix": "went", "category": "verb_form", "explanation_tr": "T", "explanation_en": "E"},
            "chunk": {"english": "went home", "turkish": "eve gitti"},
            "filled_words": ["yesterday"], "nudge": "Try the past tense.",
            "other_fixes": ["home → home,", "yesterday"], "did_you_mean": ["I got home yesterday."],
            "meaning_tr": "Dün eve gittim.", "ignored": {"x": 1}})");
        // The constructor takes only these seven values. The other three members start out empty
        // and are assigned below.
        CorrectionResult expected(CorrectionResult::Status::nudge, InputMode::mixed,
                                  QStringLiteral("I went home yesterday."),
                                  Mistake("goed", "went", "verb_form", "T", "E"), Chunk("went home", "eve gitti", "", ""),
                                  {"yesterday"}, QStringLiteral("Try the past tense."));
        expected.otherFixes = {CorrectionResult::OtherFix("home", "home,", "other"),
                               CorrectionResult::OtherFix("yesterday", "", "other")};
        expected.didYouMean = {CorrectionResult::Alternative("", "I got home yesterday.")};
        expected.meaningTR = QString::fromUtf8("Dün eve gittim.");
        QVERIFY(result == expected);

        CorrectionResult different = expected;
        // Sets a meaning that is present but empty, where the original has none. Equality has to
        // notice this, even inside a nested alternative.
        different.didYouMean[0].meaningTR = QString();
        QVERIFY(!(result == different));
    }

    // None of these inputs is a readable JSON object: either the syntax or encoding is broken, or
    // the top level is another type. They have to throw and not decode to an empty result, as a
    // plain {} does.
    void badInputIsADecodingError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("top-level array") << QByteArray("[{\"corrected\": \"x\"}]");
        QTest::newRow("top-level string") << QByteArray("\"x\"");
        QTest::newRow("number") << QByteArray("3");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("truncated") << QByteArray("{\"corrected\": \"x");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("html") << QByteArray("<html>502</html>");
        // The bytes ff and fe can't occur in UTF-8. The text has to be rejected, not repaired with
        // replacement characters.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"corrected\": \"") + QByteArray("\xff\xfe") + QByteArray("\"}");
    }
    void badInputIsADecodingError()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(DecodingError, CorrectionResult::decode(bytes));
    }

    void offlineInitializer()
    {
        // Builds a result without any JSON. The members left out of the constructor have to be
        // empty lists and a missing meaning.
        const CorrectionResult result(CorrectionResult::Status::ok, InputMode::check, "x", std::nullopt, std::nullopt, {},
                                      std::nullopt);
        QVERIFY(result.otherFixes.isEmpty());
        QVERIFY(result.didYouMean.isEmpty());
        QCOMPARE(result.meaningTR, std::nullopt);
        QCOMPARE(CorrectionResult::maxAlternatives, 2);
        QCOMPARE(CorrectionResult::Status::fromRawValue("unclear"), CorrectionResult::Status::unclear);
        // fromRawValue matches by exact case and reports an unknown name as nullopt. Falling back
        // to ok is done by the decoder alone.
        QCOMPARE(CorrectionResult::Status::fromRawValue("Ok"), std::nullopt);
    }
};

FEXLO_TEST(CorrectionResultTest)
#include "CorrectionResultTest.moc"
