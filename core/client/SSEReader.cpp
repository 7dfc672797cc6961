#include "core/client/SSEReader.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype lineRoom = 256;

// A line as the parser sees it: without its line feed and the CR right before it.
qsizetype contentBytes(QByteArrayView line)
{
    qsizetype size = line.size();
    if (size > 0 && line[size - 1] == '\n')
        --size;
    if (size > 0 && line[size - 1] == '\r')
        --size;
    return size;
}

} // namespace

SSEReader::SSEReader(qsizetype maxLineBytes, qsizetype maxEventBytes, qsizetype maxTotalBytes)
    : m_maxLineBytes(maxLineBytes)
    , m_maxEventBytes(maxEventBytes)
    , m_maxTotalBytes(maxTotalBytes)
{
    m_line.reserve(lineRoom);
}

bool SSEReader::fits(qsizetype lineBytes, qsizetype eventBytes)
{
    if (lineBytes > m_maxLineBytes)
        stop(u"An event line is longer than %1 bytes."_s.arg(m_maxLineBytes));
    else if (eventBytes > m_maxEventBytes)
        stop(u"An event is longer than %1 bytes."_s.arg(m_maxEventBytes));
    return !m_failure;
}

void SSEReader::stop(QString why)
{
    m_failure = std::move(why);
    // Nothing more is read: let go of what was gathered now.
    m_line = QByteArray();
    m_parser = SSEParser();
}

QList<SSEParser::Event> SSEReader::feed(QByteArrayView bytes)
{
    if (m_failure)
        return {};
    // The bytes within the whole answer's bound are read; what they complete still counts.
    const qsizetype room = m_maxTotalBytes - m_totalBytes;
    const bool over = bytes.size() > room;
    QList<SSEParser::Event> events = readLines(over ? bytes.first(room) : bytes);
    m_totalBytes += over ? room : bytes.size();
    if (over && !m_failure)
        stop(u"The answer is longer than %1 bytes."_s.arg(m_maxTotalBytes));
    return events;
}

QList<SSEParser::Event> SSEReader::readLines(QByteArrayView bytes)
{
    QList<SSEParser::Event> events;
    qsizetype start = 0;
    while (!m_failure && start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline;
        const qsizetype lineBytes = m_line.size() + (end - start);
        // A line still arriving counts against both bounds as soon as its bytes do; a CR
        // at its end so far may be the one before its line feed, which the event does
        // not count.
        const char last = end > start ? bytes[end - 1] : (m_line.isEmpty() ? '\0' : m_line.back());
        if (!fits(lineBytes, m_eventBytes + lineBytes - (last == '\r' ? 1 : 0)))
            break;
        if (newline < 0) {
            m_line.append(bytes.sliced(start));
            break;
        }
        const QByteArrayView piece = bytes.sliced(start, newline + 1 - start);
        start = newline + 1;
        if (m_line.isEmpty()) {
            takeLine(piece, events);
        } else {
            m_line.append(piece);
            takeLine(m_line, events);
            m_line.truncate(0);
        }
    }
    return events;
}

void SSEReader::takeLine(QByteArrayView line, QList<SSEParser::Event> &events)
{
    const qsizetype content = contentBytes(line);
    // A blank line ends the event.
    m_eventBytes = content == 0 ? 0 : m_eventBytes + content;
    events += m_parser.feed(line);
}

QList<SSEParser::Event> SSEReader::finish()
{
    if (m_failure)
        return {};
    QList<SSEParser::Event> events;
    if (!m_line.isEmpty())
        events += m_parser.feed(m_line);
    m_line.truncate(0);
    events += m_parser.finish();
    m_eventBytes = 0;
    return events;
}
