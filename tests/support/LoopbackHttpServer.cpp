#include "tests/support/LoopbackHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// Applies only while the blank line that ends the head has not been found; a body may be larger.
constexpr qsizetype maxHeadSize = 1 << 20;

QByteArray reasonPhrase(int code)
{
    switch (code) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Keeps the status line in its three parts for other codes: 418 gives "HTTP/1.1 418 Status".
    default: return "Status";
    }
}

} // namespace

// One accepted socket and the progress of its answer. Entries stay in m_connections until the
// server is destroyed, even after the client has left, so the plain pointers held by signal
// handlers and pause timers remain valid.
struct LoopbackHttpServer::Connection
{
    // Turns null once the socket has been deleted, which can happen long before this entry goes.
    QPointer<QTcpSocket> socket;
    int id = 0;
    // Received bytes that no request has used yet; may already hold the start of the next one.
    QByteArray buffer;
    // True while this connection is counted in m_inFlight; the two must change together.
    bool answering = false;
    // True while this connection is counted in m_heldCount.
    bool held = false;
    // Set before we close, so that onDisconnected does not count the close as the client's.
    bool closedByUs = false;
    bool gone = false;
    Answer answer;
    // Index of the next step to run, moved on before a step is carried out.
    qsizetype step = 0;
};

// ---- Request ----

bool LoopbackHttpServer::Request::hasHeader(const QByteArray &name) const
{
    // Stored names are already in lower case, so only the wanted name has to be folded.
    const QByteArray lower = name.toLower();
    for (const auto &[key, value] : headers) {
        if (key == lower)
            return true;
    }
    return false;
}

QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    const QByteArray lower = name.toLower();
    for (const auto &[key, value] : headers) {
        if (key == lower)
            return value;
    }
    return {};
}

// ---- Answer ----

LoopbackHttpServer::Answer LoopbackHttpServer::Answer::status(int code, const QByteArray &body,
                                                              const QByteArray &contentType)
{
    Answer answer;
    answer.m_status = code;
    answer.m_body = body;
    if (!contentType.isEmpty())
        answer.m_headers.append(std::make_pair(QByteArray("Content-Type"), contentType));
    return answer;
}

LoopbackHttpServer::Answer LoopbackHttpServer::Answer::events(int code)
{
    Answer answer;
    answer.m_status = code;
    answer.m_chunked = true;
    answer.m_headers.append(std::make_pair(QByteArray("Content-Type"), QByteArray("text/event-stream")));
    answer.m_headers.append(std::make_pair(QByteArray("Cache-Control"), QByteArray("no-cache")));
    return answer;
}

LoopbackHttpServer::Answer LoopbackHttpServer::Answer::raw(const QByteArray &bytes)
{
    Answer answer;
    // The status stays 0, so head() adds nothing and these bytes are all that goes out.
    answer.write(bytes);
    return answer;
}

LoopbackHttpServer::Answer LoopbackHttpServer::Answer::dropped()
{
    Answer answer;
    answer.drop();
    return answer;
}

LoopbackHttpServer::Answer LoopbackHttpServer::Answer::stalled()
{
    Answer answer;
    answer.stall();
    return answer;
}

LoopbackHttpServer::Answer LoopbackHttpServer::Answer::trickling(int seconds)
{
    // The announced length matches the steps below: 300 seconds announce 600 bytes and queue 300
    // pauses, each followed by two spaces.
    Answer answer = raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                        + QByteArray::number(2 * seconds) + "\r\n\r\n");
    for (int second = 0; second < seconds; ++second)
        answer.pause(std::chrono::seconds(1)).write("  ");
    return answer;
}

LoopbackHttpServer::Answer &LoopbackHttpServer::Answer::header(const QByteArray &name, const QByteArray &value)
{
    m_headers.append({name, value});
    return *this;
}

LoopbackHttpServer::Answer &LoopbackHttpServer::Answer::write(const QByteArray &bytes)
{
    m_steps.append({Kind::Write, bytes});
    return *this;
}

LoopbackHttpServer::Answer &LoopbackHttpServer::Answer::pause(std::chrono::milliseconds duration)
{
    m_steps.append({Kind::Pause, {}, duration});
    return *this;
}

LoopbackHttpServer::Answer &LoopbackHttpServer::Answer::hold()
{
    m_steps.append({Kind::Hold, {}});
    return *this;
}

LoopbackHttpServer::Answer &LoopbackHttpServer::Answer::drop()
{
    m_steps.append({Kind::Drop, {}});
    return *this;
}

LoopbackHttpServer::Answer &LoopbackHttpServer::Answer::stall()
{
    m_steps.append({Kind::Stall, {}});
    return *this;
}

LoopbackHttpServer::Answer &LoopbackHttpServer::Answer::keepAlive()
{
    m_keepAlive = true;
    return *this;
}

// A 3-byte text is repeated 21845 times, to 65535 bytes. A text longer than 64 KiB gives zero
// copies in the division, and the outer minimum of one still sends it whole.
LoopbackHttpServer::Answer &LoopbackHttpServer::Answer::flood(const QByteArray &bytes)
{
    // Repeated to a write of about 64 KiB, so that the flood costs the server little.
    const qsizetype copies = std::max<qsizetype>(1, (qsizetype(64) << 10) / std::max<qsizetype>(1, bytes.size()));
    m_steps.append({Kind::Flood, bytes.repeated(copies)});
    return *this;
}

QByteArray LoopbackHttpServer::Answer::head() const
{
    if (m_status == 0)
        return {};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reasonPhrase(m_status) + "\r\n";
    for (const auto &[name, value] : m_headers)
        head += name + ": " + value + "\r\n";
    // The client finds the end of the body either by chunks or by length, so exactly one of the
    // two headers is sent.
    if (m_chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
    // HTTP/1.1 connections persist by default, so only the closing case needs a header.
    if (!m_keepAlive)
        head += "Connection: close\r\n";
    head += "\r\n";
    if (!m_chunked)
        head += m_body;
    return head;
}

// ---- server ----

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    // Port 0 lets the system pick a free port, which port() reads back. Without a listening socket
    // no test could go on, so a failure ends the process.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("loopback server: cannot listen: %s", qPrintable(m_server.errorString()));
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    m_server.close();
    for (auto &connection : m_connections) {
        if (connection->socket) {
            // abort() can emit disconnected, which would run onDisconnected and emit clientClosed
            // from a server that is being destroyed.
            connection->socket->disconnect(this);
            connection->socket->abort();
            delete connection->socket;
        }
    }
}

QUrl LoopbackHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port()));
}

quint16 LoopbackHttpServer::port() const
{
    return m_server.serverPort();
}

void LoopbackHttpServer::enqueue(Answer answer)
{
    m_answers.push_back(std::move(answer));
}

int LoopbackHttpServer::openConnections() const
{
    int open = 0;
    for (const auto &connection : m_connections)
        open += connection->gone ? 0 : 1;
    return open;
}

// Clears the flag before going on, because the script may reach another hold() at once and set it
// again. A script with two holds therefore needs two calls.
void LoopbackHttpServer::release()
{
    for (auto &connection : m_connections) {
        if (connection->held) {
            connection->held = false;
            --m_heldCount;
            runSteps(connection.get());
        }
    }
}

void LoopbackHttpServer::onNewConnection()
{
    // Takes all pending connections, since one signal may stand for several.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->id = m_nextConnection++;
        // Taken before the move below empties the unique_ptr; the object itself does not move when
        // the vector grows.
        Connection *raw = connection.get();
        m_connections.push_back(std::move(connection));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] { onDisconnected(raw); });
        // A flooding answer writes more whenever the client has taken some.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, raw] {
            // Only a flood may go on from here. A script waiting in a pause or a hold has a step
            // index that already points past that step, and must not be woken by its own earlier
            // write.
            const auto &steps = raw->answer.m_steps;
            if (raw->answering && raw->step < steps.size() && steps[raw->step].kind == Answer::Kind::Flood)
                runSteps(raw);
        });
        // Bytes that came in before readyRead was connected would bring no signal of their own.
        if (socket->bytesAvailable() > 0)
            onReadyRead(raw);
    }
}

void LoopbackHttpServer::onReadyRead(Connection *connection)
{
    if (!connection->socket)
        return;
    // Read even while an answer is running; the bytes then wait in the buffer until that answer
    // ends.
    connection->buffer += connection->socket->readAll();
    tryStartRequest(connection);
}

// Reached from the socket's signal and directly from the drop step; the gone flag lets only the
// first call count.
void LoopbackHttpServer::onDisconnected(Connection *connection)
{
    if (connection->gone)
        return;
    connection->gone = true;
    if (connection->held) {
        connection->held = false;
        --m_heldCount;
    }
    // Still answering means that the script had not reached its end when the connection closed.
    if (connection->answering) {
        connection->answering = false;
        --m_inFlight;
        if (!connection->closedByUs)
            ++m_closedMidAnswer;
    }
    if (!connection->closedByUs) {
        ++m_closedByClient;
        emit clientClosed();
    }
    if (connection->socket)
        connection->socket->deleteLater();
}

// Runs when bytes arrive and when a keep-alive answer ends, and starts at most one request. Until
// head and body are complete it takes nothing from the buffer, so an incomplete request is simply
// parsed afresh next time.
void LoopbackHttpServer::tryStartRequest(Connection *connection)
{
    if (connection->answering || connection->gone || !connection->socket)
        return;
    const qsizetype headEnd = connection->buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (connection->buffer.size() > maxHeadSize)
            connection->socket->abort();
        return;
    }
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = connection->buffer.left(headEnd).split('\n');
    Request request;
    request.connection = connection->id;
    // value() gives an empty array for a missing part, so a short request line is still recorded.
    // "GET /a?x=1 HTTP/1.1" gives target "/a?x=1", path "/a" and the query x=1.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    const qsizetype question = request.target.indexOf('?');
    request.path = question < 0 ? request.target : request.target.left(question);
    if (question >= 0)
        request.query.setQuery(QString::fromUtf8(request.target.mid(question + 1)));
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name == "content-length")
            contentLength = value.toLongLong();
    }
    if (connection->buffer.size() < headEnd + 4 + contentLength)
        return; // the body is still coming
    request.body = connection->buffer.mid(headEnd + 4, contentLength);
    // With headEnd 50 and a 10-byte body, 64 bytes go; what follows belongs to the next request.
    connection->buffer.remove(0, headEnd + 4 + contentLength);

    Answer answer;
    // While a handler is set, the queued answers are left untouched.
    if (m_handler) {
        answer = m_handler(request);
    } else if (!m_answers.empty()) {
        answer = std::move(m_answers.front());
        m_answers.pop_front();
    } else {
        answer = Answer::status(404, "no scripted answer", "text/plain");
    }
    m_requests.append(request);
    // The request, the answer and the counters are all in place before requestReceived is emitted,
    // so a slot sees a consistent state. The signal comes before any byte of the answer is
    // written.
    connection->answering = true;
    connection->answer = std::move(answer);
    connection->step = 0;
    m_maxInFlight = std::max(m_maxInFlight, ++m_inFlight);
    emit requestReceived();

    const QByteArray head = connection->answer.head();
    if (!head.isEmpty()) {
        connection->socket->write(head);
        connection->socket->flush();
        m_lastWrite = std::chrono::steady_clock::now();
    }
    runSteps(connection);
}

// Sends one scripted write, framed as a chunk with its size in hexadecimal if the answer is
// chunked: "data: a\n\n" has 9 bytes and goes out as "9", a line end, the bytes and a line end.
void LoopbackHttpServer::writeBytes(Connection *connection, const QByteArray &bytes)
{
    if (connection->answer.m_chunked) {
        if (bytes.isEmpty())
            return; // an empty chunk would end the answer
        connection->socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
    } else {
        connection->socket->write(bytes);
    }
    // Pushes the bytes out now rather than on return to the event loop, so that scripted pauses
    // fall between writes.
    connection->socket->flush();
    m_lastWrite = std::chrono::steady_clock::now();
}

// Runs steps until one has to wait or the script ends. Whoever continues a waiting script just
// calls this again.
void LoopbackHttpServer::runSteps(Connection *connection)
{
    // A pause timer can fire after the client has left; this check then makes the call do nothing.
    while (connection->answering && !connection->gone && connection->socket) {
        const auto &steps = connection->answer.m_steps;
        if (connection->step >= steps.size()) {
            finishAnswer(connection);
            return;
        }
        const Answer::Step step = steps[connection->step++];
        switch (step.kind) {
        case Answer::Kind::Write:
            writeBytes(connection, step.bytes);
            break;
        case Answer::Kind::Pause:
            QTimer::singleShot(step.duration, this, [this, connection] { runSteps(connection); });
            return;
        case Answer::Kind::Hold:
            // Flag and count are set before the signal, so a slot may call release() straight
            // away. The rest of the script then runs inside the emit, and nothing may follow it
            // here.
            connection->held = true;
            ++m_heldCount;
            emit answerHeld();
            return;
        case Answer::Kind::Drop: {
            // Let what was written reach the client first, then cut the connection.
            QTcpSocket *socket = connection->socket;
            // Settles the in-flight count here and marks the close as ours, so onDisconnected adds
            // to neither of the client's counters.
            connection->closedByUs = true;
            connection->answering = false;
            --m_inFlight;
            // Gives up when a wait of one second brings no progress.
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(1000)) {
            }
            socket->abort();
            // Covers a socket that was no longer connected, for which abort() emits nothing.
            onDisconnected(connection);
            return;
        }
        case Answer::Kind::Stall:
            // The connection stays marked as answering, so no later request starts on it and a
            // close by the client counts as mid-answer.
            return;
        case Answer::Kind::Flood:
            // Stays on this step: each write the client takes brings the next.
            --connection->step;
            // Tops the unsent bytes up to about 1 MiB, which bounds memory when the client reads
            // slowly.
            while (connection->socket->bytesToWrite() < (qsizetype(1) << 20))
                writeBytes(connection, step.bytes);
            return;
        }
    }
}

void LoopbackHttpServer::finishAnswer(Connection *connection)
{
    if (connection->answer.m_chunked)
        connection->socket->write("0\r\n\r\n");
    connection->socket->flush();
    m_lastWrite = std::chrono::steady_clock::now();
    // Must be cleared before tryStartRequest, which returns at once while an answer is running.
    connection->answering = false;
    --m_inFlight;
    if (connection->answer.m_keepAlive) {
        tryStartRequest(connection);
        return;
    }
    connection->closedByUs = true;
    // Unlike abort(), this lets the bytes still waiting go out before the connection closes.
    connection->socket->disconnectFromHost();
}
