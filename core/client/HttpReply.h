#pragma once

#include "core/client/HttpResponseParser.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

#include <deque>

class HttpConnectionPool;
class QAbstractSocket;

// One exchange of HttpSession: HTTP/1.1 on a connection of its own or a kept one, on the
// session's thread. The request goes out whole; the answer is read as it arrives
// (HttpResponseParser), at most one socket buffer (256 KiB) per turn of the event loop,
// and no more once readBufferSize() bytes wait unread. Redirects are followed as the
// policy allows (a redirect it does not allow is the answer); the transfer timeout counts
// from the last byte either way. abort(), the timeout and any failure close the connection
// at once, whatever the server is sending.
class HttpReply final : public QNetworkReply
{
    Q_OBJECT

public:
    struct Exchange
    {
        QByteArray method;
        QByteArray body;
        QNetworkRequest::RedirectPolicy redirects = QNetworkRequest::NoLessSafeRedirectPolicy;
        int transferTimeout = 0; // ms without progress; 0 for none
    };

    HttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, Exchange exchange,
              HttpConnectionPool *pool, QObject *parent);
    ~HttpReply() override;

    void abort() override;
    void close() override;
    qint64 bytesAvailable() const override;
    void setReadBufferSize(qint64 size) override;
    void ignoreSslErrors() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    void ignoreSslErrorsImplementation(const QList<QSslError> &errors) override;
    void setSslConfigurationImplementation(const QSslConfiguration &configuration) override;
    void sslConfigurationImplementation(QSslConfiguration &configuration) const override;

private:
    // Takes a kept connection to the address (else opens one) and writes the request.
    void send(bool mayReuse);
    QAbstractSocket *connectTo(const QUrl &address);
    QByteArray requestBytes() const;
    // Reads what the connection holds into the parser, within the unread buffer's room.
    void readAnswer();
    void queueRead();
    // Hands bytes to the parser and tells of what they made; false once this exchange
    // is over (ended, failed, aborted or gone on to a redirect).
    bool parse(QByteArrayView bytes);
    // Applies the answer's head; false when it was a redirect that is followed.
    bool takeHead();
    bool mayFollow(const QUrl &target) const;
    void follow(int status, const QUrl &target);
    void connectionEnded();
    void socketFailed();
    void socketWrote(qint64 bytes);
    void complete(bool nothingAfter);
    void fail(QNetworkReply::NetworkError code, const QString &text);
    // Lets go of the connection: back to the pool when it may carry another request,
    // else closed at once.
    void releaseSocket(bool keep);

    QPointer<HttpConnectionPool> m_pool;
    Exchange m_exchange;
    QSslConfiguration m_sslConfiguration;
    QList<QSslError> m_ignoredSslErrors;
    bool m_ignoreAllSslErrors = false;
    QAbstractSocket *m_socket = nullptr;
    bool m_reused = false;
    bool m_socketEnded = false;
    bool m_readQueued = false;
    bool m_reading = false;
    bool m_over = false;
    int m_redirectsLeft = 0;
    qint64 m_written = 0;
    qint64 m_requestBytes = 0;
    HttpResponseParser m_parser;
    std::deque<QByteArray> m_unread;
    qsizetype m_frontOffset = 0;
    qint64 m_unreadBytes = 0;
    qint64 m_received = 0;
    QTimer m_transferTimer;
};
