/*
 * Checks the size limits that SSEReader puts on a line, an event and a whole answer, using limits
 * small enough to count by hand. Each row's bytes go through a new reader whole, one at a time and
 * in sevens, and every way must give the same events and the same kind of failure. A last test
 * shows that a reader which has failed stays silent. Lines and events are measured without their
 * line ends, while the answer counts every byte.
 */
#include "core/client/SSEReader.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

namespace {

constexpr qsizetype lineBound = 16;
constexpr qsizetype eventBound = 40;
constexpr qsizetype answerBound = 100;

// "name|data" per event, so a failing row prints what it got.
QStringList describe(const QList<SSEParser::Event> &events)
{
    QStringList list;
    for (const SSEParser::Event &event : events)
        list.append(event.name + u'|' + event.data);
    return list;
}

// A "data:" line of exactly `bytes` bytes before its line end.
QByteArray dataLine(qsizetype bytes, const QByteArray &end = "\n")
{
    // The prefix "data: " takes 6 bytes, so the length must be at least 6. A length of 16 leaves
    // 10 x's, and a length of 10 leaves 4.
    return "data: " + QByteArray(bytes - 6, 'x') + end;
}

// Holds the result of one complete read, so that different piece sizes can be compared by value.
struct Outcome
{
    QStringList events;
    QString failure; // empty: none
};

// The piece size must be above zero, or the loop would not move on. The last piece is cut to what
// is left: 17 bytes in sevens go in as 7, 7 and 3.
Outcome read(const QByteArray &bytes, qsizetype piece)
{
    SSEReader reader(lineBound, eventBound, answerBound);
    QList<SSEParser::Event> events;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        events += reader.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
    // This is called after a failure too, and must then add nothing to the events already
    // collected.
    events += reader.finish();
    return {describe(events), reader.failure().value_or(QString())};
}

} // namespace

class SSEReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The bounds hold at their size and fail one byte over, as soon as the bytes arrive
    // (an unfinished line counts); the events before the failure are kept, none after.
    void boundsOfLinesAndEvents_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("failure"); // "line", "event", "answer" or empty
        const QString fourX = QString(4, u'x');
        const QString fourLines = QStringList(4, fourX).join(u'\n');
        QTest::newRow("within both") << QByteArray("data: abc\n\n") << QStringList{"message|abc"} << QString();
        QTest::newRow("line at its bound") << dataLine(lineBound) + "\n" << QStringList{"message|" + QString(10, u'x')}
                                           << QString();
        QTest::newRow("line one over") << dataLine(lineBound + 1) + "\n" << QStringList() << "line";
        QTest::newRow("unfinished line one over") << dataLine(lineBound + 1, {}) << QStringList() << "line";
        // Four lines of 10 bytes make exactly 40, the event bound. Their line feeds are left out,
        // or the sum would be 44.
        QTest::newRow("event at its bound") << dataLine(10).repeated(4) + "\n" << QStringList{"message|" + fourLines}
                                            << QString();
        // The four lines use up all 40 bytes, so even the first byte of the fifth line goes over.
        QTest::newRow("event one over") << dataLine(10).repeated(4) + "data:\n\n" << QStringList() << "event";
        // The sum is 30 + 11 = 41 bytes, and the failure must not wait for the end of the last
        // line.
        QTest::newRow("event over in an unfinished line")
            << dataLine(10).repeated(3) + "data: 12345" << QStringList() << "event";
        // Fed one byte at a time, the CR after the fortieth byte arrives without its LF. It must
        // not be counted as byte 41 in the meantime.
        QTest::newRow("line ends are not counted") << dataLine(10, "\r\n").repeated(4) + "\r\n"
                                                   << QStringList{"message|" + fourLines} << QString();
        // Each comment is 7 bytes long, and the sixth brings the event to 42. Comments yield no
        // data, yet they cannot go on without limit.
        QTest::newRow("comments count") << QByteArray(": 45678\n").repeated(6) + "data: a\n\n" << QStringList()
                                        << "event";
        // Each event fills its 40 bytes. With line ends the two take 90 bytes, so the answer bound
        // of 100 is not what this row meets.
        QTest::newRow("a blank line starts a new event")
            << dataLine(10).repeated(4) + "\n" + dataLine(10).repeated(4) + "\n"
            << QStringList{"message|" + fourLines, "message|" + fourLines} << QString();
        // The fifth long line takes the second event to 50 bytes. The whole input is only 87
        // bytes, so the failure is the event's and not the answer's.
        QTest::newRow("events before the failure are kept")
            << "event: delta\ndata: a\n\n" + dataLine(10).repeated(5) + "\n" + "data: b\n\n"
            << QStringList{"delta|a"} << "event";
        // Nine events of 11 bytes, 99 in all.
        const QByteArray nine = QByteArray("data: abc\n\n").repeated(9);
        const QStringList nineEvents(9, QStringLiteral("message|abc"));
        // The colon is byte 100. It opens a comment, so it adds no event.
        QTest::newRow("answer at its bound") << nine + ":" << nineEvents << QString();
        // Two bare line feeds bring the total to 101, so blank lines count towards the answer
        // although they add nothing to an event.
        QTest::newRow("answer one over") << nine + "\n\n" << nineEvents << "answer";
        // The tenth event is well within its own bound, but its second byte is byte 101 of the
        // answer.
        QTest::newRow("answer over inside an event") << nine + "data: abc\n\n" << nineEvents << "answer";
    }
    void boundsOfLinesAndEvents()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, events);
        QFETCH(QString, failure);
        // The casts give all three values one type, which the braced list needs. Sevens make the
        // cuts fall at changing places in the lines.
        for (const qsizetype piece : {bytes.size(), qsizetype(1), qsizetype(7)}) {
            const Outcome outcome = read(bytes, piece);
            QCOMPARE(outcome.events, events);
            // This comes before the search for the word, so a row that expects no failure also
            // rejects an unexpected one.
            QCOMPARE(outcome.failure.isEmpty(), failure.isEmpty());
            if (!failure.isEmpty())
                QVERIFY2(outcome.failure.contains(failure), qPrintable(outcome.failure));
        }
    }

    // After a failure nothing more is read, however well formed.
    void nothingIsReadAfterAFailure()
    {
        // The answer bound is left at its default here; the line bound alone causes the failure.
        SSEReader reader(lineBound, eventBound);
        QVERIFY(reader.feed(dataLine(lineBound + 1)).isEmpty());
        QVERIFY(reader.failure());
        // These bytes would make an event in a new reader, so the empty result comes from the
        // earlier failure.
        QVERIFY(reader.feed("data: a\n\n").isEmpty());
        QVERIFY(reader.finish().isEmpty());
    }
};

FEXLO_TEST(SSEReaderTest)
#include "SSEReaderTest.moc"
