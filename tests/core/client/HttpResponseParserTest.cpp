#include "core/client/HttpResponseParser.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

namespace {

constexpr qsizetype headBound = HttpResponseParser::maxHeadBytes;

struct Outcome
{
    int status = 0;
    QByteArray body;
    bool complete = false;
    bool keepsConnection = false;
    bool failed = false;
    QByteArray header; // the value of "x-a"
};

// Feeds `bytes` in pieces of `piece` bytes (each piece until the parser has taken it all
// or stopped), then, when `closed`, tells of the connection's end.
Outcome read(const QByteArray &bytes, qsizetype piece, bool answersHead, bool closed)
{
    HttpResponseParser parser(answersHead);
    Outcome outcome;
    for (qsizetype at = 0; at < bytes.size() && !parser.failure() && !parser.complete();) {
        QByteArrayView rest = QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at));
        const qsizetype used = parser.feed(rest, outcome.body);
        at += used;
        if (used == 0)
            break;
    }
    if (closed && !parser.failure())
        parser.connectionClosed();
    outcome.status = parser.status();
    outcome.complete = parser.complete();
    outcome.keepsConnection = parser.keepsConnection();
    outcome.failed = parser.failure().has_value();
    outcome.header = parser.header("x-a");
    return outcome;
}

// A whole head of exactly `size` bytes, its status line and a filler field included.
QByteArray headOfSize(qsizetype size)
{
    const QByteArray start = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nX-Filler: ";
    const QByteArray end = "\r\n\r\n";
    return start + QByteArray(size - start.size() - end.size(), 'z') + end;
}

} // namespace

class HttpResponseParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each answer is read the same whole, a byte at a time and in odd pieces.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("answersHead");
        QTest::addColumn<bool>("closed"); // the connection ends after the bytes
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("keepsConnection");
        QTest::addColumn<bool>("failed");

        QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello") << false << false
                                << 200 << QByteArray("hello") << true << true << false;
        QTest::newRow("length, then close asked")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok") << false << false << 200
            << QByteArray("ok") << true << false << false;
        QTest::newRow("HTTP/1.0") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok") << false << false
                                  << 200 << QByteArray("ok") << true << false << false;
        QTest::newRow("HTTP/1.0 keep-alive")
            << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 2\r\nConnection: Keep-Alive\r\n\r\nok") << false << false
            << 200 << QByteArray("ok") << true << true << false;
        QTest::newRow("bare line feeds") << QByteArray("HTTP/1.1 404 Not Found\nContent-Length: 2\n\nno") << false
                                         << false << 404 << QByteArray("no") << true << true << false;
        QTest::newRow("chunks, extension and trailer")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n6\r\n world\r\n"
                          "0\r\nX-Trailer: 1\r\n\r\n")
            << false << false << 200 << QByteArray("hello world") << true << true << false;
        QTest::newRow("chunks over a length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n")
            << false << false << 200 << QByteArray("ok") << true << false << false;
        QTest::newRow("to the close") << QByteArray("HTTP/1.1 200 OK\r\n\r\nall of it") << false << true << 200
                                      << QByteArray("all of it") << true << false << false;
        QTest::newRow("to the close, still open") << QByteArray("HTTP/1.1 200 OK\r\n\r\nso far") << false << false
                                                  << 200 << QByteArray("so far") << false << false << false;
        QTest::newRow("interim answers first")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
                          "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok")
            << false << false << 201 << QByteArray("ok") << true << true << false;
        QTest::newRow("204 has no body") << QByteArray("HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n") << false
                                         << false << 204 << QByteArray() << true << true << false;
        QTest::newRow("304 has no body") << QByteArray("HTTP/1.1 304 Not Modified\r\n\r\n") << false << false << 304
                                         << QByteArray() << true << true << false;
        QTest::newRow("the answer to HEAD has no body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n")
                                                        << true << false << 200 << QByteArray() << true << true << false;
        QTest::newRow("lengths that agree")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok") << false << false << 200
            << QByteArray("ok") << true << true << false;
        QTest::newRow("lengths that disagree")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok") << false << false
            << 200 << QByteArray() << false << false << true;
        QTest::newRow("length not a number") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -2\r\n\r\nok") << false
                                             << false << 200 << QByteArray() << false << false << true;
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\nhello") << false << false << 0 << QByteArray()
                                  << false << false << true;
        QTest::newRow("not HTTP and no line end") << QByteArray("SSH-2") << false << false << 0 << QByteArray() << false
                                                  << false << true;
        QTest::newRow("HTTP/2 status line") << QByteArray("HTTP/2 200\r\n\r\n") << false << false << 0 << QByteArray()
                                            << false << false << true;
        QTest::newRow("status not a number") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << false << false << 0
                                             << QByteArray() << false << false << true;
        QTest::newRow("protocols switched unasked") << QByteArray("HTTP/1.1 101 Switching Protocols\r\n\r\n") << false
                                                    << false << 101 << QByteArray() << false << false << true;
        QTest::newRow("chunk size not a number")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << false << false << 200
            << QByteArray() << false << false << true;
        QTest::newRow("chunk longer than its size")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokay\r\n0\r\n\r\n") << false << false
            << 200 << QByteArray("ok") << false << false << true;
        QTest::newRow("closed within the length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello") << false << true << 200
            << QByteArray("hello") << false << false << true;
        QTest::newRow("closed within the chunks")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n") << false << true << 200
            << QByteArray("hello") << false << false << true;
        QTest::newRow("closed within the head") << QByteArray("HTTP/1.1 200 OK\r\nContent-") << false << true << 200
                                                << QByteArray() << false << false << true;
        QTest::newRow("closed without an answer") << QByteArray() << false << true << 0 << QByteArray() << false
                                                  << false << true;
        QTest::newRow("head at its bound") << headOfSize(headBound) << false << false << 200 << QByteArray() << true
                                           << true << false;
        QTest::newRow("head a byte over") << headOfSize(headBound + 1) << false << false << 0 << QByteArray() << false
                                          << false << true;
        QTest::newRow("interim heads count")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(headBound / 25 + 1) + headOfSize(100) << false
            << false << 0 << QByteArray() << false << false << true;
    }
    void answers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, answersHead);
        QFETCH(bool, closed);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, complete);
        QFETCH(bool, keepsConnection);
        QFETCH(bool, failed);
        for (const qsizetype piece : {std::max<qsizetype>(1, bytes.size()), qsizetype(1), qsizetype(7)}) {
            const Outcome outcome = read(bytes, piece, answersHead, closed);
            const QByteArray in = "in pieces of " + QByteArray::number(piece);
            QVERIFY2(outcome.failed == failed, in);
            if (!failed)
                QVERIFY2(outcome.status == status, in);
            QVERIFY2(outcome.body == body, in);
            QVERIFY2(outcome.complete == complete, in);
            QVERIFY2(outcome.keepsConnection == keepsConnection, in);
        }
    }

    // Fields keep their order and case; repeated ones join; an old-style continuation
    // line adds to the field before it.
    void headerFields()
    {
        HttpResponseParser parser;
        QByteArray body;
        const QByteArray head = "HTTP/1.1 200 Fine Thanks\r\nX-A: one\r\nContent-Length: 0\r\nx-a: two\r\n  and more\r\n"
                                "no colon here\r\n\r\n";
        QCOMPARE(parser.feed(head, body), head.size());
        QVERIFY(parser.complete());
        QCOMPARE(parser.reason(), QByteArray("Fine Thanks"));
        QCOMPARE(parser.header("X-a"), QByteArray("one, two and more"));
        QCOMPARE(parser.headers().size(), 3);
        QCOMPARE(parser.headers().first().first, QByteArray("X-A"));
    }

    // The reading stops right after the head, so the caller learns of the head before
    // any of the body.
    void feedingStopsAfterTheHead()
    {
        HttpResponseParser parser;
        QByteArray body;
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n";
        QCOMPARE(parser.feed(head + "body", body), head.size());
        QVERIFY(parser.headComplete());
        QVERIFY(body.isEmpty());
        QCOMPARE(parser.feed("body", body), 4);
        QCOMPARE(body, QByteArray("body"));
        QVERIFY(parser.complete());
    }

    // A head or a chunk's size line that never ends, sent as fast as it can be: the
    // reading fails once its bound is passed and takes nothing more.
    void endlessLinesFailAtTheBound_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("unit");
        QTest::newRow("header fields") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n")
                                       << "X-Filler: " + QByteArray(988, 'z') + "\r\n";
        QTest::newRow("one header field") << QByteArray("HTTP/1.1 200 OK\r\nX-Filler: ") << QByteArray(1000, 'z');
        QTest::newRow("blank lines before the status") << QByteArray() << QByteArray("\r\n").repeated(500);
        QTest::newRow("a chunk's size") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
                                        << QByteArray(1000, '0');
        QTest::newRow("trailers") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n")
                                  << "X-T: " + QByteArray(993, 'z') + "\r\n";
    }
    void endlessLinesFailAtTheBound()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, unit);
        HttpResponseParser parser;
        QByteArray body;
        qsizetype taken = 0;
        QByteArray next = start;
        for (int round = 0; round < 1000 && !parser.failure(); ++round) {
            const qsizetype used = parser.feed(next, body);
            taken += used;
            next = used < next.size() ? next.sliced(used) + unit : unit;
        }
        QVERIFY(parser.failure());
        QVERIFY(taken <= start.size() + 2 * headBound);
        QCOMPARE(parser.feed(unit, body), 0);
        QVERIFY(body.isEmpty());
    }
};

FEXLO_TEST(HttpResponseParserTest)
#include "HttpResponseParserTest.moc"
