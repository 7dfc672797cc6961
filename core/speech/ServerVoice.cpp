/*
 * Transcribes audio on the server under a time limit and falls back to a line of explanation when
 * that fails. Two child coroutines, the transcription and a timer, race through a shared state
 * that keeps the first outcome. The caller waits for a decision, cancels the loser and then waits
 * until both children have ended. Failures become fallback outcomes, while a cancelled child gives
 * none.
 */
#include "core/speech/ServerVoice.h"

#include "core/models/APIError.h"
#include "core/speech/LiveSpeech.h"
#include "core/system/Completion.h"
#include "core/text/Unicode.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

SpeechToText::~SpeechToText() = default;

QCoro::Task<QString> LiveSpeechToText::transcribe(QByteArray audio, std::optional<SpokenLanguage> language,
                                                  CancellationToken cancel)
{
    const LiveSpeech::Transcript transcript = co_await LiveSpeech::transcribeTimed(m_client, audio, language, cancel);
    co_return transcript.text;
}

QString ServerVoice::fallbackLine()
{
    return u"Server voice didn't answer, used this phone's speech."_s;
}

QString ServerVoice::heardNothingLine()
{
    return u"The server heard nothing, used this phone's speech."_s;
}

namespace {

using Result = std::optional<ServerVoiceOutcome>;

// The two racing children and the first outcome one of them gives.
struct Race
{
    Result outcome;
    // Must equal the number of children started with runChild(); with a higher number `ended`
    // would never settle.
    int running = 2;
    // Settled by the first present outcome, or when both children have ended.
    Completion<> decided;
    Completion<> ended;

    // Called once by each child. An empty result counts the child as ended without deciding the
    // race, and a second outcome is dropped.
    void finish(Result result)
    {
        if (result && !outcome) {
            outcome = std::move(result);
            decided.resolve();
        }
        if (--running == 0) {
            // Wakes the waiting caller when neither child gave an outcome, as after a
            // cancellation.
            decided.resolve();
            ended.resolve();
        }
    }
};

ServerVoiceOutcome outcomeOf(const QString &text)
{
    const QString trimmed = Unicode::trimmedWhitespaceAndNewlines(text);
    // Silence is an outcome too: it decides the race at once with its own line instead of waiting
    // for the timer.
    if (trimmed.isEmpty())
        return ServerVoiceOutcome::fallback(ServerVoice::heardNothingLine());
    return ServerVoiceOutcome::text(trimmed);
}

// An exception_ptr can only be examined by rethrowing it. Status 503 alone is not enough; the code
// must be one of the three below.
bool isBusy(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &apiError) {
        const QString code = apiError.code();
        return apiError.is(APIError::Case::Http) && apiError.status() == 503
            && (code == "stt_busy"_L1 || code == "stt_unavailable"_L1 || code == "http_503"_L1);
    } catch (...) {
        return false;
    }
}

bool isCancellation(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OperationCancelled &) {
        return true;
    } catch (...) {
        return false;
    }
}

Result failureResult(const std::exception_ptr &error)
{
    // A cancelled child must not win the race, so it reports no outcome rather than a fallback.
    if (isCancellation(error))
        return std::nullopt;
    return ServerVoiceOutcome::fallback(ServerVoice::fallbackLine());
}

QCoro::Task<Result> transcription(QByteArray audio, std::optional<SpokenLanguage> language, SpeechToText *via,
                                  Clock *clock, CancellationToken token)
{
    // Kept outside the handler because co_await is not allowed inside a catch block, and the
    // second try has to wait.
    std::exception_ptr error;
    try {
        const QString text = co_await via->transcribe(audio, language, token);
        co_return outcomeOf(text);
    } catch (...) {
        error = std::current_exception();
    }
    if (!isBusy(error))
        co_return failureResult(error);
    // A busy server gets exactly one more try, a second later.
    try {
        // A cancellation during this pause lands in the handler below and ends without an outcome.
        co_await clock->sleep(1s, token);
        const QString text = co_await via->transcribe(audio, language, token);
        co_return outcomeOf(text);
    } catch (...) {
        error = std::current_exception();
    }
    co_return failureResult(error);
}

QCoro::Task<Result> timer(std::chrono::milliseconds limit, Clock *clock, CancellationToken token)
{
    try {
        co_await clock->sleep(limit, token);
    } catch (const OperationCancelled &) {
        co_return std::nullopt;
    }
    // Even a sleep that ended normally gives no fallback if the token was cancelled in the
    // meantime.
    if (token.isCancelled())
        co_return std::nullopt;
    co_return ServerVoiceOutcome::fallback(ServerVoice::fallbackLine());
}

// Owns the child task in its own frame and shares the race, so both stay alive although the caller
// does not keep the returned task.
QCoro::Task<void> runChild(QCoro::Task<Result> child, std::shared_ptr<Race> race)
{
    Result result;
    try {
        result = co_await std::move(child);
    } catch (...) {
        // The children turn every failure into a result; nothing else can arrive here.
    }
    race->finish(std::move(result));
}

} // namespace

QCoro::Task<ServerVoiceOutcome> ServerVoice::transcribe(QByteArray audio, std::optional<SpokenLanguage> language,
                                                        SpeechToText &via, std::chrono::milliseconds limit,
                                                        Clock &clock, CancellationToken cancel)
{
    auto race = std::make_shared<Race>();
    // Cancelled when the caller is, and once an outcome is in.
    CancellationSource group(cancel);
    runChild(transcription(audio, language, &via, &clock, group.token()), race);
    // The limit covers the whole transcription, including the one-second pause and the second try.
    runChild(timer(limit, &clock, group.token()), race);

    co_await race->decided.wait();
    group.cancel();
    // The children hold plain pointers to `via` and `clock`. Returning before both have ended
    // could leave one running with objects the caller has already destroyed.
    co_await race->ended.wait();
    // If the caller cancels before an outcome is in, the result is still the fallback line, not an
    // exception.
    co_return race->outcome.value_or(ServerVoiceOutcome::fallback(fallbackLine()));
}
