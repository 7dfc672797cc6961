/*
 * Checks what a correction session does once an answer is on screen: rewriting the sentence as a
 * retry, and swapping in an alternative. The retry tests mainly load a stored check with
 * showPreview, which leaves the session done and retrying without sending a request, and then
 * drive startRetry, setRetryText and checkRetry. The pick tests need a finished run, so PickRig
 * queues a scripted answer, runs it to the end and records the callbacks. Wherever a retry starts,
 * the session is given the fixture's fake clock first, so the hint's time passes only when a test
 * advances it.
 */
#include "tests/app/session/SessionFixture.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

namespace {

using namespace std::chrono_literals;
using Kind = CorrectionPhase::Kind;

// The two optionals stay separate because a check can hold one without the other, and the preview
// makes a mistake only from both. The id is the same for every check built here, so it can't tell
// two of them apart.
RecentCheck stored(const QString &original, const QString &corrected, std::optional<QString> wrong,
                   std::optional<QString> fix)
{
    RecentCheck check;
    check.id = QStringLiteral("c-1");
    check.original = original;
    check.corrected = corrected;
    check.wrong = std::move(wrong);
    check.fix = std::move(fix);
    return check;
}

// Starts from the default answer of makeAnswer, which carries a mistake. The order of `sentences`
// fixes the index that pickAlternative takes: the first sentence is 0 and gets the label "label
// 0".
CorrectionResult withAlternatives(const QString &corrected, const QStringList &sentences)
{
    CorrectionResult result = makeAnswer(corrected);
    for (qsizetype i = 0; i < sentences.size(); ++i)
        result.didYouMean.append(CorrectionResult::Alternative(QStringLiteral("label %1").arg(i), sentences.at(i)));
    return result;
}

// A session over a finished live run whose answer offers `sentences`; picks are recorded.
struct PickRig
{
    SessionFixture f;
    // One entry for each onPickAlternative call, with the index and the sentence that came with
    // it.
    QList<std::pair<qint64, QString>> picks;

    explicit PickRig(const QStringList &sentences)
    {
        // The router has to hold the live client before the fix starts, because the answer is
        // scripted on that client. The script must also be queued before startFix.
        f.goLive();
        const CorrectionResult answer = withAlternatives(QStringLiteral("I went home."), sentences);
        f.liveAPI->scripts.push_back(TestAPI::Script{
            {StreamEvent::delta(answer.corrected), StreamEvent::result(answer), StreamEvent::done(10, 5, QStringLiteral("run-7"))},
            nullptr});
        // The callback keeps a pointer to this rig, so the rig has to stay where it was built for
        // as long as the session can call back.
        f.session->onPickAlternative = [this](CorrectionSession &, qint64 index, const CorrectionResult::Alternative &a) {
            picks.append({index, a.sentence});
        };
        f.session->setInput(QStringLiteral("I goed home"));
        f.session->startFix();
        QVERIFY(f.waitForEnd());
        QVERIFY(f.session->phase().is(Kind::done));
    }
    // Dereferences the result without a check, so it relies on the constructor having brought the
    // run to done.
    QString shown() const { return f.session->result()->corrected; }
};

} // namespace

// A slot named like a test plus `_data` fills the table for that test, and Qt Test then calls the
// test once for each row. QFETCH finds a column by its name, so a column and its variable must be
// renamed together.
class RetryAndAlternativesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test row. The language is set through a static call and isn't
    // part of a fixture, so setting it here stops a value left by another test from carrying over.
    void init() { NativeLanguage::setCurrent(NativeLanguage::tr); }

    void previewShowsTheStoredCheckAndStartsRetry_data()
    {
        QTest::addColumn<std::optional<QString>>("wrong");
        QTest::addColumn<std::optional<QString>>("fix");
        QTest::addColumn<bool>("hasMistake");
        // Only this row has both halves. With "goed" alone or "went" alone the preview still shows
        // the corrected text but has no mistake to point at.
        QTest::newRow("wrong and fix") << std::optional<QString>("goed") << std::optional<QString>("went") << true;
        QTest::newRow("no fix") << std::optional<QString>("goed") << std::optional<QString>() << false;
        QTest::newRow("no wrong") << std::optional<QString>() << std::optional<QString>("went") << false;
    }
    void previewShowsTheStoredCheckAndStartsRetry()
    {
        QFETCH(std::optional<QString>, wrong);
        QFETCH(std::optional<QString>, fix);
        QFETCH(bool, hasMistake);
        SessionFixture f;
        // Must come before showPreview, which starts the retry and with it the hint's one-second
        // wait.
        f.session->clock = &f.clock;
        f.session->showPreview(stored(QStringLiteral("I goed home"), QStringLiteral("I went home."), wrong, fix));
        QVERIFY(f.session->phase().is(Kind::done));
        QCOMPARE(f.session->input(), QStringLiteral("I goed home"));
        QCOMPARE(f.session->mode(), InputMode(InputMode::check));
        QCOMPARE(f.session->streamed(), QStringLiteral("I went home."));
        QCOMPARE(f.session->result()->corrected, QStringLiteral("I went home."));
        QCOMPARE(f.session->result()->mistake.has_value(), hasMistake);
        // The stored check built here sets no category, so the mistake made from it falls back to
        // "other".
        if (hasMistake)
            QCOMPARE(f.session->result()->mistake->category, QStringLiteral("other"));
        QVERIFY(f.session->retrying());
        QVERIFY(f.session->retryHintVisible());
        QVERIFY(!f.session->usedOffline());
        QCOMPARE(f.session->runID(), std::nullopt);
        // A preview isn't a run: neither client is called, nothing is recorded and there is no run
        // id.
        QCOMPARE(f.liveAPI->calls.size() + f.offlineAPI->calls.size(), 0);
        QCOMPARE(f.recorded.size(), 0);
        QVERIFY(!f.session->diffTokens().isEmpty());
    }

    void retryPromptHidesAfterOneSecondFromTheLatestStart()
    {
        SessionFixture f;
        f.session->clock = &f.clock;
        f.session->showPreview(stored(QStringLiteral("a b"), QStringLiteral("A b."), std::nullopt, std::nullopt));
        f.clock.advance(600ms);
        // Lets events that are already queued reach the session before the second start, so both
        // starts happen at distinct times on the fake clock.
        SessionFixture::settle();
        f.session->startRetry(); // a second start within the second
        // The clock is now at 1200 ms, past the first start's deadline of 1000 ms but only 600 ms
        // after the second start. A wait left over from the first start would already have hidden
        // the hint.
        f.clock.advance(600ms);
        SessionFixture::settle();
        QVERIFY(f.session->retryHintVisible());
        // Reaches 1600 ms, exactly 1000 ms after the second start, so the hint goes at the full
        // second and not later.
        f.clock.advance(400ms);
        SessionFixture::settle();
        QVERIFY(!f.session->retryHintVisible());
        // Only the hint times out; the retry itself goes on.
        QVERIFY(f.session->retrying());
    }

    void startRetryNeedsAFinishedResult_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("typing") << "input";
        QTest::newRow("failed") << "failed";
        // Sets the phase by hand, so it is done while no result exists. This shows that the phase
        // alone isn't enough to start a retry.
        QTest::newRow("done without a result") << "done";
    }
    void startRetryNeedsAFinishedResult()
    {
        QFETCH(QString, state);
        SessionFixture f;
        f.session->clock = &f.clock;
        // The "input" row matches neither branch and leaves the new session in the phase it was
        // built with.
        if (state == QLatin1String("failed"))
            f.session->setPhase(CorrectionPhase::failed(QStringLiteral("x")));
        else if (state == QLatin1String("done"))
            f.session->setPhase(CorrectionPhase::done());
        f.session->startRetry();
        QVERIFY(!f.session->retrying());
        QVERIFY(!f.session->retryHintVisible());
    }

    // The rewrite is graded against the mistake, else the chunk, else the whole fix.
    void rewritesAreGraded_data()
    {
        QTest::addColumn<std::optional<QString>>("wrong");
        QTest::addColumn<std::optional<QString>>("fix");
        QTest::addColumn<QString>("rewrite");
        QTest::addColumn<bool>("correct");
        // Whether the rewrite made every change of the fix; nothing: not asked.
        QTest::addColumn<std::optional<bool>>("perfect");
        const std::optional<QString> goed(QStringLiteral("goed")), went(QStringLiteral("went")), none;
        // `skip` is an empty optional: the row leaves isPerfect unchecked, though a score must
        // still exist.
        const std::optional<bool> yes(true), no(false), skip;
        QTest::newRow("exact fix") << goed << went << "Yesterday I went home." << true << yes;
        // Passes because "went" is there and "goed" is not; the words around them don't have to
        // match the fix.
        QTest::newRow("fix word, other words") << goed << went << "I went there" << true << skip;
        QTest::newRow("kept the mistake") << goed << went << "Yesterday I goed home." << false << no;
        // Having the fix word isn't enough while the wrong word is still in the sentence.
        QTest::newRow("both words") << goed << went << "I goed went home" << false << skip;
        QTest::newRow("no mistake: whole fix") << none << none << "yesterday i went home" << true << skip;
        QTest::newRow("no mistake: a part") << none << none << "I went" << false << skip;
        // A lone newline is graded, and graded wrong, while spaces and tabs count as blank and are
        // not graded at all.
        QTest::newRow("a newline is a rewrite") << goed << went << "\n" << false << no;
    }
    void rewritesAreGraded()
    {
        QFETCH(std::optional<QString>, wrong);
        QFETCH(std::optional<QString>, fix);
        QFETCH(QString, rewrite);
        QFETCH(bool, correct);
        QFETCH(std::optional<bool>, perfect);
        SessionFixture f;
        f.session->clock = &f.clock;
        QList<bool> reported;
        f.session->onRetry = [&](CorrectionSession &, bool verdict) { reported.append(verdict); };
        // The preview already starts the retry, so the rewrite can be set without calling
        // startRetry.
        f.session->showPreview(
            stored(QStringLiteral("Yesterday I goed home"), QStringLiteral("Yesterday I went home."), wrong, fix));
        f.session->setRetryText(rewrite);
        f.session->checkRetry();
        QCOMPARE(f.session->retryCorrect(), std::optional<bool>(correct));
        QVERIFY(f.session->retryScore().has_value());
        // Tests whether the row has an expectation, not whether it is true; a row holding `no` is
        // still compared.
        if (perfect)
            QCOMPARE(f.session->retryScore()->isPerfect(), *perfect);
        QCOMPARE(reported, QList<bool>{correct});
        f.session->checkRetry(); // checking again reports again
        QCOMPARE(reported, (QList<bool>{correct, correct}));
        QVERIFY(f.session->retrying());
    }

    void blankRewriteOrNoResultGradesNothing_data()
    {
        QTest::addColumn<bool>("withResult");
        QTest::addColumn<QString>("rewrite");
        QTest::newRow("spaces and tabs") << true << " \t  ";
        QTest::newRow("empty") << true << "";
        // The rewrite itself would be good enough to grade, so only the missing result can stop
        // it.
        QTest::newRow("no result") << false << "I went home";
    }
    void blankRewriteOrNoResultGradesNothing()
    {
        QFETCH(bool, withResult);
        QFETCH(QString, rewrite);
        SessionFixture f;
        f.session->clock = &f.clock;
        int reports = 0;
        f.session->onRetry = [&](CorrectionSession &, bool) { ++reports; };
        if (withResult)
            f.session->showPreview(stored(QStringLiteral("I goed"), QStringLiteral("I went."), std::nullopt, std::nullopt));
        f.session->setRetryText(rewrite);
        f.session->checkRetry();
        // Nothing to grade means no callback, no verdict and no score, which keeps it distinct
        // from a wrong rewrite that reports false.
        QCOMPARE(reports, 0);
        QCOMPARE(f.session->retryCorrect(), std::nullopt);
        QCOMPARE(f.session->retryScore(), std::nullopt);
    }

    // Picks in order; each row: the index picked, the text shown after it, and how many
    // picks the model was told of in all.
    void pickingAndUnpickingAlternatives_data()
    {
        QTest::addColumn<QList<qint64>>("indices");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<std::optional<qint64>>("chosen");
        QTest::addColumn<int>("reports");
        QTest::newRow("first") << QList<qint64>{0} << "I did go home." << std::optional<qint64>(0) << 1;
        QTest::newRow("first then second") << QList<qint64>{0, 1} << "I walked home." << std::optional<qint64>(1) << 2;
        // Picking the chosen index again takes the pick back: the service's sentence returns and
        // the choice is empty. Only the first pick calls back, so the count stays at 1.
        QTest::newRow("first twice restores") << QList<qint64>{0, 0} << "I went home." << std::optional<qint64>() << 1;
        // The rig offers two sentences, so the valid indices are 0 and 1, and 2 is the first one
        // past the end. It is ignored without a callback.
        QTest::newRow("out of range") << QList<qint64>{2} << "I went home." << std::optional<qint64>() << 0;
        QTest::newRow("negative") << QList<qint64>{-1} << "I went home." << std::optional<qint64>() << 0;
    }
    void pickingAndUnpickingAlternatives()
    {
        QFETCH(QList<qint64>, indices);
        QFETCH(QString, shown);
        QFETCH(std::optional<qint64>, chosen);
        QFETCH(int, reports);
        PickRig rig({QStringLiteral("I did go home."), QStringLiteral("I walked home.")});
        for (const qint64 index : indices)
            rig.f.session->pickAlternative(index);
        QCOMPARE(rig.shown(), shown);
        QCOMPARE(rig.f.session->streamed(), shown);
        QCOMPARE(rig.f.session->chosenAlternative(), chosen);
        QCOMPARE(rig.picks.size(), reports);
        // A pick replaces the shown sentence but leaves the list of alternatives whole, so the
        // indices stay valid for the next pick.
        QCOMPARE(rig.f.session->result()->didYouMean.size(), 2);
        // After a pick the service's own sentence is kept here, also when the pick was taken back.
        // Rows with only ignored indices leave it unchecked.
        if (reports > 0)
            QCOMPARE(rig.f.session->serverCorrected, std::optional<QString>(QStringLiteral("I went home.")));
        QCOMPARE(rig.f.recorded.size(), 1); // the stored check stays the service's
        QCOMPARE(rig.f.recorded.first().result.corrected, QStringLiteral("I went home."));
    }

    void noPickWhileRetrying()
    {
        PickRig rig({QStringLiteral("I did go home.")});
        // The run is over by now, so the fake clock serves only the retry that starts next.
        rig.f.session->clock = &rig.f.clock;
        rig.f.session->startRetry();
        // Index 0 is valid here, so the retry is the only thing that can block the pick.
        rig.f.session->pickAlternative(0);
        QCOMPARE(rig.shown(), QStringLiteral("I went home."));
        QVERIFY(rig.picks.isEmpty());
    }

    void longInputCountsSpaceSeparatedWords_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("words");
        QTest::addColumn<bool>("mistake");
        QTest::addColumn<bool>("isLong");
        // The limit lies between 22 and 23 words, and a long text counts only when the answer has
        // a mistake.
        QTest::newRow("22 words") << " " << 22 << true << false;
        QTest::newRow("23 words") << " " << 23 << true << true;
        QTest::newRow("23 words, double spaces") << "  " << 23 << true << true;
        QTest::newRow("23 words without a mistake") << " " << 23 << false << false;
        // Newlines and tabs don't part words for this count, so the 23 joined words stay below the
        // limit.
        QTest::newRow("23 words joined by newlines") << "\n" << 23 << true << false;
        QTest::newRow("23 words joined by tabs") << "\t" << 23 << true << false;
    }
    void longInputCountsSpaceSeparatedWords()
    {
        QFETCH(QString, separator);
        QFETCH(int, words);
        QFETCH(bool, mistake);
        QFETCH(bool, isLong);
        QStringList list;
        for (int i = 0; i < words; ++i)
            list.append(QStringLiteral("word"));
        const QString input = list.join(separator);
        QCOMPARE(CorrectionSession::isLongInput(input, makeAnswer(QStringLiteral("x"), InputMode::check, mistake)), isLong);
        // Without an answer no input is long, whatever its number of words.
        QVERIFY(!CorrectionSession::isLongInput(input, std::nullopt));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc file has to be included below, after
// the full class definition.
FEXLO_TEST(RetryAndAlternativesTest)
#include "RetryAndAlternativesTest.moc"
