#include "core/client/SSEParser.h"

#include "core/text/Unicode.h"

#include <cstring>
#include <utility>

namespace {

bool isAscii(const QString &text, qsizetype offset)
{
    return offset < 0 || offset >= text.size() || text.at(offset).unicode() < 0x80;
}

// Whether the code unit at `offset` is a whole user-perceived character on its own, so
// that a colon or space joined to a combining mark (or after a prepended mark) does not
// count. Lines of ASCII around the offset need no boundary lookup.
bool isStandalone(const QString &text, qsizetype offset)
{
    if (isAscii(text, offset - 1) && isAscii(text, offset + 1))
        return true;
    return Unicode::isGraphemeBoundary(text, offset) && Unicode::isGraphemeBoundary(text, offset + 1);
}

// The first colon that is a character of its own, or -1.
qsizetype fieldColon(const QString &line)
{
    for (qsizetype at = line.indexOf(u':'); at >= 0; at = line.indexOf(u':', at + 1)) {
        if (isStandalone(line, at))
            return at;
    }
    return -1;
}

} // namespace

bool operator==(const SSEParser::Event &a, const SSEParser::Event &b)
{
    return Unicode::equal(a.name, b.name) && Unicode::equal(a.data, b.data);
}

QList<SSEParser::Event> SSEParser::feed(QByteArrayView bytes)
{
    QList<Event> events;
    const char *at = bytes.data();
    const char *end = at + bytes.size();
    while (at < end) {
        const char *newline = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
        if (!newline) {
            m_buffer.append(at, size_t(end - at));
            break;
        }
        if (m_buffer.empty()) {
            // The whole line is in this piece: no copy.
            processLine(QByteArrayView(at, newline - at), events);
        } else {
            m_buffer.append(at, size_t(newline - at));
            processLine(QByteArrayView(m_buffer.data(), qsizetype(m_buffer.size())), events);
            m_buffer.clear(); // keeps the capacity
        }
        at = newline + 1;
    }
    return events;
}

QList<SSEParser::Event> SSEParser::finish()
{
    QList<Event> events;
    std::string last;
    last.swap(m_buffer);
    if (!last.empty())
        processLine(QByteArrayView(last.data(), qsizetype(last.size())), events);
    dispatch(events);
    m_atStreamStart = true;
    return events;
}

void SSEParser::processLine(QByteArrayView line, QList<Event> &events)
{
    if (std::exchange(m_atStreamStart, false) && line.startsWith("\xEF\xBB\xBF"))
        line = line.sliced(3);
    if (!line.isEmpty() && line.back() == '\r')
        line.chop(1);
    if (line.isEmpty()) {
        dispatch(events);
        return;
    }
    if (storeCommonField(line, QByteArrayView("data:"), true) || storeCommonField(line, QByteArrayView("event:"), false))
        return;

    // Invalid sequences become U+FFFD; the line is never refused.
    QString text = Unicode::fromUtf8(line);
    if (text.startsWith(u':') && isStandalone(text, 0))
        return; // a comment

    const qsizetype colon = fieldColon(text);
    const QString name = colon < 0 ? text : text.left(colon);
    if (name != u"event" && name != u"data")
        return; // every other field, "id" and "retry" included, is ignored

    QString value;
    if (colon >= 0) {
        qsizetype skip = colon + 1;
        // Exactly one leading space belongs to the syntax.
        if (skip < text.size() && text.at(skip) == u' ' && isStandalone(text, skip))
            ++skip;
        value = std::move(text);
        value.remove(0, skip);
    }
    storeField(name == u"data", std::move(value));
}

bool SSEParser::storeCommonField(QByteArrayView line, QByteArrayView prefix, bool isData)
{
    // The common lines "data: ..." and "event: ..." decode only their value. Whenever a
    // character outside ASCII touches the colon or the space, the general path decides.
    if (!line.startsWith(prefix))
        return false;
    qsizetype skip = prefix.size();
    const auto isAsciiAt = [&line](qsizetype at) { return at >= line.size() || uchar(line[at]) < 0x80; };
    if (!isAsciiAt(skip))
        return false;
    if (skip < line.size() && line[skip] == ' ') {
        if (!isAsciiAt(skip + 1))
            return false;
        ++skip;
    }
    storeField(isData, Unicode::fromUtf8(line.sliced(skip)));
    return true;
}

void SSEParser::storeField(bool isData, QString value)
{
    if (isData)
        m_dataLines.append(std::move(value));
    else
        m_eventName = std::move(value);
}

void SSEParser::dispatch(QList<Event> &events)
{
    if (!m_dataLines.isEmpty()) {
        QString data = m_dataLines.size() == 1 ? std::move(m_dataLines.first()) : m_dataLines.join(u'\n');
        events.append(Event{m_eventName.isEmpty() ? QStringLiteral("message") : m_eventName, std::move(data)});
    }
    m_eventName.clear();
    m_dataLines.clear();
}
