// Event-stream parser throughput beside a plain line-splitting loop over the same bytes,
// on a typical correction stream and on one long data line. Compare the bytes/s columns.
#include "core/client/SSEParser.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Many small "delta" events, then the "result" and "done" events, as the service sends them.
QByteArray correctionStream()
{
    QByteArray stream;
    // Each word carries its own trailing space, so the pieces join into running text without
    // separators. The ten entries match the k % 10 below.
    const char *words[] = {"Yesterday ", "I ", "went ", "to ", "the ", "market ", "with ", "my ", "friends, ", "and "};
    for (int k = 0; k < 300; ++k)
        stream += QByteArray("event: delta\ndata: {\"text\":\"") + words[k % 10] + "\"}\n\n";
    // Holds the same text that the deltas spell out, 30 rounds of 52 bytes or 1,560 bytes, inside
    // a JSON string that the next literal closes.
    QByteArray result = R"({"status":"ok","inputType":"check","corrected":")";
    for (int k = 0; k < 300; ++k)
        result += words[k % 10];
    // The adjacent literals join without line breaks. They must, since a newline inside the JSON
    // would end the data line early.
    result += R"(","mistake":{"wrong":"goed","fix":"went","category":"verb_form",)"
              R"("explanation_tr":"Geçmiş zaman için went kullanılır.","explanation_en":"Use went for the past."},)"
              R"("chunk":{"english":"with my friends","turkish":"arkadaşlarımla"},"did_you_mean":["I went to the market."]})";
    stream += "event: result\ndata: " + result + "\n\n";
    // With these two the stream holds 303 events: 300 deltas, the result, saved and done.
    stream += "event: saved\ndata: {\"mistake_id\":42}\n\nevent: done\ndata: {\"ms\":850,\"ttft_ms\":120,\"run_id\":\"r1\"}\n\n";
    return stream;
}

// One data line of 1 MiB (JSON-like text with some Turkish letters).
QByteArray longLine()
{
    // Grows by whole sentences, so it ends less than one sentence above 1,048,576 bytes and no
    // multi-byte letter is cut.
    QByteArray text;
    while (text.size() < (1 << 20))
        text += "{\"corrected\":\"Dün akşam arkadaşlarımla sinemaya gittik ve çok güzel bir film izledik.\"} ";
    return "event: result\ndata: " + text + "\n\n";
}

void parseWhole(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        // A new parser for each pass keeps state left by one pass out of the next; its
        // construction is part of the measured time.
        SSEParser parser;
        QList<SSEParser::Event> events = parser.feed(bytes);
        events += parser.finish();
        benchmark::DoNotOptimize(events.size());
    }
    // Turns the time into bytes/s. All three loops count the same way, which makes their rates
    // comparable.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// As the live client does: one feed per line as lines arrive.
void parseByLine(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        SSEParser parser;
        qsizetype events = 0;
        const char *at = bytes.constData();
        const char *end = at + bytes.size();
        while (at < end) {
            // The search is limited to the bytes left. A null result means a last line without a
            // newline, and then the rest is fed as it is.
            const char *newline = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
            const char *next = newline ? newline + 1 : end;
            // The view copies nothing and includes the newline: "event: delta" is fed as 13 bytes,
            // and a blank line as a single byte.
            events += parser.feed(QByteArrayView(at, next - at)).size();
            at = next;
        }
        events += parser.finish().size();
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The floor: find each line and touch its length, nothing else.
void splitLines(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        qsizetype lines = 0;
        qsizetype total = 0;
        const char *at = bytes.constData();
        const char *end = at + bytes.size();
        while (at < end) {
            const char *newline = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
            const char *stop = newline ? newline : end;
            // Counts the line without its newline. The sum, like the line count, is handed to
            // DoNotOptimize so that the compiler can't drop the loop.
            total += stop - at;
            ++lines;
            at = stop + 1;
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

const QByteArray &stream()
{
    // Built on the first call. The callers evaluate it as an argument, before the timed loop is
    // entered, so building it is not measured.
    static const QByteArray bytes = correctionStream();
    return bytes;
}

const QByteArray &line()
{
    static const QByteArray bytes = longLine();
    return bytes;
}

void BM_CorrectionStream_Parser(benchmark::State &state) { parseWhole(state, stream()); }
void BM_CorrectionStream_ParserByLine(benchmark::State &state) { parseByLine(state, stream()); }
void BM_CorrectionStream_SplitLines(benchmark::State &state) { splitLines(state, stream()); }
void BM_LongDataLine_Parser(benchmark::State &state) { parseWhole(state, line()); }
void BM_LongDataLine_SplitLines(benchmark::State &state) { splitLines(state, line()); }

} // namespace

BENCHMARK(BM_CorrectionStream_Parser);
BENCHMARK(BM_CorrectionStream_ParserByLine);
BENCHMARK(BM_CorrectionStream_SplitLines);
BENCHMARK(BM_LongDataLine_Parser);
BENCHMARK(BM_LongDataLine_SplitLines);

BENCHMARK_MAIN();
