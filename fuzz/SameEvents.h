// Whether two runs of the event-stream parser gave the same events, to the letter (not
// only canonical equivalence: the bytes are the same). Shared by the stream fuzz targets.
#pragma once

#include "core/client/SSEParser.h"

inline bool sameEvents(const QList<SSEParser::Event> &a, const QList<SSEParser::Event> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype k = 0; k < a.size(); ++k) {
        if (a[k].name != b[k].name || a[k].data != b[k].data)
            return false;
    }
    return true;
}
