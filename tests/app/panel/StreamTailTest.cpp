#include "app/panel/StreamTail.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

using Kind = StreamTail::Change::Kind;
Q_DECLARE_METATYPE(Kind)

namespace {
// The shown text without its ellipsis is the end of the answer.
bool showsTheEndOf(const StreamTail &tail, const QString &streamed)
{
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
        QTest::newRow("a new answer of the same length")
            << QStringList{"I went", "We went"} << Kind::replace << "We went" << "We went";
        QTest::newRow("a new answer that starts alike and is longer")
            << QStringList{"I went", "I want more"} << Kind::replace << "I want more" << "I want more";
        QTest::newRow("a shorter answer") << QStringList{"I went home", "I went"} << Kind::replace << "I went"
                                          << "I went";
        QTest::newRow("cleared for the next run") << QStringList{"I went", ""} << Kind::replace << "" << "";
        QTest::newRow("twice keep, whole")
            << QStringList{"one two", "one two three fourth"} << Kind::append << " three fourth"
            << "one two three fourth";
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
        for (const QString &look : std::as_const(looks))
            change = tail.follow(look);
        QCOMPARE(change.kind, kind);
        QCOMPARE(change.text, text);
        QCOMPARE(tail.shown(), shown);
        QVERIFY(showsTheEndOf(tail, looks.last()));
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
