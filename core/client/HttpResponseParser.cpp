/*
 * Parses an HTTP/1.x answer as a state machine driven by feed(), which can be handed the bytes in
 * pieces of any size. takeLine() gathers partial lines in m_line across calls; lineOfHead() reads
 * the status line and the fields, and headEnded() then picks the body's framing and so the next
 * state. Body bytes go straight to the caller's buffer, counted down in m_remaining. done and
 * failed are final: feed() takes nothing more in either. The caller reports the end of the
 * connection through connectionClosed(), the one way a body without a length or chunks completes.
 */
#include "core/client/HttpResponseParser.h"

using namespace Qt::StringLiterals;

namespace {

// A line without its line feed and the carriage return before it.
QByteArrayView content(QByteArrayView line)
{
    // The line feed goes first, since the carriage return is at the end only once it is gone. A
    // line ended by a bare line feed is accepted too.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The comma-separated tokens of a field's value, trimmed and in lower case.
QList<QByteArray> tokens(const QByteArray &value)
{
    // Splitting an empty value still gives one empty token, so the list is never empty;
    // headEnded() relies on that for constLast() and for its length.
    QList<QByteArray> list;
    for (const QByteArray &token : value.split(','))
        list.append(token.trimmed().toLower());
    return list;
}

} // namespace

HttpResponseParser::HttpResponseParser(bool answersHead)
    : m_answersHead(answersHead)
{
}

QByteArray HttpResponseParser::header(QByteArrayView name) const
{
    QByteArray joined;
    for (const auto &[key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!joined.isEmpty())
            joined += ", ";
        joined += value;
    }
    return joined;
}

bool HttpResponseParser::keepsConnection() const
{
    if (m_state != State::done || m_closesAfter)
        return false;
    // HTTP/1.1 keeps the connection unless told "close"; HTTP/1.0 drops it unless told
    // "keep-alive". With both present, "close" wins.
    const QList<QByteArray> connection = tokens(header("connection"));
    if (connection.contains("close"))
        return false;
    return m_version >= 1 || connection.contains("keep-alive");
}

void HttpResponseParser::fail(QString why)
{
    // This only records the failure, so callers must return by themselves. It also releases
    // m_line, into which the line views of lineOfHead() and chunkSizeLine() point: they must not
    // be read after this call.
    m_failure = std::move(why);
    m_state = State::failed;
    m_line = QByteArray();
}

bool HttpResponseParser::takeLine(QByteArrayView bytes, qsizetype &used, qsizetype &counted)
{
    const QByteArrayView rest = bytes.sliced(used);
    const qsizetype newline = rest.indexOf('\n');
    const qsizetype taken = newline < 0 ? rest.size() : newline + 1;
    // Counted before anything is stored, so the bytes that break the limit are not kept. 65536
    // bytes still pass, one more fails. False therefore means either an unfinished line or a
    // failure, and m_state tells which.
    counted += taken;
    if (counted > maxHeadBytes) {
        fail(u"The answer's head or framing is longer than %1 KiB."_s.arg(maxHeadBytes >> 10));
        return false;
    }
    m_line.append(rest.first(taken));
    used += taken;
    return newline >= 0;
}

void HttpResponseParser::lineOfHead(QByteArrayView line)
{
    if (m_state == State::statusLine) {
        if (line.isEmpty())
            return; // a stray line end before the status line
        // "HTTP/1.x 200 reason"
        const qsizetype space = line.indexOf(' ');
        const QByteArrayView version = space < 0 ? line : line.first(space);
        if (version.size() != 8 || !version.startsWith("HTTP/1.") || version[7] < '0' || version[7] > '9') {
            fail(u"The answer is not HTTP/1.x."_s);
            return;
        }
        m_version = version[7] - '0';
        const QByteArrayView rest = space < 0 ? QByteArrayView() : line.sliced(space + 1);
        const QByteArrayView code = rest.first(std::min<qsizetype>(3, rest.size()));
        // Exactly three characters must stand before a space or the end: "200" and "200 OK" pass,
        // "2000 OK" does not.
        bool ok = code.size() == 3 && (rest.size() == 3 || rest[3] == ' ');
        const int status = ok ? code.toInt(&ok) : 0;
        if (!ok || status < 100) {
            fail(u"The answer's status line is not valid."_s);
            return;
        }
        m_status = status;
        m_reason = rest.size() > 4 ? rest.sliced(4).toByteArray() : QByteArray();
        m_state = State::headers;
        return;
    }
    if (line.isEmpty()) {
        headEnded();
        return;
    }
    // The empty line was handled above, so front() has a character to look at.
    if ((line.front() == ' ' || line.front() == '\t') && !m_headers.isEmpty()) {
        // An old-style continuation of the previous field's value.
        m_headers.back().second += ' ' + line.trimmed().toByteArray();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return; // not a field: ignored, as lenient readers do
    m_headers.append({line.first(colon).trimmed().toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
}

void HttpResponseParser::headEnded()
{
    if (m_status < 200) {
        if (m_status == 101) {
            fail(u"The server switched protocols unasked."_s);
            return;
        }
        // An interim answer (100 Continue, 103 Early Hints): the real one follows.
        m_status = 0;
        // Fields of the interim head must not mix with those of the final one. m_headBytes is left
        // as it is, so that a run of interim heads still meets the limit.
        m_reason.clear();
        m_headers.clear();
        m_state = State::statusLine;
        return;
    }
    // This comes before the framing fields because such an answer may declare a length, say 500
    // for a HEAD request, and waiting for those bytes would never end.
    if (m_answersHead || m_status == 204 || m_status == 304) {
        m_state = State::done;
        return;
    }
    const QByteArray transferEncoding = header("transfer-encoding");
    if (!transferEncoding.isEmpty()) {
        // Both framings at once may be an attempt to split answers: read by the chunks,
        // then let the connection go.
        m_closesAfter = !header("content-length").isEmpty();
        // Only the last coding frames the body: "gzip, chunked" is read by chunks, and the bytes
        // handed on are still gzip.
        if (tokens(transferEncoding).constLast() == "chunked") {
            m_state = State::chunkSize;
        } else {
            m_closesAfter = true;
            m_state = State::closeBody;
        }
        return;
    }
    const QByteArray contentLength = header("content-length");
    if (contentLength.isEmpty()) {
        m_closesAfter = true;
        m_state = State::closeBody;
        return;
    }
    // Several fields or values must agree.
    std::optional<qint64> length;
    for (const QByteArray &value : tokens(contentLength)) {
        // Eighteen digits always fit a qint64, and the digit check refuses signs. "5, 5" gives 5,
        // while "5, 6" and "5," fail.
        bool ok = !value.isEmpty() && value.size() <= 18
            && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        const qint64 parsed = ok ? value.toLongLong(&ok) : -1;
        if (!ok || (length && *length != parsed)) {
            fail(u"The answer's Content-Length is not valid."_s);
            return;
        }
        length = parsed;
    }
    m_remaining = *length;
    // An empty body must be done here: feed() changes state only while it has bytes, and none may
    // follow.
    m_state = m_remaining == 0 ? State::done : State::lengthBody;
}

void HttpResponseParser::chunkSizeLine(QByteArrayView line)
{
    const qsizetype semicolon = line.indexOf(';');
    const QByteArrayView digits = (semicolon < 0 ? line : line.first(semicolon)).trimmed();
    // Fifteen hex digits are 60 bits, so the size can't overflow. "1a;x=1" gives 26, as whatever
    // follows the semicolon is dropped.
    bool ok = !digits.isEmpty() && digits.size() <= 15;
    const qint64 size = ok ? digits.toLongLong(&ok, 16) : -1;
    if (!ok || size < 0) {
        fail(u"The answer's chunk size is not valid."_s);
        return;
    }
    m_remaining = size;
    m_state = size == 0 ? State::trailers : State::chunkData;
}

qsizetype HttpResponseParser::feed(QByteArrayView bytes, QByteArray &body)
{
    qsizetype used = 0;
    while (used < bytes.size()) {
        switch (m_state) {
        case State::statusLine:
        case State::headers: {
            const bool whole = takeLine(bytes, used, m_headBytes);
            if (m_state == State::failed)
                return used;
            // Not HTTP at all: said as soon as the first bytes show it, not at a line end
            // that may never come.
            const QByteArrayView start = QByteArrayView(m_line).first(std::min<qsizetype>(5, m_line.size()));
            // The comparison runs backwards so that a partial start passes: "HT" is a prefix of
            // "HTTP/" and waits for more, "<htm" fails at once.
            if (m_state == State::statusLine && !start.startsWith('\r') && !start.startsWith('\n')
                && !QByteArrayView("HTTP/").startsWith(start)) {
                fail(u"The answer is not HTTP/1.x."_s);
                return used;
            }
            if (!whole)
                return used;
            lineOfHead(content(m_line));
            m_line.clear();
            // After an interim head the state is statusLine again, so the loop goes on to the next
            // head instead of returning.
            if (headComplete() || m_state == State::failed)
                return used;
            break;
        }
        case State::lengthBody:
        case State::chunkData: {
            // m_remaining is above zero here, as zero sizes lead to other states, so each pass
            // moves forward. With 5 left and 3 bytes at hand it takes 3 and keeps 2 for the next
            // call.
            const qsizetype take = qsizetype(std::min<qint64>(m_remaining, bytes.size() - used));
            body.append(bytes.sliced(used, take));
            used += take;
            m_remaining -= take;
            if (m_remaining == 0)
                m_state = m_state == State::lengthBody ? State::done : State::chunkEnd;
            break;
        }
        case State::chunkSize:
        case State::chunkEnd: {
            const bool whole = takeLine(bytes, used, m_framingBytes);
            if (!whole)
                return used;
            // Restarting the count for each line bounds a line's length, not the number of chunks.
            // m_trailerBytes is not restarted, so all trailers share one limit.
            m_framingBytes = 0;
            const QByteArrayView line = content(m_line);
            if (m_state == State::chunkSize)
                chunkSizeLine(line);
            else if (!line.isEmpty())
                fail(u"A chunk of the answer is longer than its size."_s);
            else
                m_state = State::chunkSize;
            m_line.clear();
            break;
        }
        case State::trailers: {
            const bool whole = takeLine(bytes, used, m_trailerBytes);
            if (!whole)
                return used;
            // Trailer fields are read past and dropped; only the blank line after them matters.
            if (content(m_line).isEmpty())
                m_state = State::done;
            m_line.clear();
            break;
        }
        case State::closeBody:
            body.append(bytes.sliced(used));
            used = bytes.size();
            break;
        case State::done:
        case State::failed:
            return used;
        }
    }
    return used;
}

bool HttpResponseParser::connectionClosed()
{
    switch (m_state) {
    case State::closeBody:
        m_state = State::done;
        return true;
    case State::done:
        return true;
    case State::failed:
        return false;
    case State::statusLine:
        // Bytes of an interim head count as well, so a close after "100 Continue" is reported as
        // an unfinished head.
        if (m_headBytes == 0) {
            fail(u"The connection closed without an answer."_s);
            return false;
        }
        [[fallthrough]];
    case State::headers:
        fail(u"The connection closed before the answer's head ended."_s);
        return false;
    // Left here are a body short of its length and chunks whose closing blank line has not come,
    // even if all their data has.
    default:
        fail(u"The connection closed before the whole answer arrived."_s);
        return false;
    }
}
