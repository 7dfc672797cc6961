#include "core/client/HttpSession.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestRegistry.h"

#include <QNetworkReply>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>

#include <memory>

using Answer = LoopbackHttpServer::Answer;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(LoopbackHttpServer::Answer)

namespace {

// A certificate for 127.0.0.1 (valid from 2000 to 2100) and its key, made for this test.
const char certificatePem[] = R"(-----BEGIN CERTIFICATE-----
MIIBXDCCAQKgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABBMr2gS6RcP0j2Nc
67ofJC3OP4nYjmgAld9DWcXx0l4l3/viQ4ZxsSzCiri4ZHBHFR/4lXECUlyfVOp1
ZQOVzU+jQzBBMA8GA1UdEwEB/wQFMAMBAf8wDwYDVR0RBAgwBocEfwAAATAdBgNV
HQ4EFgQUxQr62gbqPU2Ya0rKmunx/we1UtYwCgYIKoZIzj0EAwIDSAAwRQIgNl0l
xdeR8ZnqqfLgkZ9C/xGvRiL/taSUKsVrsU18z7wCIQCoiRsAizaTXRohCeErDTlx
6ADXtp1P7Ff9NlIuwoQ31g==
-----END CERTIFICATE-----
)";
const char keyPem[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg9HMHVv+VB01AISaP
f6Pd3GmmTiOyguV7XK/hc1cNZ7uhRANCAAQTK9oEukXD9I9jXOu6HyQtzj+J2I5o
AJXfQ1nF8dJeJd/74kOGcbEswoq4uGRwRxUf+JVxAlJcn1TqdWUDlc1P
-----END PRIVATE KEY-----
)";

// A TLS server on 127.0.0.1 that answers each request {"ok":true} and closes.
class TlsServer
{
public:
    TlsServer()
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate());
        configuration.setPrivateKey(QSslKey(QByteArray(keyPem), QSsl::Ec));
        m_server.setSslConfiguration(configuration);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->setProperty("head", socket->property("head").toByteArray() + socket->readAll());
                    if (!socket->property("head").toByteArray().contains("\r\n\r\n"))
                        return;
                    ++m_requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\n{\"ok\":true}");
                    socket->disconnectFromHost();
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    static QSslCertificate certificate() { return QSslCertificate(QByteArray(certificatePem)); }
    QUrl url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/health").arg(m_server.serverPort())); }
    int requests() const { return m_requests; }

private:
    QSslServer m_server;
    int m_requests = 0;
};

// The reply once finished (the test fails when it does not finish in time).
bool finishes(QNetworkReply *reply)
{
    return AsyncTest::waitUntil([reply] { return reply->isFinished(); });
}

} // namespace

class HttpSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A redirect is followed as its status and the policy say; one that is not followed is
    // the answer.
    void redirects_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("elsewhere"); // to another origin
        QTest::addColumn<int>("policy");     // -1: the session's own
        QTest::addColumn<bool>("followed");
        QTest::addColumn<QByteArray>("methodAfter");
        QTest::addColumn<bool>("bodyAfter");
        const int sameOrigin = QNetworkRequest::SameOriginRedirectPolicy;
        const int manual = QNetworkRequest::ManualRedirectPolicy;
        QTest::newRow("307 keeps POST and its body") << 307 << QByteArray("POST") << false << sameOrigin << true
                                                     << QByteArray("POST") << true;
        QTest::newRow("308 keeps PUT and its body") << 308 << QByteArray("PUT") << false << sameOrigin << true
                                                    << QByteArray("PUT") << true;
        QTest::newRow("303 asks for GET") << 303 << QByteArray("POST") << false << sameOrigin << true
                                          << QByteArray("GET") << false;
        QTest::newRow("302 turns POST into GET") << 302 << QByteArray("POST") << false << sameOrigin << true
                                                 << QByteArray("GET") << false;
        QTest::newRow("301 keeps DELETE") << 301 << QByteArray("DELETE") << false << sameOrigin << true
                                          << QByteArray("DELETE") << false;
        QTest::newRow("elsewhere, same origin only") << 307 << QByteArray("POST") << true << sameOrigin << false
                                                     << QByteArray() << false;
        QTest::newRow("elsewhere, the session's policy") << 302 << QByteArray("GET") << true << -1 << true
                                                         << QByteArray("GET") << false;
        QTest::newRow("manual") << 302 << QByteArray("GET") << false << manual << false << QByteArray() << false;
    }
    void redirects()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(bool, elsewhere);
        QFETCH(int, policy);
        QFETCH(bool, followed);
        QFETCH(QByteArray, methodAfter);
        QFETCH(bool, bodyAfter);
        LoopbackHttpServer home;
        LoopbackHttpServer other;
        LoopbackHttpServer &target = elsewhere ? other : home;
        const QByteArray location = target.baseUrl().resolved(QUrl("moved")).toEncoded();
        for (LoopbackHttpServer *server : {&home, &other})
            server->setHandler([status, location](const LoopbackHttpServer::Request &request) {
                if (request.path == "/moved")
                    return Answer::json(200, R"({"ok":true})");
                return Answer::status(status, {}, {}).header("Location", location);
            });
        HttpSession session;
        QNetworkRequest request(home.baseUrl().resolved(QUrl("start")));
        if (policy >= 0)
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, policy);
        const QByteArray body = method == "POST" || method == "PUT" ? QByteArray("{\"a\":1}") : QByteArray();
        if (!body.isEmpty())
            request.setRawHeader("content-type", "application/json");
        request.setRawHeader("authorization", "Bearer secret");
        std::unique_ptr<QNetworkReply> reply(session.sendCustomRequest(request, method, body));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        const auto moved = [&target] {
            QList<LoopbackHttpServer::Request> found;
            for (const auto &request : target.requests())
                if (request.path == "/moved")
                    found.append(request);
            return found;
        }();
        if (!followed) {
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
            QCOMPARE(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl(), QUrl(location));
            QVERIFY(moved.isEmpty());
            return;
        }
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->url(), QUrl(location));
        QCOMPARE(reply->readAll(), QByteArray(R"({"ok":true})"));
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.first().method, methodAfter);
        QCOMPARE(moved.first().body, bodyAfter ? body : QByteArray());
        QCOMPARE(moved.first().hasHeader("content-type"), bodyAfter);
        // The credentials stay with the origin they were given for.
        QCOMPARE(moved.first().hasHeader("authorization"), !elsewhere);
    }

    // A header value with a line break would end its line early and add a header of its
    // own: the request is refused before anything is sent.
    void aHeaderWithALineBreakIsNotSent()
    {
        LoopbackHttpServer server;
        server.setHandler([](const LoopbackHttpServer::Request &) { return Answer::json(200, R"({"ok":true})"); });
        HttpSession session;
        QNetworkRequest request(server.baseUrl());
        request.setRawHeader("x-user-id", "someone\r\nx-injected: 1");
        std::unique_ptr<QNetworkReply> reply(session.get(request));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::ProtocolInvalidOperationError);
        QCOMPARE(server.requestCount(), 0);
    }

    void redirectsEndAtTheirLimit()
    {
        LoopbackHttpServer server;
        server.setHandler([](const LoopbackHttpServer::Request &) {
            return Answer::status(302, {}, {}).header("Location", "/again");
        });
        HttpSession session;
        QNetworkRequest request(server.baseUrl());
        request.setMaximumRedirectsAllowed(3);
        std::unique_ptr<QNetworkReply> reply(session.get(request));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::TooManyRedirectsError);
        QCOMPARE(server.requestCount(), 4);
    }

    // A connection whose answer ended cleanly carries the next request to its origin; when
    // the server has closed it meanwhile, the request goes out once more on a new one.
    void keptConnectionsAreReused()
    {
        LoopbackHttpServer server;
        int asked = 0;
        server.setHandler([&asked](const LoopbackHttpServer::Request &) {
            // The third request meets a connection its server lets go of without answering.
            return ++asked == 3 ? Answer::dropped() : Answer::json(200, R"({"n":1})").keepAlive();
        });
        HttpSession session;
        for (int round = 0; round < 3; ++round) {
            std::unique_ptr<QNetworkReply> reply(session.get(QNetworkRequest(server.baseUrl())));
            QVERIFY(finishes(reply.get()));
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->readAll(), QByteArray(R"({"n":1})"));
        }
        const auto &requests = server.requests();
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests[1].connection, requests[0].connection);
        QCOMPARE(requests[2].connection, requests[0].connection);
        QVERIFY(requests[3].connection != requests[0].connection);
    }

    // The request reaches a TLS server it trusts, and goes no further with one it does not.
    void tls_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("trusted") << true;
        QTest::newRow("not trusted") << false;
    }
    void tls()
    {
        QFETCH(bool, trusted);
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        TlsServer server;
        HttpSession session;
        QNetworkRequest request(server.url());
        if (trusted) {
            QSslConfiguration configuration = request.sslConfiguration();
            configuration.setCaCertificates({TlsServer::certificate()});
            request.setSslConfiguration(configuration);
        }
        std::unique_ptr<QNetworkReply> reply(session.get(request));
        QList<QSslError> errors;
        connect(reply.get(), &QNetworkReply::sslErrors, [&errors](const QList<QSslError> &list) { errors = list; });
        QVERIFY(finishes(reply.get()));
        if (trusted) {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->readAll(), QByteArray(R"({"ok":true})"));
            QVERIFY(reply->attribute(QNetworkRequest::ConnectionEncryptedAttribute).toBool());
            QCOMPARE(server.requests(), 1);
        } else {
            QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
            QVERIFY(!errors.isEmpty());
            QCOMPARE(server.requests(), 0);
        }
    }

    // abort() ends the exchange and closes its connection at once, whatever the server
    // is sending.
    void abortClosesTheConnection_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<qint64>("readBuffer"); // 0: no limit
        const QByteArray headStart = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n";
        QTest::newRow("a head that has not ended")
            << Answer::raw(headStart + ("X-Filler: " + QByteArray(988, 'z') + "\r\n").repeated(16)).hold() << qint64(0);
        QTest::newRow("a body that never ends") << Answer::raw(headStart + "\r\n").flood(": zzzz\n") << qint64(0);
        QTest::newRow("a body nobody reads") << Answer::raw(headStart + "\r\n").flood(": zzzz\n") << qint64(64 << 10);
    }
    void abortClosesTheConnection()
    {
        QFETCH(Answer, answer);
        QFETCH(qint64, readBuffer);
        LoopbackHttpServer server;
        server.enqueue(answer);
        HttpSession session;
        std::unique_ptr<QNetworkReply> reply(session.get(QNetworkRequest(server.baseUrl())));
        reply->setReadBufferSize(readBuffer);
        QVERIFY(AsyncTest::waitUntil([&] { return server.heldAnswers() == 1 || reply->bytesAvailable() > 0; }));
        reply->abort();
        QVERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(AsyncTest::waitUntil([&] { return server.closedByClientMidAnswer() == 1; }));
        server.release();
    }
};

FEXLO_TEST(HttpSessionTest)
#include "HttpSessionTest.moc"
