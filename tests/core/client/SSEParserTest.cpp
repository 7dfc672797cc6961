/*
 * Checks how SSEParser turns a byte stream into named events, whatever the size of the pieces it
 * arrives in. Each table row holds raw bytes, the events they must give and how many of those wait
 * for finish(). One test method runs the row through fresh parsers: whole, with CR LF endings,
 * byte by byte and cut in two at each position. The remaining tests cover state: what finish()
 * clears, what a copy shares, and how long input adds up. Events are compared as text, with feed()
 * results placed before those of finish().
 */
#include "core/client/SSEParser.h"
#include "tests/support/TestRegistry.h"

namespace {

// "name|data" per event, so a failing row prints what it got.
QStringList describe(const QList<SSEParser::Event> &events)
{
    QStringList list;
    for (const SSEParser::Event &event : events)
        list.append(event.name + u'|' + event.data);
    return list;
}

// Events from finish() go last because it delivers what the fed bytes left open. The parser is
// local, so no state passes from one call to the next.
QList<SSEParser::Event> feedWhole(const QByteArray &bytes)
{
    SSEParser parser;
    QList<SSEParser::Event> events = parser.feed(bytes);
    return events + parser.finish();
}

// Every LF that has no CR before it gets one.
QByteArray withCrlf(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        // The test for k == 0 comes first, so the byte before the array is not read. An LF that
        // already has its CR is left alone: "a\n\r\n" becomes "a\r\n\r\n", not "a\r\n\r\r\n".
        if (bytes[k] == '\n' && (k == 0 || bytes[k - 1] != '\r'))
            out.append('\r');
        out.append(bytes[k]);
    }
    return out;
}

} // namespace

class SSEParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A row's bytes are used in several forms by cases(), so its expected list must hold for LF
    // and CR LF endings alike. An event without an "event" field is expected under the name
    // "message".
    void cases_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        // How many of the expected events only finish() delivers when the bytes come whole.
        QTest::addColumn<int>("fromFinish");

        QTest::newRow("named event") << QByteArray("event: delta\ndata: hello\n\n") << QStringList{"delta|hello"} << 0;
        QTest::newRow("no space after colon") << QByteArray("data:hello\n\n") << QStringList{"message|hello"} << 0;
        // One space after the colon belongs to the syntax and is removed; a second one is part of
        // the value.
        QTest::newRow("two spaces keep one") << QByteArray("data:  hello\n\n") << QStringList{"message| hello"} << 0;
        QTest::newRow("two data lines") << QByteArray("data: a\ndata: b\n\n") << QStringList{"message|a\nb"} << 0;
        // A field name alone counts as a data line with an empty value. That still makes an event,
        // unlike a block with no data line.
        QTest::newRow("data without colon") << QByteArray("data\n\n") << QStringList{"message|"} << 0;
        QTest::newRow("data with empty value") << QByteArray("data:\n\n") << QStringList{"message|"} << 0;
        // The values are "", "" and "x". Joined by LF they give two line feeds and then x, so
        // empty data lines are not skipped.
        QTest::newRow("empty data lines join") << QByteArray("data:\ndata\ndata: x\n\n") << QStringList{"message|\n\nx"} << 0;
        // The first blank line sends nothing because there was no data, but it still clears the
        // name. Otherwise the second event would be called delta.
        QTest::newRow("event without data, then unnamed")
            << QByteArray("event: delta\n\ndata: x\n\n") << QStringList{"message|x"} << 0;
        QTest::newRow("empty event value clears the name")
            << QByteArray("event: delta\nevent:\ndata: x\n\n") << QStringList{"message|x"} << 0;
        QTest::newRow("last event name wins") << QByteArray("event: a\nevent: b\ndata: x\n\n") << QStringList{"b|x"} << 0;
        QTest::newRow("comment, id and retry change nothing")
            << QByteArray(": keep-alive\nid: 7\nretry: 10\nevent: result\nid\ndata: {}\nretry\n\n") << QStringList{"result|{}"} << 0;
        QTest::newRow("field names are case-sensitive") << QByteArray("Data: x\n\n") << QStringList{} << 0;
        QTest::newRow("unknown field") << QByteArray("dat: x\n\n") << QStringList{} << 0;
        QTest::newRow("value keeps later colons") << QByteArray("data: a: b:c\n\n") << QStringList{"message|a: b:c"} << 0;
        QTest::newRow("CR inside a line stays") << QByteArray("data: a\rb\n\n") << QStringList{"message|a\rb"} << 0;
        // Of "a\r\r\n" the LF and the CR right before it form the line end, and the other CR stays
        // in the value.
        QTest::newRow("only the last CR is dropped") << QByteArray("data: a\r\r\n\n") << QStringList{"message|a\r"} << 0;
        // A CR alone ends no line, so the whole input stays one open data line until finish().
        // There the last CR is dropped and the three before it are kept.
        QTest::newRow("CR-only endings are one line at finish")
            << QByteArray("data: a\r\rdata: b\r\r") << QStringList{"message|a\r\rdata: b\r"} << 1;
        QTest::newRow("unterminated data line") << QByteArray("data: tail") << QStringList{"message|tail"} << 1;
        QTest::newRow("no closing empty line") << QByteArray("event: done\ndata: {}\n") << QStringList{"done|{}"} << 1;
        // The CR left over after the LF is an open line. Once finish() drops that CR, the line is
        // empty and closes the event.
        QTest::newRow("unfinished lone CR dispatches") << QByteArray("data: x\n\r") << QStringList{"message|x"} << 1;
        QTest::newRow("two events") << QByteArray("event: delta\ndata: I \n\nevent: delta\ndata: went\n\n")
                                    << QStringList{"delta|I ", "delta|went"} << 0;
        // The literal is split after \xff because a hex escape takes every hex digit that follows,
        // and b is one.
        QTest::newRow("invalid UTF-8 becomes U+FFFD")
            << QByteArray("data: a\xff" "b\n\ndata: ok\n\n") << QStringList{QStringLiteral("message|a\uFFFDb"), "message|ok"} << 0;
        // The byte C3 announces a two-byte character, but "(" cannot continue it. Only C3 is
        // replaced, and "(" is kept.
        QTest::newRow("truncated sequence") << QByteArray("data: \xc3(\n\n") << QStringList{QStringLiteral("message|\uFFFD(")} << 0;
        QTest::newRow("truncated sequence in the name is one U+FFFD") << QByteArray("event: \xe2\x82\n" "data: x\n\n")
                                                   << QStringList{QStringLiteral("\uFFFD|x")} << 0;
        // These characters take two, three and four bytes. The byte-by-byte run in cases() cuts
        // through each of them, so a parser that decoded every piece on its own would fail here.
        QTest::newRow("multibyte text") << QByteArray("data: \xc5\x9f\xe2\x86\x92\xf0\x9f\x98\x80\n\n")
                                        << QStringList{QStringLiteral("message|\u015F\u2192\U0001F600")} << 0;
        // The bytes CC 81 are U+0301, which combines with the colon before it. The line then has
        // no separator, its whole text is an unknown field name, and no data is collected.
        QTest::newRow("colon joined to a combining mark is no separator")
            << QByteArray("data:\xcc\x81x\n\n") << QStringList{} << 0;
        QTest::newRow("space joined to a combining mark is kept")
            << QByteArray("data: \xcc\x81x\n\n") << QStringList{QStringLiteral("message| \u0301x")} << 0;
        QTest::newRow("comment colon joined to a mark is a field")
            << QByteArray(":\xcc\x81\ndata: x\n\n") << QStringList{"message|x"} << 0;
        // The length is given because a QByteArray built from a plain char pointer stops at the
        // first NUL. The 11 bytes are "data: a", the NUL, "b" and two line feeds.
        QTest::newRow("NUL bytes are kept") << QByteArray("data: a\0b\n\n", 11) << QStringList{QString("message|a") + QChar(0) + "b"} << 0;
        QTest::newRow("byte order mark at the stream's start is dropped")
            << QByteArray("\xef\xbb\xbf" "data: a\n\n") << QStringList{"message|a"} << 0;
        // The second mark becomes part of the field name, which is then no longer "data", so the
        // line is ignored.
        QTest::newRow("only the first mark of the stream is dropped")
            << QByteArray("\xef\xbb\xbf\xef\xbb\xbf" "data: a\n\n") << QStringList{} << 0;
        QTest::newRow("U+FEFF at a later line's start belongs to the field name")
            << QByteArray("data: a\n\xef\xbb\xbf" "data: b\n\n") << QStringList{"message|a"} << 0;
        QTest::newRow("U+FEFF at the start of a value is kept")
            << QByteArray("data: \xef\xbb\xbf" "x\n\n") << QStringList{QStringLiteral("message|\uFEFFx")} << 0;
        // The invalid byte FF turns into U+FFFD without affecting the valid three-byte mark in
        // front of it.
        QTest::newRow("U+FEFF beside an invalid byte is kept")
            << QByteArray("data: a\xef\xbb\xbf\xff\n\n") << QStringList{QStringLiteral("message|a\uFEFF\uFFFD")} << 0;
        QTest::newRow("empty input") << QByteArray() << QStringList{} << 0;
        QTest::newRow("only blank lines") << QByteArray("\n\n\r\n") << QStringList{} << 0;
    }

    // The same expected list is checked against each way of delivering the bytes, with a new
    // parser every time, so a failure in one way cannot disturb the next.
    void cases()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QFETCH(int, fromFinish);

        {
            SSEParser parser;
            const QList<SSEParser::Event> fed = parser.feed(bytes);
            const QList<SSEParser::Event> finished = parser.finish();
            QCOMPARE(describe(fed + finished), expected);
            // The count shows that events are handed out in time. A parser that held a closed
            // event back until finish() would pass the comparison above and fail here.
            QCOMPARE(finished.size(), fromFinish);
        }

        // Line endings of CR LF give the same events.
        const QByteArray crlf = withCrlf(bytes);
        QCOMPARE(describe(feedWhole(crlf)), expected);

        // The boundaries of the pieces do not matter: one byte per call, and every split point.
        for (const QByteArray &input : {bytes, crlf}) {
            SSEParser parser;
            QList<SSEParser::Event> events;
            // The view points at the loop variable, whose value changes on the next pass. The
            // parser must therefore keep its own copy of an unfinished line.
            for (char byte : input)
                events += parser.feed(QByteArrayView(&byte, 1));
            events += parser.finish();
            QCOMPARE(describe(events), expected);

            // Both ends are included, so one of the two pieces may be empty. An input of 12 bytes
            // gives 13 splits, and an empty input gives one.
            for (qsizetype split = 0; split <= input.size(); ++split) {
                SSEParser parser;
                QList<SSEParser::Event> events = parser.feed(input.left(split));
                events += parser.feed(input.mid(split));
                events += parser.finish();
                // A plain comparison is used so that the message can name the split that failed,
                // which a QCOMPARE inside the loop would not show.
                if (describe(events) != expected)
                    QFAIL(qPrintable(QStringLiteral("split at %1 gave: %2").arg(split).arg(describe(events).join(u','))));
            }
        }
    }

    void finishOnAFreshParserIsEmpty()
    {
        SSEParser parser;
        QVERIFY(parser.finish().isEmpty());
        QVERIFY(parser.finish().isEmpty());
    }

    // One parser is used throughout, so each step would show a name, data line or unfinished line
    // left over from the stream before.
    void finishResetsEverything()
    {
        SSEParser parser;
        QVERIFY(parser.feed("event: result\n").isEmpty());
        QVERIFY(parser.finish().isEmpty()); // a name without data is no event
        // The event is called "message", which proves that the name "result" did not outlive
        // finish().
        QCOMPARE(describe(parser.feed("data: x\n\n")), QStringList{"message|x"});

        // The last line has no line end, so finish() must first take it in as a data line and then
        // close the event with both values.
        QVERIFY(parser.feed("event: delta\ndata: a\ndata: b").isEmpty());
        QCOMPARE(describe(parser.finish()), QStringList{"delta|a\nb"});
        QVERIFY(parser.feed("data: c").isEmpty());
        // The first LF ends "data: c" from the call before, and the second closes the event. Only
        // c arrives, so nothing of a, b or delta is left.
        QCOMPARE(describe(parser.feed("\n\n")), QStringList{"message|c"});

        // A new stream may open with a byte order mark again.
        QVERIFY(parser.finish().isEmpty());
        QCOMPARE(describe(parser.feed("\xef\xbb\xbf" "data: d\n\n")), QStringList{"message|d"});
    }

    void copiesAreIndependent()
    {
        SSEParser first;
        QVERIFY(first.feed("event: delta\ndata: a").isEmpty());
        // The copy is made in the middle of a line, so it must carry the name and the unfinished
        // text. The line feeds given to the first parser must not reach it, or "b" would start a
        // new line and not complete "ab".
        SSEParser second = first;
        QCOMPARE(describe(first.feed("\n\n")), QStringList{"delta|a"});
        QCOMPARE(describe(second.feed("b\n\n")), QStringList{"delta|ab"});
    }

    void longLinesAndManyDataLines()
    {
        const QByteArray big(1 << 20, 'x');
        SSEParser parser;
        QByteArray stream = "data: " + big + "\n";
        for (int k = 0; k < 1000; ++k)
            stream += "data: \n";
        const QList<SSEParser::Event> events = parser.feed(stream + "\n");
        QCOMPARE(events.size(), 1);
        // Each of the 1000 empty data lines adds only the LF that joins it. The size is 1048576 +
        // 1000 = 1049576 characters.
        QCOMPARE(events[0].data.size(), big.size() + 1000);
        QVERIFY(events[0].data.startsWith(QString::fromLatin1(big)));
    }

    void eventEquality()
    {
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QVERIFY((SSEParser::Event{"delta", "a"} == SSEParser::Event{"delta", "a"}));
        QVERIFY(!(SSEParser::Event{"delta", "a"} == SSEParser::Event{"result", "a"}));
        QVERIFY(!(SSEParser::Event{"delta", "a"} == SSEParser::Event{"delta", "b"}));
    }
};

// The .moc file below holds the meta-object code for the Q_OBJECT class defined here, so it has to
// be included after the class.
FEXLO_TEST(SSEParserTest)
#include "SSEParserTest.moc"
