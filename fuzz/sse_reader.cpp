// Feeds arbitrary bytes to the correction stream's reader under small bounds of lines
// and events, in random pieces: the pieces' boundaries must not change the events or
// whether a bound was passed, the bounds must only cut the parser's events short, and
// no event may carry more than its bound.
#include "core/client/SSEReader.h"
#include "fuzz/SameEvents.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Two bytes choose the bounds, up to eight more the piece sizes; the rest is the stream.
    if (size < 2)
        return 0;
    const qsizetype maxLine = 1 + data[0] % 64;
    const qsizetype maxEvent = 1 + data[1] % 128;
    const size_t header = std::min<size_t>(size - 2, 8);
    const uint8_t *cuts = data + 2;
    const QByteArrayView stream(reinterpret_cast<const char *>(data + 2 + header), qsizetype(size - 2 - header));

    SSEReader whole(maxLine, maxEvent);
    QList<SSEParser::Event> expected = whole.feed(stream);
    expected += whole.finish();

    SSEReader pieces(maxLine, maxEvent);
    QList<SSEParser::Event> events;
    qsizetype at = 0;
    size_t turn = 0;
    while (at < stream.size()) {
        const qsizetype length = header ? 1 + cuts[turn++ % header] % 17 : 1;
        const qsizetype take = std::min(length, stream.size() - at);
        events += pieces.feed(stream.sliced(at, take));
        at += take;
    }
    events += pieces.finish();
    if (!sameEvents(expected, events) || whole.failure().has_value() != pieces.failure().has_value())
        std::abort();

    // Within the bounds the reader gives exactly the parser's events; past them, the
    // first of them.
    SSEParser parser;
    QList<SSEParser::Event> unbounded = parser.feed(stream);
    unbounded += parser.finish();
    if (whole.failure() ? !sameEvents(expected, unbounded.mid(0, expected.size())) || expected.size() > unbounded.size()
                        : !sameEvents(expected, unbounded))
        std::abort();
    // No event holds more than its bound (in UTF-16 units, at most one per byte read:
    // an invalid byte becomes one U+FFFD).
    for (const SSEParser::Event &event : expected) {
        if (event.data.size() > maxEvent)
            std::abort();
    }
    return 0;
}
