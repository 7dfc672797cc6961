/*
 * Puts the correction and translate sessions into fixed states by calling their setters, with
 * answers from FakeAPIClient and TranslateStub instead of a request. stageCorrection() builds the
 * finished check that most correction changes start from; the small functions after it then alter
 * that state for one scene. Those that edit the result take a copy, change it and set it again.
 * readingSelection() and the translate functions set up their state without a staged correction.
 */
#include "app/qa/ScreenshotFixtures.h"

#include "app/qa/ScreenshotSources.h"
#include "app/services/Preferences.h"
#include "app/session/CorrectionSession.h"
#include "app/session/TranslateSession.h"
#include "app/store/StoreQueries.h"
#include "core/client/FakeAPIClient.h"
#include "core/models/APIError.h"
#include "core/models/CorrectRequest.h"
#include "core/models/TranslateErrors.h"
#include "core/models/TranslateStub.h"
#include "core/text/LanguageDetector.h"

namespace ScreenshotFixtures {

QList<CorrectionResult::OtherFix> sampleOtherFixes()
{
    return {{QStringLiteral("say me"), QStringLiteral("told me"), QStringLiteral("verb.form")},
            {QStringLiteral("to office"), QStringLiteral("to the office"), QStringLiteral("article.missing")}};
}

QList<CorrectionResult::Alternative> alternativesPlain()
{
    return {{QStringLiteral("he is kind"), QStringLiteral("he is good")},
            {QStringLiteral("a good person"), QStringLiteral("he is a good guy")}};
}

QList<CorrectionResult::Alternative> alternativesWithMeanings()
{
    return {{QStringLiteral("he is kind"), QStringLiteral("he is good"), QStringLiteral("O iyi biri.")},
            {QStringLiteral("a good person"), QStringLiteral("he is a good guy"), QStringLiteral("O iyi bir adam.")}};
}

// The session's input is not touched here, so the caller has to set the same text itself, or the
// panel would show an answer to something else.
void stageCorrection(CorrectionSession &session, const QString &input, ModelContext &context, bool offline,
                     const std::optional<QString> &sourceApp, const QDateTime &now)
{
    // The mode has to be in the session before the request is built, because the request reads it
    // back from there.
    session.setMode(LanguageDetector::detect(input).mode);
    const CorrectRequest request(input, Level::b1, session.prefs().explainIn(), QStringLiteral("casual"),
                                 session.mode(), std::nullopt, {}, false, NativeLanguage::current());
    CorrectionResult answer = FakeAPIClient::respond(request);
    // Further fixes are added only beside a main mistake; an answer without one stays as the
    // client gave it.
    if (answer.mistake)
        answer.otherFixes = sampleOtherFixes();
    session.setResult(answer);
    session.setStreamed(answer.corrected);
    session.setUsedOffline(offline);
    // Recorded first, as a finished run is: the done phase reads the drill membership.
    const RecordedCheck recorded =
        recordCheck(input, answer, sourceApp, std::nullopt, offline, std::nullopt, std::nullopt, true, now, context);
    // The scenes show a mistake met for the fourth time: its stored record says so too,
    // since the status line counts from the record.
    if (recorded.mistake)
        recorded.mistake->seenCount = 4;
    // Either record can be absent, for instance when the answer has no mistake, so each is checked
    // before its count is raised.
    if (recorded.chunk)
        recorded.chunk->seenCount = 4;
    // The counts were changed after recordCheck() returned, so they need this save. The session's
    // own count is then set to the same 4.
    context.save();
    session.setSeenCount(4);
    session.setPhase(CorrectionPhase::done());
}

void tryAgainChecked(CorrectionSession &session)
{
    session.startRetry();
    // checkRetry() takes no argument and works on the text held by the session, so the text goes
    // in between starting the retry and checking it.
    session.setRetryText(
        QStringLiteral("yesterday i went to the office and my manager told me the meeting is cancelled"));
    session.checkRetry();
}

void tryAgainHint(CorrectionSession &session)
{
    session.startRetry();
}

void tryAgainWriting(CorrectionSession &session)
{
    session.startRetry();
    // The hint is switched off after startRetry(), so this scene shows the writing state without
    // it, whatever startRetry() chose.
    session.setRetryHintVisible(false);
    session.setRetryText(QStringLiteral("yesterday i went to the office and"));
}

void actionsOpen(CorrectionSession &session)
{
    session.setShowActions(true);
}

void explainMore(CorrectionSession &session)
{
    session.setExplainMore(true);
}

void feedbackOpen(CorrectionSession &session)
{
    // stageCorrection() sets no run id, so each feedback scene supplies the same fixed one.
    session.setRunID(sampleRunID);
    session.setShowFeedback(true);
}

void feedbackSent(CorrectionSession &session)
{
    session.setRunID(sampleRunID);
    session.setFeedbackConfirmation(QStringLiteral("Thanks, added to tests"));
}

void feedbackWrongMeaning(CorrectionSession &session)
{
    session.setRunID(sampleRunID);
    // The verdict is chosen before the form is shown, so that it is already in place when the form
    // appears.
    session.feedbackPreset = FeedbackVerdict::wrongMeaning;
    session.setShowFeedback(true);
}

void didYouMean(CorrectionSession &session)
{
    // This is a copy: changes to it reach the session only through setResult() below.
    std::optional<CorrectionResult> result = session.result();
    if (!result)
        return;
    result->didYouMean = alternativesPlain();
    session.setResult(result);
}

void didYouMeanPicked(CorrectionSession &session)
{
    didYouMean(session);
    // The index counts from zero, so 1 is the entry that begins with "a good person".
    session.pickAlternative(1);
}

void meaningOfCheck(CorrectionSession &session)
{
    std::optional<CorrectionResult> result = session.result();
    if (!result)
        return;
    // The corrected text, the mistake and the meaning are replaced together because they describe
    // one sentence: "looked" in the mistake is the word that stands in the new text.
    result->corrected = QStringLiteral("i saw her yesterday at the bar. she looked tired");
    result->mistake = Mistake(QStringLiteral("look"), QStringLiteral("looked"), QStringLiteral("tense.past-simple"),
                              QStringLiteral("Dün olan şeyler için geçmiş zaman kullan."),
                              QStringLiteral("Use past tense for things that happened yesterday."));
    result->meaningTR = QStringLiteral("Dün onu barda gördüm, yorgun görünüyordu.");
    session.setResult(result);
}

void meaningOfDidYouMean(CorrectionSession &session)
{
    std::optional<CorrectionResult> result = session.result();
    if (!result)
        return;
    result->didYouMean = alternativesWithMeanings();
    result->meaningTR = QStringLiteral("O iyi.");
    session.setResult(result);
}

void readingSelection(CorrectionSession &session)
{
    SourceContext source = ScreenshotSources::source(QStringLiteral("Slack"));
    source.hadSelection = false;
    // The phase is set after the reset, so it replaces whatever phase the reset leaves behind.
    session.reset(source);
    session.setPhase(CorrectionPhase::reading());
}

void translateResult(TranslateSession &session, const Preferences &prefs)
{
    std::optional<TranslateResult> result;
    // When the stub throws, the result stays empty and the scene still reaches the done phase,
    // showing no answer instead of ending the whole run.
    try {
        result = TranslateStub::respond(TranslateRequest(TranslateStub::sample(), prefs.nativeLanguage()));
    } catch (...) {
    }
    session.setResult(result);
    session.setPhase(TranslatePhase::done());
}

void translateLoading(TranslateSession &session, const Preferences &)
{
    session.setPhase(TranslatePhase::loading());
}

void translateNotOnServer(TranslateSession &session, const Preferences &)
{
    // The message is made from a 404 error by TranslateErrors instead of being written out here,
    // so the picture follows any change to that wording.
    const auto missing = std::make_exception_ptr(APIError::http(404, QStringLiteral("not_found"), QString()));
    session.setPhase(TranslatePhase::failed(TranslateErrors::message(missing)));
}

} // namespace ScreenshotFixtures
