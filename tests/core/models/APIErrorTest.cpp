/*
 * Checks the text a user gets for each kind of APIError, which kind counts as offline, and when
 * two errors are equal. Errors are built through the factory functions unreachable, http, stream
 * and decoding, then read back through errorDescription, what, isOffline and operator==. The
 * tables hold whole APIError values, and the tests share no state, so their order doesn't matter.
 */
#include "core/models/APIError.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

// Lets an APIError travel as a table column: QtTest stores a copy for each row and QFETCH copies
// it out again, so the type has to stay copyable.
Q_DECLARE_METATYPE(APIError)

class APIErrorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void describesEachCase_data()
    {
        QTest::addColumn<APIError>("error");
        QTest::addColumn<QString>("text");
        const QString cantReach = "Can't reach Quendix. Check your connection.";
        const QString signIn = "Quendix couldn't sign you in to the server. Try again in a moment.";
        const QString couldnt = "Quendix couldn't do this. Try again.";
        const QString serverProblem = "The Quendix server had a problem. Try again.";
        // The payload, here "timed out", isn't shown to the user. An empty one gives the same
        // sentence.
        QTest::newRow("unreachable") << APIError::unreachable("timed out") << cantReach;
        QTest::newRow("unreachable empty") << APIError::unreachable("") << cantReach;
        // For HTTP errors the status alone picks the text. 401 and 403 share one whatever their
        // code and message are.
        QTest::newRow("401") << APIError::http(401, "invalid_token", "x") << signIn;
        QTest::newRow("403") << APIError::http(403, "", "") << signIn;
        QTest::newRow("413") << APIError::http(413, "too_long", "m") << "That's too long. Try a shorter text.";
        QTest::newRow("429 any code") << APIError::http(429, "whatever", "m")
                                      << "You reached today's limit. It resets tomorrow.";
        // 503 has its own text and so has to be told apart from the general server errors, which
        // 500 and 502 fall under.
        QTest::newRow("503") << APIError::http(503, "busy", "try later")
                             << "Quendix is paused for a moment. Try again soon.";
        // Statuses below 500 without a text of their own share this one, including 0.
        QTest::newRow("0 not http") << APIError::http(0, "http_0", "") << couldnt;
        QTest::newRow("400") << APIError::http(400, "bad", "") << couldnt;
        QTest::newRow("404") << APIError::http(404, "http_404", "") << couldnt;
        // 499 and 500 pin the border between the general text and the server text. 600 shows that
        // the server text doesn't stop at 599.
        QTest::newRow("499") << APIError::http(499, "", "") << couldnt;
        QTest::newRow("500") << APIError::http(500, "", "") << serverProblem;
        QTest::newRow("502") << APIError::http(502, "", "") << serverProblem;
        QTest::newRow("600") << APIError::http(600, "", "") << serverProblem;
        // Stream errors pass their own message through to the user, and an empty message falls
        // back to a fixed sentence.
        QTest::newRow("stream with message") << APIError::stream("quota", "Too much") << "Too much";
        QTest::newRow("stream empty message") << APIError::stream("quota", "")
                                              << "Something went wrong while fixing.";
        QTest::newRow("decoding") << APIError::decoding("bad json") << "The server sent something unexpected.";
    }
    void describesEachCase()
    {
        QFETCH(APIError, error);
        QFETCH(QString, text);
        QCOMPARE(error.errorDescription(), text);
        // what() has to hold the same sentence encoded as UTF-8, so code that catches a plain
        // std::exception sees the same text.
        QCOMPARE(QString::fromUtf8(error.what()), text);
    }

    void onlyUnreachableIsOffline()
    {
        QVERIFY(APIError::unreachable("anything").isOffline());
        QVERIFY(!APIError::http(503, "", "").isOffline());
        // Status 0 is still an HTTP error here and doesn't count as offline.
        QVERIFY(!APIError::http(0, "", "").isOffline());
        QVERIFY(!APIError::stream("c", "m").isOffline());
        QVERIFY(!APIError::decoding("d").isOffline());
    }

    void equalityComparesCaseAndEveryPayload()
    {
        QCOMPARE(APIError::http(500, "a", "m"), APIError::http(500, "a", "m"));
        // Each of the next three checks changes one payload: the message, the status, then the
        // code.
        QVERIFY(!(APIError::http(500, "a", "m") == APIError::http(500, "a", "other")));
        QVERIFY(!(APIError::http(500, "a", "m") == APIError::http(502, "a", "m")));
        QVERIFY(!(APIError::http(500, "a", "m") == APIError::http(500, "b", "m")));
        // Equal text isn't enough, because the case has to match as well.
        QVERIFY(!(APIError::unreachable("m") == APIError::decoding("m")));
        QVERIFY(!(APIError::stream("c", "m") == APIError::stream("c", "n")));
        QCOMPARE(APIError::decoding("x"), APIError::decoding("x"));
    }

    // Texts compare by canonical equivalence, as in every other model.
    void payloadTextsCompareCanonically_data()
    {
        QTest::addColumn<APIError>("a");
        QTest::addColumn<APIError>("b");
        QTest::addColumn<bool>("equal");
        // The same word in two encodings: 4 UTF-16 units with a composed é, 5 with e followed by a
        // combining accent. A plain QString comparison would call them different.
        const QString composed = QStringLiteral("caf\u00E9");
        const QString decomposed = QStringLiteral("cafe\u0301");
        QTest::newRow("http message") << APIError::http(500, "a", composed) << APIError::http(500, "a", decomposed) << true;
        QTest::newRow("http code") << APIError::http(500, composed, "m") << APIError::http(500, decomposed, "m") << true;
        QTest::newRow("stream") << APIError::stream(composed, composed) << APIError::stream(decomposed, decomposed) << true;
        QTest::newRow("unreachable") << APIError::unreachable(composed) << APIError::unreachable(decomposed) << true;
        QTest::newRow("decoding") << APIError::decoding(decomposed) << APIError::decoding(composed) << true;
        // The counter-case: canonical equivalence joins encodings of é but doesn't strip the
        // accent, so café and cafe stay different.
        QTest::newRow("other letter") << APIError::decoding(composed) << APIError::decoding(QStringLiteral("cafe")) << false;
    }
    void payloadTextsCompareCanonically()
    {
        QFETCH(APIError, a);
        QFETCH(APIError, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // The swapped comparison makes sure equality is symmetric.
        QCOMPARE(b == a, equal);
    }
};

FEXLO_TEST(APIErrorTest)
#include "APIErrorTest.moc"
