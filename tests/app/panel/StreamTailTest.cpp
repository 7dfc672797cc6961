/*
 * Checks how a growing answer is turned into a short visible tail and into changes a view can
 * apply. At each look `follow` takes the whole answer so far and returns nothing to do, text to
 * append or a full replacement; `shown` and `pieces` then give the resulting state. A tail
 * compares each look with the one before, so the order of looks decides the outcome and each test
 * row builds its own tail. Fixed rows pin single changes, generated texts compare the pieces with
 * a fresh cut by TextPieces, and the last test measures how much text is handed over.
 */
#include "app/panel/StreamTail.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

using Kind = StreamTail::Change::Kind;
Q_DECLARE_METATYPE(Kind)

namespace {
// The shown text without its ellipsis is the end of the answer.
bool showsTheEndOf(const StreamTail &tail, const QString &streamed)
{
    // The ellipsis is one character, so dropping one from the front leaves plain answer text. The
    // size test then demands that a tail without the mark is the whole answer: for "Hi there", a
    // bare "there" is its end and is still refused.
    QString shown = tail.shown();
    if (shown.startsWith(StreamTail::elision))
        shown.remove(0, 1);
    return streamed.endsWith(shown) && (shown.size() == streamed.size() || tail.shown().startsWith(StreamTail::elision));
}
} // namespace

class StreamTailTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The answer as it stood at each look, with keep 10 (the shown text is cut past 20
    // characters), and the change of the last look.
    void follow_data()
    {
        QTest::addColumn<QStringList>("looks");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the first piece") << QStringList{"I went"} << Kind::append << "I went" << "I went";
        QTest::newRow("growth appends only the new piece")
            << QStringList{"I went", "I went home"} << Kind::append << " home" << "I went home";
        QTest::newRow("several pieces between looks come as one")
            << QStringList{"I", "I went to the"} << Kind::append << " went to the" << "I went to the";
        QTest::newRow("the same answer again") << QStringList{"I went", "I went"} << Kind::none << "" << "I went";
        QTest::newRow("nothing yet") << QStringList{""} << Kind::none << "" << "";
        // Both answers have six characters, so equal length is not taken for an unchanged answer.
        QTest::newRow("a new answer of the same length")
            << QStringList{"I went", "We went"} << Kind::replace << "We went" << "We went";
        QTest::newRow("a new answer that starts alike and is longer")
            << QStringList{"I went", "I want more"} << Kind::replace << "I want more" << "I want more";
        QTest::newRow("a shorter answer") << QStringList{"I went home", "I went"} << Kind::replace << "I went"
                                          << "I went";
        // Emptying a filled tail is a replace with empty text, while an empty first look is none,
        // as in "nothing yet".
        QTest::newRow("cleared for the next run") << QStringList{"I went", ""} << Kind::replace << "" << "";
        QTest::newRow("twice keep, whole")
            << QStringList{"one two", "one two three fourth"} << Kind::append << " three fourth"
            << "one two three fourth";
        // The second look has 23 characters, over the limit of 20. Its last 10 are " four five";
        // the start moves past the leading space, which leaves 9 characters behind the ellipsis.
        QTest::newRow("growth past twice keep starts again near the end")
            << QStringList{"one two three four", "one two three four five"} << Kind::replace
            << QString(StreamTail::elision) + "four five" << QString(StreamTail::elision) + "four five";
        QTest::newRow("past twice keep, cut after a white space")
            << QStringList{"alpha beta gamma delta epsilon"} << Kind::replace
            << QString(StreamTail::elision) + "epsilon" << QString(StreamTail::elision) + "epsilon";
        QTest::newRow("after a cut, growth appends again")
            << QStringList{"alpha beta gamma delta epsilon", "alpha beta gamma delta epsilon zeta"}
            << Kind::append << " zeta" << QString(StreamTail::elision) + "epsilon zeta";
        QTest::newRow("a new answer after a cut, short")
            << QStringList{"alpha beta gamma delta epsilon", "Hi"} << Kind::replace << "Hi" << "Hi";
        QTest::newRow("no white space near the cut: cut at keep from the end")
            << QStringList{"abcdefghijklmnopqrstuvwxyz"} << Kind::replace
            << QString(StreamTail::elision) + "qrstuvwxyz" << QString(StreamTail::elision) + "qrstuvwxyz";
        // The last 10 of the 27 characters begin at the combining mark of q, so the start moves
        // forward to r and 9 letters remain.
        QTest::newRow("never inside a cluster")
            << QStringList{"abcdefghijklmnopq\u0301rstuvwxyz"} << Kind::replace
            << QString(StreamTail::elision) + "rstuvwxyz" << QString(StreamTail::elision) + "rstuvwxyz";
        QTest::newRow("never inside a surrogate pair")
            << QStringList{"abcdefghijklmnopq\U0001F600rstuvwxyz"} << Kind::replace
            << QString(StreamTail::elision) + "rstuvwxyz" << QString(StreamTail::elision) + "rstuvwxyz";
    }
    void follow()
    {
        QFETCH(QStringList, looks);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        StreamTail tail(10);
        StreamTail::Change change;
        // Only the last change survives the loop, so each row needs at least one look;
        // `looks.last()` below relies on that too.
        for (const QString &look : std::as_const(looks))
            change = tail.follow(look);
        QCOMPARE(change.kind, kind);
        QCOMPARE(change.text, text);
        QCOMPARE(tail.shown(), shown);
        QVERIFY(showsTheEndOf(tail, looks.last()));
    }

    // However the answer arrives, the shown text's pieces are those of cutting it whole
    // (bounded, a long word cut too), and a piece followed by another stays as it was
    // while the answer grows: only the last piece is laid out again.
    void piecesFollowTheAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("delta");
        QString prose;
        for (int k = 0; prose.size() < 3000; ++k)
            prose += QStringLiteral("word%1").arg(k % 13) + (k % 17 == 16 ? QStringLiteral(".\n\n") : k % 5 == 4 ? QStringLiteral(". ") : QStringLiteral(" "));
        QString word;
        // The emoji and the marked e take two UTF-16 units each. In steps of 5 the second look
        // ends after 10 units, between the halves of the first emoji (units 9 and 10), so the tail
        // also meets half characters.
        for (int k = 0; word.size() < 3000; ++k)
            word += k % 9 == 8 ? QStringLiteral("\U0001F600") : k % 7 == 6 ? QStringLiteral("e\u0301") : QString(QChar(u'a' + k % 26));
        QTest::newRow("prose in 7-character pieces") << prose << 7;
        QTest::newRow("prose in single characters") << prose.left(600) << 1;
        QTest::newRow("a long word in 5-character pieces") << word << 5;
        QTest::newRow("a long word amid prose, in 3-character pieces") << prose.left(300) + word.left(400) + " " + prose.left(200) << 3;
    }
    void piecesFollowTheAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(int, delta);
        constexpr qsizetype keep = 100;
        constexpr qsizetype size = 10;
        StreamTail tail(keep, size);
        QStringList before;
        for (qsizetype at = 0; at < answer.size(); at += delta) {
            const StreamTail::Change change = tail.follow(answer.left(at + delta));
            const QStringList pieces = tail.pieces();
            QStringList whole;
            // A fresh cut of the shown text, ellipsis included, is the yardstick for the pieces
            // the tail keeps from look to look.
            for (const TextPieces::Range &range : TextPieces::ranges(tail.shown(), size))
                whole.append(tail.shown().sliced(range.start, range.end - range.start));
            QCOMPARE(pieces, whole);
            for (const QString &piece : pieces)
                QVERIFY2(piece.size() <= 4 * size + 1, qPrintable(piece));
            // The last earlier piece may still grow, so it is left out; on the first look the
            // count would be -1 and is raised to 0.
            const qsizetype settled = std::max<qsizetype>(before.size() - 1, 0);
            // A replace may start the shown text elsewhere and shift the cuts, so only appends are
            // held to this. The smaller count keeps `first` in range; if pieces went missing, the
            // lists differ in length and the comparison fails.
            if (change.kind == StreamTail::Change::Kind::append)
                QCOMPARE(pieces.first(std::min(settled, pieces.size())), before.first(settled));
            before = pieces;
        }
        QVERIFY(!before.isEmpty());
        // An emptied tail has no pieces, although TextPieces itself gives one empty piece for an
        // empty text.
        QVERIFY(tail.follow(QString()).kind == StreamTail::Change::Kind::replace && tail.pieces().isEmpty());
    }

    // A long answer in 20-character pieces: what the view is handed stays a small multiple
    // of the answer's length, and what it shows stays bounded and is the answer's end.
    void aLongAnswerIsHandedOverInLinearWork_data()
    {
        QTest::addColumn<int>("chars");
        QTest::addColumn<int>("piece");
        QTest::newRow("100k in 20-character pieces") << 100'000 << 20;
        QTest::newRow("100k in single characters") << 100'000 << 1;
        QTest::newRow("20k in pieces longer than keep") << 20'000 << 2'500;
    }
    void aLongAnswerIsHandedOverInLinearWork()
    {
        QFETCH(int, chars);
        QFETCH(int, piece);
        QString answer;
        for (int k = 0; answer.size() < chars; ++k)
            answer += QStringLiteral("word%1 ").arg(k % 97);
        answer.truncate(chars);
        StreamTail tail;
        QString streamed;
        qsizetype handed = 0;
        qsizetype longestShown = 0;
        for (qsizetype at = 0; at < answer.size(); at += piece) {
            streamed += answer.mid(at, piece);
            // A cut leaves about keep characters, and about keep more must arrive before the next
            // one. For 100,000 characters in small pieces that makes up to 100,000 appended and
            // roughly as many resent, under the limit of 300,000; resending the whole answer at
            // each look of 20 would make about 250 million.
            handed += tail.follow(streamed).text.size();
            longestShown = std::max(longestShown, tail.shown().size());
        }
        QVERIFY(showsTheEndOf(tail, streamed));
        QVERIFY2(longestShown <= 2 * StreamTail::defaultKeep + piece + 1, qPrintable(QString::number(longestShown)));
        QVERIFY2(handed <= 3 * chars, qPrintable(QString::number(handed)));
    }
};

FEXLO_TEST(StreamTailTest)
#include "StreamTailTest.moc"
