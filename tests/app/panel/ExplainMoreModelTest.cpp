/*
 * Checks the rows that explain an answer further: the explanation in the other language, the
 * rule's label, the other fixes and a chunk's meaning. The data test calls the static rows() with
 * a built CorrectionResult, an explaining language and a native language. The last test goes
 * through a ResultViewModel, whose state decides whether ExplainMoreModel shows its list. Both set
 * the current native language themselves, because that is static state which outlives a single
 * test.
 */
#include "app/panel/ExplainMoreModel.h"
#include "core/text/NativeLanguage.h"
#include "core/text/RuleCatalog.h"
#include "tests/support/TestRegistry.h"

namespace {
using Rows = QList<ExplainMoreModel::Row>;

// Builds an ok result in check mode around one fixed sentence, so the cases differ only in
// mistake, chunk and other fixes.
CorrectionResult answer(std::optional<Mistake> mistake, std::optional<Chunk> chunk = std::nullopt,
                        QList<CorrectionResult::OtherFix> others = {})
{
    CorrectionResult result(CorrectionResult::Status::ok, InputMode::check, QStringLiteral("I went home."),
                            std::move(mistake), std::move(chunk), {}, std::nullopt);
    result.otherFixes = std::move(others);
    return result;
}

// Has an explanation in each language, so whichever one explains, the other has text for a row of
// its own.
const Mistake both(QStringLiteral("goed"), QStringLiteral("went"), QStringLiteral("tense.past-simple"),
                   QStringLiteral("go'nun geçmişi went."), QStringLiteral("The past of go is went."));
// The native explanation is empty, so with English as the explaining language no second text is
// left and the other-language row drops out.
const Mistake englishOnly(QStringLiteral("goed"), QStringLiteral("went"), QStringLiteral("tense.past-simple"), QString(),
                          QStringLiteral("The past of go is went."));
} // namespace

// Data columns hold their values by meta-type; these are the types of the four columns below.
Q_DECLARE_METATYPE(CorrectionResult)
Q_DECLARE_METATYPE(ExplainLanguage)
Q_DECLARE_METATYPE(NativeLanguage)
Q_DECLARE_METATYPE(Rows)

class ExplainMoreModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data()
    {
        QTest::addColumn<CorrectionResult>("result");
        QTest::addColumn<ExplainLanguage>("explainIn");
        QTest::addColumn<NativeLanguage>("native");
        QTest::addColumn<Rows>("rows");
        // Has to come before the labels are built: RuleCatalog::label is told only "native", not
        // which language that is, so ruleTR would otherwise depend on what ran earlier.
        NativeLanguage::setCurrent(NativeLanguage::tr);
        const NativeLanguage tr(NativeLanguage::tr);
        const NativeLanguage de(NativeLanguage::de);
        const QString ruleEN = RuleCatalog::label(QStringLiteral("tense.past-simple"), ExplainLanguage::en);
        const QString ruleTR = ruleEN + QStringLiteral(" · ")
            + RuleCatalog::label(QStringLiteral("tense.past-simple"), ExplainLanguage::native);
        // Closes the list in the cases that have a mistake but no other fixes. Without a mistake
        // this row is not expected either.
        const ExplainMoreModel::Row nothingElse{QStringLiteral("Also fixed"), QStringLiteral("Nothing else. One gap at a time.")};
        QTest::newRow("native: the English row")
            << answer(both) << ExplainLanguage(ExplainLanguage::native) << tr
            << Rows{{"English", both.explanationEN}, {"Rule", ruleTR}, nothingElse};
        QTest::newRow("English: the native row under its own name")
            << answer(both) << ExplainLanguage(ExplainLanguage::en) << tr
            << Rows{{tr.nativeName(), both.explanationTR}, {"Rule", ruleTR}, nothingElse};
        QTest::newRow("no other-language row when it is the same text")
            << answer(englishOnly) << ExplainLanguage(ExplainLanguage::en) << tr << Rows{{"Rule", ruleTR}, nothingElse};
        QTest::newRow("another native language: the English rule alone")
            << answer(englishOnly) << ExplainLanguage(ExplainLanguage::en) << de << Rows{{"Rule", ruleEN}, nothingElse};
        // The expected row has a single label and no middle dot, although the native language is
        // Turkish, which gives two joined labels for a known key.
        const Mistake unknownRule(QStringLiteral("goed"), QStringLiteral("went"), QStringLiteral("verb_tense"), QString(),
                                  QStringLiteral("The past of go is went."));
        QTest::newRow("a rule key the catalogue doesn't know: its label once")
            << answer(unknownRule) << ExplainLanguage(ExplainLanguage::en) << tr
            << Rows{{"Rule", RuleCatalog::label(QStringLiteral("verb_tense"), ExplainLanguage::en)}, nothingElse};
        // Each fix shows its first two strings around an arrow and leaves out the third. The tags
        // in <b>c</b> come through as typed, neither stripped nor escaped.
        QTest::newRow("other fixes joined")
            << answer(englishOnly, std::nullopt,
                      {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                       {QStringLiteral("<b>c</b>"), QStringLiteral("d"), QStringLiteral("c")}})
            << ExplainLanguage(ExplainLanguage::en) << de << Rows{{"Rule", ruleEN}, {"Also fixed", "a → b · <b>c</b> → d"}};
        // Without a mistake there is no Rule row. The chunk's second string stands to the left of
        // the arrow and its first to the right.
        QTest::newRow("only a chunk")
            << answer(std::nullopt, Chunk(QStringLiteral("go home"), QStringLiteral("eve git"), QString(), QString()))
            << ExplainLanguage(ExplainLanguage::native) << tr << Rows{{"Meaning", "“eve git” → “go home”"}};
        QTest::newRow("a chunk without its native phrase")
            << answer(std::nullopt, Chunk(QStringLiteral("go home"), QString(), QString(), QString()))
            << ExplainLanguage(ExplainLanguage::native) << tr << Rows{};
        QTest::newRow("nothing") << answer(std::nullopt) << ExplainLanguage(ExplainLanguage::native) << tr << Rows{};
    }
    void rows()
    {
        QFETCH(CorrectionResult, result);
        QFETCH(ExplainLanguage, explainIn);
        QFETCH(NativeLanguage, native);
        // QTEST fetches the expected value from the "rows" column itself, so that column has no
        // QFETCH above.
        QTEST(ExplainMoreModel::rows(result, explainIn, native), "rows");
    }

    // The result model is handed over once. Later states go to it alone, and the explain-more
    // model has to follow them without being told.
    void shownOnlyWhileExplainingMore()
    {
        NativeLanguage::setCurrent(NativeLanguage::tr);
        ResultViewModel result(nullptr);
        ExplainMoreModel more;
        more.setResult(&result);
        PanelRunState state;
        state.phase = PanelPhase::done;
        state.result = answer(both);
        result.setState(state);
        // A complete answer is not enough to show the list; explainMore is the only field that
        // changes between the two halves.
        QVERIFY(!more.shown());
        QVERIFY(more.rowList().isEmpty());
        state.explainMore = true;
        result.setState(state);
        QVERIFY(more.shown());
        // The three rows are the other language's explanation, the rule and the "Also fixed" line.
        QCOMPARE(more.rowList().size(), 3);
    }
};

FEXLO_TEST(ExplainMoreModelTest)
#include "ExplainMoreModelTest.moc"
