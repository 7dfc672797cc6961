// Feeds arbitrary bytes to the event-stream parser in random pieces: feed and finish
// must never crash, and the pieces' boundaries must not change the events.
#include "core/client/SSEParser.h"
#include "fuzz/SameEvents.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first bytes choose the piece sizes; the rest is the stream.
    const size_t header = size < 8 ? size : 8;
    const uint8_t *cuts = data;
    const QByteArrayView stream(reinterpret_cast<const char *>(data + header), qsizetype(size - header));

    SSEParser whole;
    QList<SSEParser::Event> expected = whole.feed(stream);
    expected += whole.finish();

    SSEParser pieces;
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
    if (!sameEvents(expected, events))
        std::abort();

    // A finished parser is as new.
    events = pieces.feed(stream);
    events += pieces.finish();
    if (!sameEvents(expected, events))
        std::abort();
    return 0;
}
