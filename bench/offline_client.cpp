// How long the offline client takes to answer one correction request, beside how long
// decoding the same answer from the service's JSON takes; and how long its streamed
// answer takes at the program's pace, on the real clock, for short and long texts.
#include "core/client/FakeAPIClient.h"
#include "core/models/CorrectionResult.h"
#include "core/models/Json.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>

namespace {

CorrectRequest request(const char16_t *text)
{
    return CorrectRequest(QString::fromUtf16(text), Level::b1, ExplainLanguage::native, QStringLiteral("casual"),
                          InputMode::check);
}

// The answer as the service would send it.
QByteArray wireJson(const CorrectionResult &result)
{
    QJsonObject json{{QStringLiteral("status"), QStringLiteral("ok")},
                     {QStringLiteral("mode"), result.mode.rawValue()},
                     {QStringLiteral("corrected"), result.corrected},
                     {QStringLiteral("filled_words"), QJsonArray()}};
    if (result.mistake) {
        json.insert(QStringLiteral("mistake"),
                    QJsonObject{{QStringLiteral("wrong"), result.mistake->wrong},
                                {QStringLiteral("fix"), result.mistake->fix},
                                {QStringLiteral("category"), result.mistake->category},
                                {QStringLiteral("explanation_tr"), result.mistake->explanationTR},
                                {QStringLiteral("explanation_en"), result.mistake->explanationEN}});
    }
    if (result.chunk) {
        json.insert(QStringLiteral("chunk"), QJsonObject{{QStringLiteral("english"), result.chunk->english},
                                                         {QStringLiteral("turkish"), result.chunk->turkish},
                                                         {QStringLiteral("note_tr"), result.chunk->noteTR},
                                                         {QStringLiteral("note_en"), result.chunk->noteEN}});
    }
    if (result.nudge)
        json.insert(QStringLiteral("nudge"), *result.nudge);
    return Json::serialize(json);
}

const char16_t *const kTexts[] = {
    u"Yesterday I go to office and say me the meeting is cancel", // check: three rules match
    u"I think we should meet next week to talk about the plan",   // check: no rule matches
    u"yarın konuşuruz, seni özledim 😊",                            // say: two phrases, an emoji
};

void BM_OfflineRespond(benchmark::State &state)
{
    const CorrectRequest r = request(kTexts[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(FakeAPIClient::respond(r));
}

void BM_DecodeSameAnswer(benchmark::State &state)
{
    const CorrectRequest r = request(kTexts[state.range(0)]);
    const CorrectionResult answer = FakeAPIClient::respond(r);
    const QByteArray bytes = wireJson(answer);
    if (!(CorrectionResult::decode(bytes) == answer)) {
        state.SkipWithError("the JSON does not decode to the same answer");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CorrectionResult::decode(bytes));
}

// A correction of `range(0)` words streamed at the program's pace (28 ms a pause) to its
// last event; the counter gives the deltas it came in.
void BM_OfflineStream(benchmark::State &state)
{
    QStringList words;
    for (qint64 k = 0; k < state.range(0); ++k)
        words.append(k % 10 == 9 ? QStringLiteral("word.") : QStringLiteral("word"));
    const CorrectRequest r(words.join(u' '), Level::b1, ExplainLanguage::native, QStringLiteral("casual"),
                           InputMode::check);
    FakeAPIClient client(std::chrono::milliseconds(28), true, Clock::system());
    qint64 deltas = 0;
    for (auto _ : state) {
        QEventLoop loop;
        bool done = false;
        auto reader = [](EventStream<StreamEvent> stream, qint64 &count, bool &finished,
                         QEventLoop &waiting) -> QCoro::Task<void> {
            while (auto event = co_await stream.next()) {
                if (event->kind() == StreamEvent::Kind::delta)
                    ++count;
            }
            finished = true;
            waiting.quit();
        }(client.correct(r), deltas, done, loop);
        if (!done)
            loop.exec();
    }
    state.counters["deltas"] = double(deltas) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_OfflineStream)->Arg(20)->Arg(2500)->Arg(20000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfflineRespond)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeSameAnswer)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
