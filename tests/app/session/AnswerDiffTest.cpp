#include "app/session/AnswerDiff.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

Q_DECLARE_METATYPE(AnswerDiff::State)

namespace {

// `words` words, every `every`-th of them changed in the corrected text.
std::pair<QString, QString> texts(int words, int every)
{
    QStringList text;
    QStringList corrected;
    for (int k = 0; k < words; ++k) {
        text.append(QStringLiteral("w%1").arg(k));
        corrected.append(k % every == 0 ? QStringLiteral("v%1").arg(k) : QStringLiteral("w%1").arg(k));
    }
    return {text.join(u' '), corrected.join(u' ')};
}

} // namespace

// The difference of an answer: at once when short, on a worker thread when long, never
// past its limit, and only ever the latest answer's.
class AnswerDiffTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void computes_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("every");
        QTest::addColumn<AnswerDiff::State>("atOnce");
        QTest::addColumn<AnswerDiff::State>("finally");
        QTest::addColumn<int>("maxEdits");
        QTest::newRow("short: at once") << 20 << 5 << AnswerDiff::State::ready << AnswerDiff::State::ready << 1000;
        QTest::newRow("long: in the background") << 3000 << 10 << AnswerDiff::State::computing
                                                 << AnswerDiff::State::ready << 1000;
        QTest::newRow("short, too many changes") << 20 << 1 << AnswerDiff::State::tooManyChanges
                                                 << AnswerDiff::State::tooManyChanges << 30;
        QTest::newRow("long, too many changes") << 3000 << 2 << AnswerDiff::State::computing
                                                << AnswerDiff::State::tooManyChanges << 1000;
    }
    void computes()
    {
        QFETCH(int, words);
        QFETCH(int, every);
        QFETCH(AnswerDiff::State, atOnce);
        QFETCH(AnswerDiff::State, finally);
        QFETCH(int, maxEdits);
        AnswerDiff diff(AnswerDiff::Limits{2000, maxEdits});
        QSignalSpy changed(&diff, &AnswerDiff::changed);
        const auto [text, corrected] = texts(words, every);
        diff.compute(text, corrected);
        QCOMPARE(diff.state(), atOnce);
        QVERIFY(AsyncTest::waitUntil([&] { return diff.state() != AnswerDiff::State::computing; }));
        QCOMPARE(diff.state(), finally);
        QCOMPARE(diff.tokens(), finally == AnswerDiff::State::ready ? WordDiff::diff(text, corrected)
                                                                     : QList<WordDiff::Token>());
        QCOMPARE(changed.size(), atOnce == finally ? 1 : 2);
    }

    void onlyTheLatestAnswerCounts()
    {
        AnswerDiff diff(AnswerDiff::Limits{2000, 100000});
        const auto first = texts(4000, 3);
        const auto second = texts(3000, 10);
        diff.compute(first.first, first.second);
        diff.compute(second.first, second.second);
        QVERIFY(AsyncTest::waitUntil([&] { return diff.state() == AnswerDiff::State::ready; }));
        QCOMPARE(diff.tokens(), WordDiff::diff(second.first, second.second));
        // A late result of the first never replaces it.
        QTest::qWait(200);
        QCOMPARE(diff.tokens(), WordDiff::diff(second.first, second.second));
    }

    void clearedWhileComputingStaysCleared()
    {
        AnswerDiff diff(AnswerDiff::Limits{2000, 100000});
        const auto [text, corrected] = texts(3000, 10);
        diff.compute(text, corrected);
        diff.clear();
        QCOMPARE(diff.state(), AnswerDiff::State::none);
        QTest::qWait(300);
        QCOMPARE(diff.state(), AnswerDiff::State::none);
        QVERIFY(diff.tokens().isEmpty());
    }

    // The work grows with the square of the changed words, so by default only a short
    // answer is compared on the calling thread: a 5,000-character answer written anew
    // (about 800 added words, some tens of milliseconds) goes to the worker.
    void byDefaultOnlyShortAnswersAreComparedAtOnce_data()
    {
        QTest::addColumn<int>("chars");
        QTest::addColumn<AnswerDiff::State>("atOnce");
        QTest::newRow("a sentence") << 200 << AnswerDiff::State::ready;
        QTest::newRow("5,000 characters") << 5000 << AnswerDiff::State::computing;
    }
    void byDefaultOnlyShortAnswersAreComparedAtOnce()
    {
        QFETCH(int, chars);
        QFETCH(AnswerDiff::State, atOnce);
        QString corrected;
        for (int k = 0; corrected.size() < chars; ++k)
            corrected += QStringLiteral("word%1 ").arg(k);
        AnswerDiff diff;
        diff.compute(QStringLiteral("we goed to the market"), corrected);
        QCOMPARE(diff.state(), atOnce);
        QVERIFY(AsyncTest::waitUntil([&] { return diff.state() == AnswerDiff::State::ready; }));
    }

    // The object may go while its worker still runs.
    void destroyedWhileComputing()
    {
        const auto [text, corrected] = texts(4000, 10);
        {
            AnswerDiff diff;
            diff.compute(text, corrected);
        }
        QTest::qWait(300);
    }
};

FEXLO_TEST(AnswerDiffTest)
#include "AnswerDiffTest.moc"
