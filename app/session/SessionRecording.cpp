/*
 * Turns a finished run, or an attempt to write its fix again, into counts in the local store. A
 * run goes through recordCheck, and the records it hands back supply the seen count. A retry has
 * only the result to go by, so it looks for the stored mistake, then the stored chunk, with the
 * same words and raises the counters there.
 */
#include "app/session/SessionRecording.h"

#include "app/session/CorrectionSession.h"
#include "app/store/StoreQueries.h"
#include "core/text/Unicode.h"

qint64 recordSessionResult(const CorrectionSession &session, const CorrectionResult &result,
                           std::optional<qint64> serverMistakeID, ModelContext &context, const QDateTime &now)
{
    const std::optional<SourceContext> source = session.source();
    const RecordedCheck recorded =
        recordCheck(Unicode::trimmedWhitespaceAndNewlines(session.input()), result,
                    source ? std::optional<QString>(source->appName) : std::nullopt, serverMistakeID,
                    session.usedOffline(), session.runID(), source ? source->bundleID : std::nullopt, true, now,
                    context);
    // The mistake wins over the chunk: seen 3 and 5 times, they give 3.
    if (recorded.mistake)
        return recorded.mistake->seenCount;
    if (recorded.chunk)
        return recorded.chunk->seenCount;
    return 0;
}

void recordRetryResult(const CorrectionResult &result, bool correct, ModelContext &context)
{
    auto count = [correct](auto &record) {
        record.retries += 1;
        if (correct)
            record.retriesCorrect += 1;
    };
    // Stays false when the result has no mistake or the store holds no match for it; only then may
    // the chunk take the attempt.
    bool counted = false;
    if (result.mistake) {
        const QString wrong = Unicode::caselessKey(result.mistake->wrong);
        const QString fix = Unicode::caselessKey(result.mistake->fix);
        for (const auto &record : allMistakes(context)) {
            // Both halves must match, since one wrong text may be stored with different fixes.
            if (Unicode::caselessKey(record->wrong) == wrong && Unicode::caselessKey(record->fix) == fix) {
                count(*record);
                counted = true;
                break;
            }
        }
    }
    if (!counted && result.chunk) {
        const QString english = Unicode::caselessKey(result.chunk->english);
        for (const auto &record : allChunks(context)) {
            if (Unicode::caselessKey(record->english) == english) {
                count(*record);
                break;
            }
        }
    }
    context.save();
}
