#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

class QTcpSocket;

// A scripted HTTP/1.1 server on 127.0.0.1 (a free port) for tests of the live client.
// It records every request it receives and answers each one with a script: exact
// bytes, writes split with pauses, any status, a dropped connection, an answer that
// stalls forever, or one that waits until the test releases it. Main thread only.
//
//   LoopbackHttpServer server;
//   server.enqueue(Answer::json(200, R"({"ok":true})"));
//   server.enqueue(Answer::events().write("data: a\n\n").hold().write("data: b\n\n"));
//   QUrl base = server.baseUrl();
class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray target;  // as sent: path and query
        QByteArray path;    // percent-encoded, without the query
        QUrlQuery query;
        QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case
        QByteArray body;
        int connection = 0; // serial number of the connection it came on, from 1

        bool hasHeader(const QByteArray &name) const;
        // The value of the first header of that name (any case); empty when absent.
        QByteArray header(const QByteArray &name) const;
        QString queryItem(const QString &name) const { return query.queryItemValue(name, QUrl::FullyDecoded); }
    };

    // One scripted answer: an optional head, then steps run in order.
    class Answer
    {
    public:
        // A whole answer with Content-Length.
        static Answer status(int code, const QByteArray &body = {},
                             const QByteArray &contentType = "application/json");
        static Answer json(int code, const QByteArray &json) { return status(code, json); }
        // An event-stream head with chunked framing: each later write() is one chunk, and a
        // normal end sends the last chunk, so a dropped connection shows as cut short.
        static Answer events(int code = 200);
        // Exact bytes, nothing added (the connection closes after them unless keepAlive()).
        static Answer raw(const QByteArray &bytes);
        // Closes the connection without sending anything.
        static Answer dropped();
        // Never answers and never closes.
        static Answer stalled();
        // A 200 head at once, then a body that comes two bytes a second for `seconds`:
        // never silent for long, never done soon.
        static Answer trickling(int seconds = 300);

        Answer &header(const QByteArray &name, const QByteArray &value);
        Answer &write(const QByteArray &bytes);
        Answer &pause(std::chrono::milliseconds duration);
        // Waits until the test calls LoopbackHttpServer::release().
        Answer &hold();
        // Ends the script by cutting the connection (no closing chunk).
        Answer &drop();
        // Ends the script by going silent, keeping the connection open.
        Answer &stall();
        // After a normal end the connection stays open for the next request.
        Answer &keepAlive();
        // Ends the script by sending `bytes` again and again, as fast as the client takes
        // them, until the client closes the connection.
        Answer &flood(const QByteArray &bytes);

    private:
        friend class LoopbackHttpServer;
        enum class Kind { Write, Pause, Hold, Drop, Stall, Flood };
        struct Step
        {
            Kind kind;
            QByteArray bytes;
            std::chrono::milliseconds duration{0};
        };
        QByteArray head() const;

        int m_status = 0; // 0: no head of our own
        QList<std::pair<QByteArray, QByteArray>> m_headers;
        QByteArray m_body;
        bool m_chunked = false;
        bool m_keepAlive = false;
        QList<Step> m_steps;
    };

    using Handler = std::function<Answer(const Request &)>;

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // "http://127.0.0.1:<port>/"
    QUrl baseUrl() const;
    quint16 port() const;

    // Answers are used in the order requests arrive; a handler, when set, is asked
    // first; without either the answer is 404 with the body "no scripted answer".
    void enqueue(Answer answer);
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    const QList<Request> &requests() const { return m_requests; }
    int requestCount() const { return int(m_requests.size()); }
    // Continues every answer that waits at hold().
    void release();
    int heldAnswers() const { return m_heldCount; }
    // Connections that the client closed while an answer of ours was still running.
    int closedByClientMidAnswer() const { return m_closedMidAnswer; }
    // Connections that the client closed, in all.
    int closedByClient() const { return m_closedByClient; }
    int openConnections() const;
    // The most requests that were being answered at the same moment.
    int maxConcurrentRequests() const { return m_maxInFlight; }
    // When the last scripted write was handed to the kernel.
    std::chrono::steady_clock::time_point lastWriteTime() const { return m_lastWrite; }

Q_SIGNALS:
    void requestReceived();
    void answerHeld();
    void clientClosed();

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(Connection *connection);
    void onDisconnected(Connection *connection);
    void tryStartRequest(Connection *connection);
    void runSteps(Connection *connection);
    void finishAnswer(Connection *connection);
    void writeBytes(Connection *connection, const QByteArray &bytes);

    QTcpServer m_server;
    std::deque<Answer> m_answers;
    Handler m_handler;
    QList<Request> m_requests;
    std::vector<std::unique_ptr<Connection>> m_connections;
    int m_nextConnection = 1;
    int m_heldCount = 0;
    int m_closedMidAnswer = 0;
    int m_closedByClient = 0;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
    std::chrono::steady_clock::time_point m_lastWrite{};
};
