/*
 * Checks what a rewrite from memory shows while it is off, before it is graded and after. A table
 * row holds a ready-made PanelRunState, which goes into a ResultViewModel that the RetryViewModel
 * is linked to. The getters are then compared with the row, and for a scored row the diff's HTML
 * is searched for its marks and its escaping.
 */
#include "app/panel/RetryViewModel.h"
#include "core/text/NativeLanguage.h"
#include "tests/support/TestRegistry.h"

namespace {
// An empty score stands for a rewrite not graded yet. The default rewrite carries tags on purpose:
// the test looks for them escaped in the diff, so a row with another rewrite would need other
// checks.
PanelRunState retrying(std::optional<RetryScore> score, const QString &rewrite = QStringLiteral("I goed <b>x</b>"))
{
    PanelRunState state;
    state.phase = PanelPhase::done;
    state.retrying = true;
    state.retryText = rewrite;
    // The score is set by hand and need not agree with the rewrite: the "all right" row has 1 of 1
    // although the text still says "goed".
    state.retryScore = std::move(score);
    state.result = CorrectionResult(CorrectionResult::Status::ok, InputMode::check, QStringLiteral("I went home."),
                                    Mistake(QStringLiteral("goed"), QStringLiteral("went"), QStringLiteral("c"),
                                            QString(), QString()),
                                    std::nullopt, {}, std::nullopt);
    return state;
}
} // namespace

Q_DECLARE_METATYPE(PanelRunState)

class RetryViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void beforeAndAfterGrading_data()
    {
        QTest::addColumn<PanelRunState>("state");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("scored");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("perfect");
        // Differs from the next row's state in the flag alone, so active() can't be taken from the
        // phase or the text.
        PanelRunState shown = retrying(std::nullopt);
        shown.retrying = false;
        QTest::newRow("not retrying") << shown << false << false << "" << "" << false;
        QTest::newRow("before grading") << retrying(std::nullopt) << true << false << "" << "" << false;
        QTest::newRow("all right") << retrying(RetryScore{1, 1, {}}) << true << true << "Right"
                                   << "checkmark.circle.fill" << true;
        // The expected line comes from the score's own line(), so this row pins the symbol and the
        // flag but not the wording.
        QTest::newRow("nothing to count is perfect")
            << retrying(RetryScore{0, 0, {}}) << true << true << RetryScore{0, 0, {}}.line() << "checkmark.circle.fill"
            << true;
        // The total comes first, then the number right: {2, 1} reads "1 of 2 right".
        QTest::newRow("one missed") << retrying(RetryScore{2, 1, {QStringLiteral("home")}}) << true << true
                                    << "1 of 2 right, missed: home" << "circle.lefthalf.filled" << false;
    }
    void beforeAndAfterGrading()
    {
        QFETCH(PanelRunState, state);
        QFETCH(bool, scored);
        ResultViewModel result(nullptr);
        RetryViewModel retry;
        // Linked before the state is set, so the retry model has to show a state that arrives
        // later.
        retry.setResult(&result);
        result.setState(state);
        QTEST(retry.active(), "active");
        QCOMPARE(retry.scored(), scored);
        QTEST(retry.scoreLine(), "line");
        QTEST(retry.scoreSymbol(), "symbol");
        QTEST(retry.perfect(), "perfect");
        QCOMPARE(retry.prompt(), QStringLiteral("Write it again from memory, in the box above. No peeking."));
        const QString html = retry.diffRichText();
        // The diff hangs on there being a score, not on its numbers: 0 of 0 has one too.
        QCOMPARE(html.isEmpty(), !scored);
        if (scored) {
            // The rewrite's own words are struck through, the fix's missing words added;
            // the user's text stays text.
            QVERIFY(html.contains(QStringLiteral("line-through\">goed</span>")));
            QVERIFY(html.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
            // The fix's word is underlined in yellow, as in the result.
            QVERIFY(html.contains(QStringLiteral("text-decoration:underline; text-decoration-color:rgba(255,204,0,1.000)\">went</span>")));
            QVERIFY(!html.contains(QStringLiteral("<b>")));
        }
    }
};

FEXLO_TEST(RetryViewModelTest)
#include "RetryViewModelTest.moc"
