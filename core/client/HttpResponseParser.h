#pragma once

#include "core/FexloCoreExport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Reads one HTTP/1.1 answer from the bytes of its connection as they arrive: the status
// line and the header fields (interim 1xx heads are skipped), then the body by its
// framing: a length, chunks, or everything up to the connection's end. The head, 1xx
// heads included, and each line of the chunks' framing may hold maxHeadBytes: real
// services send a few hundred bytes, and without a bound a head that never ends would be
// gathered for as long as the server sends it. Passing it fails the reading.
class FEXLOCORE_EXPORT HttpResponseParser
{
public:
    static constexpr qsizetype maxHeadBytes = qsizetype(64) << 10;

    using Header = std::pair<QByteArray, QByteArray>;

    // `answersHead`: the request was HEAD, so the answer has no body whatever its head says.
    explicit HttpResponseParser(bool answersHead = false);

    // Reads from `bytes` and appends the body's bytes to `body`; returns how many of
    // `bytes` it took. It stops right after the head (so that the caller can act on it
    // before any of the body), at the answer's end and at a failure.
    qsizetype feed(QByteArrayView bytes, QByteArray &body);
    // The connection ended: ends a body that runs to the close; anything else unfinished
    // fails. Returns whether the answer is complete.
    bool connectionClosed();

    bool headComplete() const { return m_state > State::headers; }
    bool complete() const { return m_state == State::done; }
    // Why the answer can't be read, in words; nothing while it reads well.
    std::optional<QString> failure() const { return m_failure; }
    // Whether any byte of an answer has arrived.
    bool started() const { return m_headBytes > 0; }

    int status() const { return m_status; }
    QByteArray reason() const { return m_reason; }
    // Every header field in order, names as sent.
    const QList<Header> &headers() const { return m_headers; }
    // The values of the fields of that name (any case), joined by ", "; empty when absent.
    QByteArray header(QByteArrayView name) const;
    // Whether the connection may carry another request after this answer (known once
    // the answer is complete).
    bool keepsConnection() const;

private:
    enum class State { statusLine, headers, lengthBody, chunkSize, chunkData, chunkEnd, trailers, closeBody, done, failed };

    // Gathers bytes of a line into m_line from bytes[used...]; true once it has its line
    // feed. Adds them to `counted`, which may not pass maxHeadBytes.
    bool takeLine(QByteArrayView bytes, qsizetype &used, qsizetype &counted);
    void lineOfHead(QByteArrayView line);
    void headEnded();
    void chunkSizeLine(QByteArrayView line);
    void fail(QString why);

    bool m_answersHead;
    State m_state = State::statusLine;
    QByteArray m_line;
    qsizetype m_headBytes = 0;
    int m_version = 1; // minor version of HTTP/1.x
    int m_status = 0;
    QByteArray m_reason;
    QList<Header> m_headers;
    qint64 m_remaining = 0; // of the body or of the chunk
    qsizetype m_framingBytes = 0; // of the chunk's size line or line end
    qsizetype m_trailerBytes = 0;
    bool m_closesAfter = false; // the connection can't carry another answer
    std::optional<QString> m_failure;
};
