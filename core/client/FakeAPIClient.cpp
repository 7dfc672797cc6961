/*
 * Answers API calls locally, without a network. correct() starts a coroutine that streams the
 * corrected text in paced pieces and then records its mistake; drill(), mistakes() and profile()
 * read what was recorded that way, and answer() reschedules it, so they have nothing to work on
 * until a correction has found a mistake. The mutable data sits in one State behind a shared
 * pointer, which a stream copies so that it can finish after its client is destroyed. State has no
 * lock: the worker thread used for long texts gets only a copy of the request.
 */
#include "core/client/FakeAPIClient.h"

#include "core/learning/DrillScheduler.h"
#include "core/models/APIError.h"
#include "core/models/TranslateStub.h"
#include "core/system/OffThread.h"
#include "core/text/Unicode.h"

#include <algorithm>

// Shared with the correction streams, which may outlive the client.
struct FakeAPIClient::State
{
    std::chrono::milliseconds latency;
    bool healthy;
    // Not owned. A stream still sleeps on it after the client is gone, so it has to outlive the
    // streams as well.
    Clock *clock;
    Calendar calendar;
    QList<Stored> store;
    // Ids are never reused and entries never removed, so a drill id handed out earlier keeps
    // naming the same mistake.
    qint64 nextID = 1;
    QList<FeedbackRequest> feedbackLog;

    // Called at the start of an operation, before it touches the store. In a coroutine the
    // exception is kept in the task and reaches whoever awaits it.
    void gate() const
    {
        if (!healthy)
            throw APIError::unreachable(QStringLiteral("fake offline"));
    }

    // Stores the mistake of a result, or counts it again when its wrong and fix were met
    // before (letter case aside); its id, or none when the result has no mistake.
    std::optional<qint64> record(const CorrectionResult &result, const CorrectRequest &request)
    {
        if (!result.mistake)
            return std::nullopt;
        const Mistake &mistake = *result.mistake;
        const QDateTime now = clock->now();
        const QString wrong = Unicode::lowercased(mistake.wrong);
        const QString fix = Unicode::lowercased(mistake.fix);
        for (Stored &entry : store) {
            if (Unicode::lowercased(entry.mistake.wrong) == wrong && Unicode::lowercased(entry.mistake.fix) == fix) {
                // A repeat keeps the texts, category and explanation of the first meeting; only
                // the count, the time and the card change.
                entry.seen += 1;
                entry.lastSeen = now;
                entry.card = DrillScheduler::relapse(entry.card, now, calendar);
                return entry.id;
            }
        }
        const qint64 id = nextID++;
        store.append(Stored{id, request.text, result.corrected, mistake, now, 1, DrillScheduler::newCard(now, calendar)});
        return id;
    }
};

namespace {

QString isoSeconds(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODate); // whole seconds, "Z"
}

// How many pauses an answer of `pieces` words is streamed in: one per word while that
// stays within the paced bound, else as many as fit in it.
qsizetype pacedSteps(qsizetype pieces, std::chrono::milliseconds latency)
{
    // With a latency of 30 ms, 40 words take 1200 ms and get 40 steps, while 200 words would take
    // 6000 ms and get 1500 / 30 = 50. A latency above 1500 ms divides to 0, hence the floor of one
    // step, without which no text would be streamed.
    if (latency.count() <= 0 || pieces * latency.count() <= FakeAPIClient::maxPacedAnswer.count())
        return pieces;
    return std::max<qsizetype>(1, FakeAPIClient::maxPacedAnswer.count() / latency.count());
}

// Everything is taken by value because the coroutine outlives the call that starts it. A stream
// cancelled during a wait ends before record(), so its mistake is not stored.
QCoro::Task<void> produceCorrection(std::shared_ptr<FakeAPIClient::State> state, CorrectRequest request,
                                    EventStream<StreamEvent>::Producer producer, CancellationToken cancel)
{
    try {
        state->gate();
    } catch (...) {
        // Nobody awaits this task, so the error has to travel through the stream to reach the
        // consumer.
        producer.fail(std::current_exception());
        co_return;
    }
    std::optional<CorrectionResult> answer;
    if (request.text.size() <= FakeAPIClient::inlineChars) {
        answer = FakeAPIClient::respond(request);
    } else {
        try {
            // Bound to locals first: g++ 12 destroys a lambda made inside co_await twice.
            auto work = [request] { return FakeAPIClient::respond(request); };
            auto answering = awaitOffThread(std::move(work), cancel);
            answer = co_await std::move(answering);
        } catch (const OperationCancelled &) {
            co_return; // the consumer has gone: its answer is dropped when it comes
        }
    }
    const CorrectionResult result = std::move(*answer);
    // Split at every single space, keeping empty pieces, so the deltas add up exactly.
    const QStringList pieces = result.corrected.split(u' ', Qt::KeepEmptyParts);
    const qsizetype steps = pacedSteps(pieces.size(), state->latency);
    for (qsizetype step = 0; step < steps; ++step) {
        try {
            co_await state->clock->sleep(state->latency, cancel);
        } catch (const OperationCancelled &) {
            co_return; // the consumer has gone: stop quietly
        }
        // The pieces spread evenly over the steps; each delta is what they were in the text.
        const qsizetype from = pieces.size() * step / steps;
        // Consecutive ranges meet without gaps: 7 pieces in 3 steps give 0-2, 2-4 and 4-7. There
        // are never more steps than pieces, as even an empty text splits into one empty piece, so
        // no range is empty.
        const qsizetype to = pieces.size() * (step + 1) / steps;
        // Puts back the space that the split removed between the previous group and this one; "a b
        // c" goes out as "a", " b", " c".
        QString delta = from == 0 ? QString() : QStringLiteral(" ");
        delta += pieces.sliced(from, to - from).join(u' ');
        producer.yield(StreamEvent::delta(delta));
    }
    producer.yield(StreamEvent::result(result));
    // There is no wait between here and the end, so once the result is out, cancelling no longer
    // keeps the mistake from being recorded.
    const std::optional<qint64> id = state->record(result, request);
    producer.yield(StreamEvent::saved(id));
    producer.yield(StreamEvent::done(0, 0, std::nullopt));
    producer.finish();
}

} // namespace

FakeAPIClient::FakeAPIClient(std::chrono::milliseconds latency, bool healthy, Clock &clock, Calendar calendar)
    : m_state(std::make_shared<State>(State{latency, healthy, &clock, std::move(calendar), {}, 1, {}}))
{
}

FakeAPIClient::~FakeAPIClient() = default;

bool FakeAPIClient::healthy() const
{
    return m_state->healthy;
}

void FakeAPIClient::setHealthy(bool healthy)
{
    m_state->healthy = healthy;
}

const QList<FeedbackRequest> &FakeAPIClient::feedbackLog() const
{
    return m_state->feedbackLog;
}

const QList<FakeAPIClient::Stored> &FakeAPIClient::store() const
{
    return m_state->store;
}

QCoro::Task<bool> FakeAPIClient::health(CancellationToken)
{
    // An unhealthy service is an answer here, not an error, so this does not go through gate().
    co_return m_state->healthy;
}

EventStream<StreamEvent> FakeAPIClient::correct(CorrectRequest request)
{
    auto [stream, producer] = EventStream<StreamEvent>::make();
    auto stop = std::make_shared<CancellationSource>();
    // This is how the coroutine learns that its consumer has gone: the token ends its sleep or its
    // wait for the worker. The handler shares ownership of the source, which therefore outlives
    // this function.
    producer.onTermination([stop] { stop->cancel(); });
    // A QCoro task starts at once and runs on when its handle is dropped. A short text is
    // therefore checked and answered before correct() returns, up to the first sleep.
    produceCorrection(m_state, std::move(request), producer, stop->token());
    // A structured binding is not moved implicitly on return, so the move is spelled out.
    return std::move(stream);
}

QCoro::Task<QList<DrillItem>> FakeAPIClient::drill(CancellationToken)
{
    const auto state = m_state;
    state->gate();
    const QDateTime now = state->clock->now();
    const QList<Stored> due = DrillScheduler::pickDue(
        state->store, now, 3, [](const Stored &entry) { return entry.card; },
        [](const Stored &entry) { return entry.seen; });
    QList<DrillItem> items;
    // The item carries the sentence as it was written; the fix is only given out by answer().
    for (const Stored &entry : due)
        items.append(DrillItem(entry.id, entry.original, entry.mistake.category, entry.seen));
    co_return items;
}

QCoro::Task<DrillAnswerResult> FakeAPIClient::answer(qint64 drillID, QString answer, CancellationToken)
{
    const auto state = m_state;
    state->gate();
    const auto entry = std::find_if(state->store.begin(), state->store.end(),
                                    [drillID](const Stored &stored) { return stored.id == drillID; });
    if (entry == state->store.end())
        throw APIError::http(404, QStringLiteral("not_found"), QString());
    const bool correct = DrillScheduler::isCorrect(answer, entry->corrected, entry->mistake.wrong, entry->mistake.fix);
    // Right or wrong, the card is rescheduled before the result is built, so the due time returned
    // is the new one. The seen count and last-seen time stay as they are.
    entry->card = DrillScheduler::review(entry->card, correct ? Grade::good : Grade::again, state->clock->now(),
                                         state->calendar);
    co_return DrillAnswerResult(correct, entry->mistake.fix, entry->corrected, entry->mistake.explanationTR,
                                isoSeconds(entry->card.due));
}

QCoro::Task<QList<RemoteMistake>> FakeAPIClient::mistakes(CancellationToken)
{
    const auto state = m_state;
    state->gate();
    QList<RemoteMistake> list;
    for (const Stored &entry : state->store) {
        list.append(RemoteMistake(entry.id, entry.original, entry.corrected, entry.mistake.wrong, entry.mistake.fix,
                                  entry.mistake.category, entry.mistake.explanationTR, isoSeconds(entry.lastSeen),
                                  entry.seen));
    }
    co_return list;
}

QCoro::Task<RemoteProfile> FakeAPIClient::profile(CancellationToken)
{
    const auto state = m_state;
    state->gate();
    QList<RemoteProfile::Category> categories;
    qint64 occurrences = 0;
    qint64 dueNow = 0;
    qint64 mastered = 0;
    const QDateTime now = state->clock->now();
    for (const Stored &entry : state->store) {
        // Counts add up occurrences, not entries: two mistakes of one category seen 3 and 1 times
        // give it 4, while the total of stored mistakes is 2.
        auto counter = std::find_if(categories.begin(), categories.end(), [&entry](const RemoteProfile::Category &c) {
            return c.category == entry.mistake.category;
        });
        if (counter == categories.end())
            categories.append(RemoteProfile::Category(entry.mistake.category, entry.seen));
        else
            counter->count += entry.seen;
        occurrences += entry.seen;
        // Comparisons add 0 or 1. A card due exactly now counts as due; one with an interval of
        // exactly 20 days is not yet mastered.
        dueNow += entry.card.due <= now;
        mastered += entry.card.reps >= 3 && entry.card.intervalDays > 20;
    }
    // Stable, so categories with equal counts stay in the order in which they were first met.
    std::stable_sort(categories.begin(), categories.end(),
                     [](const RemoteProfile::Category &a, const RemoteProfile::Category &b) { return a.count > b.count; });
    co_return RemoteProfile(RemoteProfile::Totals(state->store.size(), occurrences, dueNow, mastered), categories);
}

QCoro::Task<void> FakeAPIClient::feedback(FeedbackRequest request, CancellationToken)
{
    const auto state = m_state;
    state->gate();
    state->feedbackLog.append(std::move(request));
    co_return;
}

QCoro::Task<TranslateResult> FakeAPIClient::translate(TranslateRequest request, CancellationToken cancel)
{
    const auto state = m_state;
    // Unlike in a stream, a cancellation during this sleep is not caught and reaches the awaiting
    // caller.
    co_await state->clock->sleep(4 * state->latency, cancel);
    co_return TranslateStub::respond(request);
}
