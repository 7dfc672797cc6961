/*
 * Runs one HTTP/1.1 exchange on a socket. send() writes the request, readAnswer() moves the
 * socket's bytes through parse() into m_unread, and readData() serves the reader from there. A
 * followed redirect, or a kept connection that proves dead, goes back to send() within the same
 * reply. The exchange ends once, in complete() or fail(): both set m_over, which makes later
 * events return early. A slot may delete the reply during a signal, so code that goes on after
 * such an emit first checks a QPointer to it.
 */
#include "core/client/HttpReply.h"

#include "core/client/HttpConnectionPool.h"
#include "core/client/HttpRequest.h"

#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTcpSocket>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// What the connection's socket holds before reading stops for the turn: the most one turn
// of the event loop reads (well under a millisecond's work), and the most that waits in
// it when the reader is behind.
constexpr qint64 socketBufferBytes = 256 << 10;

bool isHttps(const QUrl &url)
{
    return url.scheme().compare("https"_L1, Qt::CaseInsensitive) == 0;
}

// Other statuses, 304 for instance, go to the caller as the answer even when they carry a
// Location.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QNetworkReply::NetworkError replyError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    // Errors without a counterpart here still keep their detail, as socketFailed() passes on the
    // socket's own error text.
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// A header written as it is: a line break or a NUL in a name or value (a user id or token
// that came from outside, say) would end the header early and start one of its own.
bool headersFitOnTheirLines(const QNetworkRequest &request)
{
    const auto fits = [](const QByteArray &bytes) {
        return !bytes.contains('\r') && !bytes.contains('\n') && !bytes.contains('\0');
    };
    for (const QByteArray &name : request.rawHeaderList()) {
        if (!fits(name) || !fits(request.rawHeader(name)))
            return false;
    }
    return true;
}

} // namespace

// The parser is built from m_exchange, not from the parameter, which has been moved from by then;
// this relies on m_exchange being declared before m_parser. The HEAD flag matters because such an
// answer has no body, whatever its headers say.
HttpReply::HttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, Exchange exchange,
                     HttpConnectionPool *pool, QObject *parent)
    : QNetworkReply(parent)
    , m_pool(pool)
    , m_exchange(std::move(exchange))
    , m_sslConfiguration(request.sslConfiguration())
    , m_redirectsLeft(request.maximumRedirectsAllowed())
    , m_parser(m_exchange.method == "HEAD")
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    // Unbuffered, so that QIODevice does not read ahead into a buffer of its own: m_unreadBytes
    // then shows what the reader has really taken, which the limit in readAnswer() depends on.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_transferTimer.setSingleShot(true);
    connect(&m_transferTimer, &QTimer::timeout, this, [this] {
        fail(QNetworkReply::TimeoutError,
             u"Nothing was sent or received for %1 s."_s.arg(double(m_exchange.transferTimeout) / 1000.0));
    });
    // Like Qt's own replies, this one tells of nothing before the caller's next turn of
    // the event loop, so that every signal finds its connections made.
    QMetaObject::invokeMethod(this, [this] { send(true); }, Qt::QueuedConnection);
}

HttpReply::~HttpReply()
{
    // Disconnected before the abort, so that its signals do not reach a reply that is being
    // destroyed. The socket is a child and is deleted with it.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

// ---- sending ----

void HttpReply::send(bool mayReuse)
{
    // The caller may have aborted between the constructor and this queued call, or in a slot of
    // redirected().
    if (m_over)
        return;
    if (url().host().isEmpty()) {
        fail(QNetworkReply::HostNotFoundError, u"The address %1 has no host."_s.arg(url().toDisplayString()));
        return;
    }
    if (!headersFitOnTheirLines(request())) {
        fail(QNetworkReply::ProtocolInvalidOperationError, u"A request header holds a line break."_s);
        return;
    }
    // A redirect or a retry comes through here again, so whatever belonged to the earlier
    // connection starts afresh.
    m_parser = HttpResponseParser(m_exchange.method == "HEAD");
    m_socketEnded = false;
    m_written = 0;
    QAbstractSocket *kept = mayReuse && m_pool ? m_pool->take(url()) : nullptr;
    m_reused = kept != nullptr;
    if (kept) {
        kept->setParent(this);
        m_socket = kept;
    } else {
        m_socket = connectTo(url());
    }
    connect(m_socket, &QAbstractSocket::readyRead, this, &HttpReply::readAnswer);
    connect(m_socket, &QAbstractSocket::bytesWritten, this, &HttpReply::socketWrote);
    connect(m_socket, &QAbstractSocket::disconnected, this, &HttpReply::connectionEnded);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &HttpReply::socketFailed);
    // A socket that is still connecting keeps what is written until it can send it.
    const QByteArray bytes = requestBytes();
    // The whole length, head and body; socketWrote() subtracts the body from it to find where the
    // head ends.
    m_requestBytes = bytes.size();
    m_socket->write(bytes);
    // Started before the connection is up, so the time spent connecting counts too.
    if (m_exchange.transferTimeout > 0)
        m_transferTimer.start(m_exchange.transferTimeout);
}

QAbstractSocket *HttpReply::connectTo(const QUrl &address)
{
    const bool https = isHttps(address);
    // The scheme's default stands in for a missing port: 443 for https, 80 otherwise.
    const quint16 port = quint16(address.port(https ? 443 : 80));
    QAbstractSocket *socket = nullptr;
    if (https) {
        auto *tls = new QSslSocket(this);
        QSslConfiguration configuration = m_sslConfiguration;
        // The parser reads HTTP/1.1 text, so nothing else is offered in the handshake; a server
        // that picked HTTP/2 would answer in binary frames.
        configuration.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
        tls->setSslConfiguration(configuration);
        if (!m_ignoredSslErrors.isEmpty())
            tls->ignoreSslErrors(m_ignoredSslErrors);
        connect(tls, &QSslSocket::sslErrors, this, [this, tls](const QList<QSslError> &errors) {
            // A slot may delete the reply, abort it or call ignoreSslErrors(). The flag is read
            // only after the emit, while the handshake still waits for this handler to return.
            QPointer<HttpReply> alive(this);
            emit sslErrors(errors);
            if (alive && !m_over && m_socket == tls && m_ignoreAllSslErrors)
                tls->ignoreSslErrors();
        });
        connect(tls, &QSslSocket::encrypted, this, &QNetworkReply::encrypted);
        socket = tls;
    } else {
        socket = new QTcpSocket(this);
    }
    // Straight to the service: no proxy, even one set for the whole application.
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(socketBufferBytes);
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        tls->connectToHostEncrypted(address.host(), port);
    else
        socket->connectToHost(address.host(), port);
    return socket;
}

QByteArray HttpReply::requestBytes() const
{
    const QUrl address = url();
    QByteArray target = address.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    // An address without a path gives an empty target or a bare query: "?q=1" becomes "/?q=1".
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray host = address.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 address needs brackets, or its colons would run into the port's: "::1" on port 8080
    // becomes "[::1]:8080".
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = address.port();
    // The port is named only when it differs from the scheme's default: https on 443 sends the
    // bare host, on 8443 the host and ":8443".
    if (port != -1 && port != (isHttps(address) ? 443 : 80))
        host += ':' + QByteArray::number(port);

    QByteArray bytes = m_exchange.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    const QNetworkRequest sent = request();
    bool userAgent = false;
    bool acceptEncoding = false;
    for (const QByteArray &name : sent.rawHeaderList()) {
        const QByteArray lower = name.toLower();
        // The framing and the connection are the transport's.
        if (lower == "host" || lower == "content-length" || lower == "transfer-encoding" || lower == "connection")
            continue;
        userAgent = userAgent || lower == "user-agent";
        acceptEncoding = acceptEncoding || lower == "accept-encoding";
        bytes += name + ": " + sent.rawHeader(name) + "\r\n";
    }
    if (!userAgent)
        bytes += "User-Agent: Mozilla/5.0\r\n"; // what Qt's transport sends
    // Bodies are read as they are sent: none compressed.
    if (!acceptEncoding)
        bytes += "Accept-Encoding: identity\r\n";
    const QByteArray &method = m_exchange.method;
    // A POST, PUT or PATCH without a body still says "Content-Length: 0", so the server does not
    // have to guess whether one follows; a GET without a body sends no length.
    if (!m_exchange.body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH")
        bytes += "Content-Length: " + QByteArray::number(m_exchange.body.size()) + "\r\n";
    bytes += "\r\n";
    bytes += m_exchange.body;
    return bytes;
}

void HttpReply::socketWrote(qint64 bytes)
{
    m_written += bytes;
    if (m_exchange.transferTimeout > 0)
        m_transferTimer.start(m_exchange.transferTimeout);
    // Progress counts the body alone. With a 200-byte head and a 1000-byte body, m_requestBytes is
    // 1200; once 700 bytes are written, 500 of 1000 are reported.
    const qint64 headBytes = m_requestBytes - m_exchange.body.size();
    if (!m_exchange.body.isEmpty() && m_written > headBytes)
        emit uploadProgress(std::min<qint64>(m_written - headBytes, m_exchange.body.size()), m_exchange.body.size());
}

// ---- reading ----

void HttpReply::readAnswer()
{
    // Cleared first, so that a read asked for during this one can be queued again.
    m_readQueued = false;
    if (m_reading) {
        // Called again from within a signal of this reading (a nested event loop): the
        // bytes must reach the parser in order, so this waits for the next turn.
        queueRead();
        return;
    }
    QPointer<HttpReply> alive(this);
    // Clears the flag on every way out, unless a slot has deleted the reply; the guard therefore
    // holds its own copy of the pointer.
    const auto reading = qScopeGuard([this, alive] {
        if (alive)
            m_reading = false;
    });
    m_reading = true;
    while (!m_over && m_socket && m_socket->bytesAvailable() > 0) {
        qint64 room = socketBufferBytes;
        if (readBufferSize() > 0) {
            // With a limit of 1000 and 900 bytes unread, at most 100 are read. At 1000 reading
            // stops and the rest stays in the socket, whose own buffer then fills and holds the
            // server back.
            room = std::min(room, readBufferSize() - m_unreadBytes);
            if (room <= 0)
                return; // reading goes on once the reader has taken some (readData)
        }
        const QByteArray bytes = m_socket->read(room);
        if (bytes.isEmpty())
            break;
        if (m_exchange.transferTimeout > 0)
            m_transferTimer.start(m_exchange.transferTimeout);
        if (!parse(bytes) || !alive)
            return;
    }
    // Reached only when the loop was not stopped by a full unread buffer, so a slow reader still
    // gets the last bytes before the end is announced.
    if (!m_over && m_socket && m_socketEnded && m_socket->bytesAvailable() == 0) {
        // The connection is over and everything it brought is read.
        if (m_reused && !m_parser.started()) {
            // A kept connection that the server had closed meanwhile: once more on a new one.
            releaseSocket(false);
            send(false);
            return;
        }
        // An answer may be one that ends with its connection; the parser says whether this close
        // completes it or cuts it short.
        if (m_parser.connectionClosed())
            complete(false);
        else
            fail(QNetworkReply::RemoteHostClosedError, m_parser.failure().value_or(QString()));
    }
}

void HttpReply::queueRead()
{
    // Several requests in one turn lead to a single read: only the first finds the flag unset.
    if (std::exchange(m_readQueued, true))
        return;
    QMetaObject::invokeMethod(this, &HttpReply::readAnswer, Qt::QueuedConnection);
}

bool HttpReply::parse(QByteArrayView bytes)
{
    QPointer<HttpReply> alive(this);
    // One piece of input may hold the head, some body and the end. feed() returns how much it
    // used, and the loop goes on with the remainder.
    for (;;) {
        QByteArray body;
        // Noted before feeding, so that the head is applied only in the pass that completes it,
        // and metaDataChanged() comes ahead of the first readyRead().
        const bool hadHead = m_parser.headComplete();
        bytes = bytes.sliced(m_parser.feed(bytes, body));
        if (const std::optional<QString> failure = m_parser.failure()) {
            fail(QNetworkReply::ProtocolFailure, *failure);
            return false;
        }
        if (!hadHead && m_parser.headComplete()) {
            if (!takeHead())
                return false;
            emit metaDataChanged();
            if (!alive || m_over)
                return false;
        }
        if (!body.isEmpty()) {
            // The counts and the queue are updated before the signal, because a slot usually reads
            // at once and must find the bytes there.
            m_received += body.size();
            m_unreadBytes += body.size();
            m_unread.push_back(std::move(body));
            emit readyRead();
            if (!alive || m_over)
                return false;
            // Without a stated length, as in a chunked answer, the total is given as -1, Qt's
            // value for unknown.
            const QVariant length = header(QNetworkRequest::ContentLengthHeader);
            emit downloadProgress(m_received, length.isValid() ? length.toLongLong() : -1);
            if (!alive || m_over)
                return false;
        }
        // Bytes left over after the end belong to no request, so the connection is not kept for
        // another one.
        if (m_parser.complete()) {
            complete(bytes.isEmpty());
            return false;
        }
        if (bytes.isEmpty())
            return true;
    }
}

bool HttpReply::takeHead()
{
    const int status = m_parser.status();
    const QByteArray location = m_parser.header("location");
    QUrl target;
    if (isRedirect(status) && !location.isEmpty()) {
        // Read as UTF-8 first; if that makes no valid URL, as Latin-1, which accepts any byte.
        target = QUrl(QString::fromUtf8(location));
        if (!target.isValid())
            target = QUrl(QString::fromLatin1(location));
        // The Location may be relative: "/b" is resolved against the current address before the
        // policy judges it.
        const QUrl resolved = url().resolved(target);
        if (mayFollow(resolved)) {
            // With one redirect left, the first is followed and brings the count to 0; a second
            // then fails.
            if (m_redirectsLeft <= 0) {
                fail(QNetworkReply::TooManyRedirectsError, u"Too many redirects."_s);
                return false;
            }
            follow(status, resolved);
            return false;
        }
    }
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(m_parser.reason()));
    setAttribute(QNetworkRequest::ConnectionEncryptedAttribute, isHttps(url()));
    // Reached with a target only when the policy refused it. It is stored as the server sent it,
    // so it may be relative.
    if (target.isValid())
        setAttribute(QNetworkRequest::RedirectionTargetAttribute, target);
    // Names are gathered once each, ignoring case, so a repeated header is set a single time with
    // the value header() gives for it.
    QList<QByteArray> names;
    for (const auto &[name, value] : m_parser.headers()) {
        if (!names.contains(name.toLower()))
            names.append(name.toLower());
    }
    for (const QByteArray &name : names)
        setRawHeader(name, m_parser.header(name));
    return true;
}

bool HttpReply::mayFollow(const QUrl &target) const
{
    const QString scheme = target.scheme().toLower();
    if (scheme != "http"_L1 && scheme != "https"_L1)
        return false;
    switch (m_exchange.redirects) {
    case QNetworkRequest::NoLessSafeRedirectPolicy:
        // Everything but a step down from https to http is allowed.
        return !(isHttps(url()) && scheme == "http"_L1);
    case QNetworkRequest::SameOriginRedirectPolicy:
        return HttpRequest::origin(target) == HttpRequest::origin(url());
    // Under the other policies, the manual one for instance, the redirect itself becomes the
    // answer.
    default:
        return false;
    }
}

void HttpReply::follow(int status, const QUrl &target)
{
    // The redirect's own body is of no use: its connection goes.
    releaseSocket(false);
    --m_redirectsLeft;
    const QByteArray method = m_exchange.method;
    // A 303 turns everything but HEAD into GET; 301 and 302 do so only for POST, and a PUT stays a
    // PUT. 307 and 308 repeat the method and the body.
    if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST")) {
        m_exchange.method = "GET";
        m_exchange.body.clear();
        QNetworkRequest changed = request();
        // A null value removes the header: there is no body left for it to describe.
        changed.setRawHeader("content-type", QByteArray());
        setRequest(changed);
    }
    if (HttpRequest::origin(target) != HttpRequest::origin(url())) {
        // The credentials were meant for the origin that was asked, not for wherever it
        // sends the request on.
        QNetworkRequest changed = request();
        changed.setRawHeader("authorization", QByteArray());
        changed.setRawHeader("cookie", QByteArray());
        setRequest(changed);
    }
    // Set before the signal, so that slots see the new address, and before send(), which reads the
    // address from url().
    setUrl(target);
    QPointer<HttpReply> alive(this);
    emit redirected(target);
    if (alive)
        send(true);
}

// ---- the end ----

void HttpReply::connectionEnded()
{
    if (m_over)
        return;
    // A server's close can arrive both as an error and as disconnected(); setting the flag twice
    // does no harm, and queueRead() merges the two.
    m_socketEnded = true;
    // Read on the next turn, out of the socket's own signal.
    queueRead();
}

void HttpReply::socketFailed()
{
    if (m_over || !m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // What the server sent before it closed is still to be read.
        connectionEnded();
        return;
    }
    // A kept connection broke before any of the answer came: the request goes out again on a new
    // one. Once the answer has started, the error is reported instead.
    if (m_reused && !m_parser.started() && m_socket->state() != QAbstractSocket::ConnectedState) {
        releaseSocket(false);
        send(false);
        return;
    }
    fail(replyError(error), m_socket->errorString());
}

void HttpReply::complete(bool nothingAfter)
{
    if (m_over)
        return;
    // The connection is kept only if nothing is left on it either way. A server may answer before
    // it has read the whole body, and what is still to be written would run into the next request.
    const bool keep = nothingAfter && !m_socketEnded && m_parser.keepsConnection() && m_socket
        && m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0
        && m_socket->bytesToWrite() == 0;
    // Done before the signals, so that a slot of finished() that starts a new request can already
    // find this connection in the pool.
    releaseSocket(keep);
    m_over = true;
    m_transferTimer.stop();
    QPointer<HttpReply> alive(this);
    setFinished(true);
    emit readChannelFinished();
    if (alive)
        emit finished();
}

void HttpReply::fail(QNetworkReply::NetworkError code, const QString &text)
{
    if (m_over)
        return;
    // Set before the signals, so that an abort() or close() called from one of their slots does
    // not end the exchange a second time.
    m_over = true;
    releaseSocket(false);
    m_transferTimer.stop();
    setError(code, text);
    QPointer<HttpReply> alive(this);
    emit errorOccurred(code);
    if (!alive)
        return;
    setFinished(true);
    emit readChannelFinished();
    if (alive)
        emit finished();
}

void HttpReply::releaseSocket(bool keep)
{
    // m_socket is cleared before anything else, so no later check finds a connection that has been
    // given away.
    QAbstractSocket *socket = std::exchange(m_socket, nullptr);
    if (!socket)
        return;
    // abort() below emits signals of its own, which must not come back as a failure of this
    // exchange.
    socket->disconnect(this);
    // The pool may already be gone, in which case the connection is closed even if it could have
    // been kept.
    if (keep && m_pool) {
        socket->setParent(nullptr);
        m_pool->keep(url(), socket);
        return;
    }
    // Closed now, whatever is still arriving; deleted once its own signal is over.
    socket->abort();
    socket->deleteLater();
}

void HttpReply::abort()
{
    if (m_over)
        return;
    QNetworkReply::close();
    // Unread data is dropped with the rest. The offset goes too, since it counts into the front
    // piece.
    m_unread.clear();
    m_unreadBytes = 0;
    m_frontOffset = 0;
    fail(QNetworkReply::OperationCanceledError, u"Operation canceled"_s);
}

void HttpReply::close()
{
    // Closing early counts as cancelling: the caller gets OperationCanceledError and finished().
    // After the end only the device is closed.
    if (!m_over)
        abort();
    else
        QNetworkReply::close();
}

// ---- the reader's side ----

qint64 HttpReply::bytesAvailable() const
{
    // The base part counts what QIODevice holds itself, after ungetChar() for instance.
    return m_unreadBytes + QNetworkReply::bytesAvailable();
}

qint64 HttpReply::readData(char *data, qint64 maxSize)
{
    qint64 copied = 0;
    // With pieces of 5 and 8 bytes waiting and 10 asked for, the first is copied whole and
    // removed, then 5 bytes of the second; m_frontOffset becomes 5 and 3 bytes remain.
    while (copied < maxSize && !m_unread.empty()) {
        const QByteArray &front = m_unread.front();
        const qint64 take = std::min<qint64>(maxSize - copied, front.size() - m_frontOffset);
        std::memcpy(data + copied, front.constData() + m_frontOffset, size_t(take));
        copied += take;
        m_frontOffset += take;
        if (m_frontOffset == front.size()) {
            m_unread.pop_front();
            m_frontOffset = 0;
        }
    }
    m_unreadBytes -= copied;
    // -1 tells the reader that the data has ended; 0 means only that nothing is here yet.
    if (copied == 0 && m_over)
        return -1;
    // Room again: what waits in the connection is read on the next turn.
    if (copied > 0 && m_socket && readBufferSize() > 0)
        queueRead();
    return copied;
}

void HttpReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    // A larger limit may let paused reading go on, and the socket might not signal again for bytes
    // it already holds.
    if (m_socket)
        queueRead();
}

void HttpReply::ignoreSslErrors()
{
    // Only a flag: connectTo() looks at it after emitting sslErrors(), so the call works both
    // beforehand and from a slot of that signal.
    m_ignoreAllSslErrors = true;
}

void HttpReply::ignoreSslErrorsImplementation(const QList<QSslError> &errors)
{
    // Handed to the socket in connectTo(), so it applies to connections opened after this call.
    m_ignoredSslErrors = errors;
}

void HttpReply::setSslConfigurationImplementation(const QSslConfiguration &configuration)
{
    m_sslConfiguration = configuration;
}

void HttpReply::sslConfigurationImplementation(QSslConfiguration &configuration) const
{
    // A live TLS socket knows what the handshake settled, such as the peer's certificate; without
    // one, the configuration that was set is returned.
    if (const auto *tls = qobject_cast<const QSslSocket *>(m_socket))
        configuration = tls->sslConfiguration();
    else
        configuration = m_sslConfiguration;
}
