#pragma once

#include "core/FexloCoreExport.h"
#include "core/client/SSEParser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <limits>
#include <optional>

// Reads an event-stream answer as its bytes arrive, within three bounds: one line,
// everything one event gathers (its lines since the last blank one, line ends not
// counted), and the whole answer (every byte of it). Passing any ends the reading at
// once: failure() then says which, and later bytes are ignored. Whole lines go to the
// parser, so a line is copied once.
class FEXLOCORE_EXPORT SSEReader
{
public:
    SSEReader(qsizetype maxLineBytes, qsizetype maxEventBytes,
              qsizetype maxTotalBytes = std::numeric_limits<qsizetype>::max());

    // The events these bytes completed, in order; after a failure, those completed
    // before it.
    QList<SSEParser::Event> feed(QByteArrayView bytes);
    // The bytes ended normally: the unfinished line and the pending event count.
    QList<SSEParser::Event> finish();

    // Why the reading stopped early, in words for the decoding error; nothing while it goes on.
    std::optional<QString> failure() const { return m_failure; }

private:
    // Reads bytes that fit within the whole answer's bound.
    QList<SSEParser::Event> readLines(QByteArrayView bytes);
    // Hands one whole line (with its line feed) to the parser.
    void takeLine(QByteArrayView line, QList<SSEParser::Event> &events);
    // Whether a line of that size, in an event of that size, is within the bounds; when
    // not, records the failure and lets go of what was gathered.
    bool fits(qsizetype lineBytes, qsizetype eventBytes);
    // Records why the reading stops and lets go of what was gathered.
    void stop(QString why);

    qsizetype m_maxLineBytes;
    qsizetype m_maxEventBytes;
    qsizetype m_maxTotalBytes;
    qsizetype m_totalBytes = 0;
    SSEParser m_parser;
    // The unfinished line.
    QByteArray m_line;
    // What the pending event has gathered so far, in whole lines.
    qsizetype m_eventBytes = 0;
    std::optional<QString> m_failure;
};
