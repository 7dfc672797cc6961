/*
 * Checks which drills are chosen for a session, which mistake category counts as the current gap,
 * and how a running queue repeats missed items. The plan rows give a pool, a gap and a count, and
 * compare the ids in the order they are returned. The gap rows use local calendar days in two time
 * zones. The queue tests step one object through a session and look at its items and position
 * after each answer, so their steps depend on order.
 */
#include "core/learning/DrillPlanner.h"
#include "core/learning/DrillQueue.h"
#include "tests/core/learning/LearningTestSupport.h"
#include "tests/support/TestRegistry.h"

using LearningTest::at;
using LearningTest::calendar;
using Candidate = DrillPlanner::Candidate;

// These declarations make the types known to Qt's meta-type system, which carries them from the
// data columns to QFETCH. They stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Candidate>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The time is 09:00, so an item due on day 0 at midnight is already due, while one for day 1 is
// not.
const QDateTime kNow(QDate(2026, 5, 20), QTime(9, 0), QTimeZone::utc());

// A candidate due `day` days from 20 May 00:00 UTC (negative: earlier).
Candidate item(const QString &id, const QString &category, int day, qint64 weight = 1)
{
    const QDateTime due(QDate(2026, 5, 20).addDays(day), QTime(0, 0), QTimeZone::utc());
    // The card's numbers are ease, interval in days, repetitions and lapses. They are the same for
    // all candidates, so only category, due time and weight can decide the plan.
    return Candidate{id, category, ReviewCard(2.5, 1, 1, 0, due), weight};
}

MistakeSample sample(const QString &category, const QDateTime &date, qint64 count = 1)
{
    MistakeSample s;
    s.category = category;
    s.date = date;
    s.count = count;
    return s;
}

} // namespace

class DrillPlannerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A gap reserves places for its category, the remaining places are filled from the pool, and
    // the result comes back in pool order.
    void plan_data()
    {
        QTest::addColumn<QList<Candidate>>("candidates");
        QTest::addColumn<std::optional<QString>>("gap");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("includeNotDue");
        QTest::addColumn<QStringList>("expected");
        const std::optional<QString> none;
        const QString article = QStringLiteral("article.missing");
        // C was due a day earlier and leads despite its low weight. A and B are due together, so B
        // with weight 5 goes before A with weight 1.
        QTest::newRow("due order: due, then weight")
            << QList<Candidate>{item("A", "x", 0, 1), item("B", "x", 0, 5), item("C", "x", -1, 1)} << none << 3
            << false << QStringList{"C", "B", "A"};
        QTest::newRow("equal due and weight keep input order")
            << QList<Candidate>{item("A", "x", 0), item("B", "x", 0), item("C", "x", 0)} << none << 3 << false
            << QStringList{"A", "B", "C"};
        // Two of the three places go to the gap, here Y and W, and X fills the third as the
        // earliest one left. Without the gap Z would come in place of W. The result follows due
        // order, so X stands first although it was added by the fill.
        QTest::newRow("gap share, then pool order")
            << QList<Candidate>{item("X", "verb.form", -4), item("Y", article, -3), item("Z", "plural", -2),
                                item("W", article, -1)}
            << std::optional<QString>(article) << 3 << false << QStringList{"X", "Y", "W"};
        // The gap's share is a minimum, not a limit. After G1 and G2 the fill takes the earliest
        // one left, which is G3 and not X.
        QTest::newRow("third place may be a third gap item")
            << QList<Candidate>{item("G1", article, -4), item("G2", article, -3), item("G3", article, -2),
                                item("X", "plural", -1)}
            << std::optional<QString>(article) << 3 << false << QStringList{"G1", "G2", "G3"};
        // Due order alone would give A, B, C, D and G1. The gap reserves three places, so G2 and
        // G3 replace C and D.
        QTest::newRow("gap of five takes three")
            << QList<Candidate>{item("A", "x", -9), item("B", "x", -8), item("C", "x", -7), item("D", "x", -6),
                                item("G1", article, -5), item("G2", article, -4), item("G3", article, -3),
                                item("G4", article, -2)}
            << std::optional<QString>(article) << 5 << false << QStringList{"A", "B", "G1", "G2", "G3"};
        QTest::newRow("gap of two takes one")
            << QList<Candidate>{item("A", "x", -3), item("B", "x", -2), item("G", article, -1)}
            << std::optional<QString>(article) << 2 << false << QStringList{"A", "G"};
        // Places reserved for a gap that has no items are not lost; the fill uses them all.
        QTest::newRow("gap without candidates")
            << QList<Candidate>{item("A", "x", -2), item("B", "y", -1), item("C", "z", 0), item("D", "z", 0)}
            << std::optional<QString>(article) << 3 << false << QStringList{"A", "B", "C"};
        // B's category differs in the case of one letter, so it gets no reserved place, and A is
        // taken as the earlier one.
        QTest::newRow("gap matches exactly") << QList<Candidate>{item("A", "x", -2), item("B", "Article.missing", -1)}
                                             << std::optional<QString>(article) << 1 << false << QStringList{"A"};
        QTest::newRow("nothing due") << QList<Candidate>{item("A", "x", 2), item("B", "x", 1)} << none << 3 << false
                                     << QStringList{};
        // B is one day away and leads. A and C are both two days away and keep their input order,
        // although C weighs 9. D is cut off by the count of 3.
        QTest::newRow("practice anyway: earliest first, ties in input order, weight ignored")
            << QList<Candidate>{item("A", "x", 2, 1), item("B", "x", 1, 1), item("C", "x", 2, 9), item("D", "x", 3)}
            << none << 3 << true << QStringList{"B", "A", "C"};
        QTest::newRow("practice anyway after the due ones")
            << QList<Candidate>{item("later", "x", 5), item("due", "x", -1), item("soon", "x", 1)} << none << 3 << true
            << QStringList{"due", "soon", "later"};
        QTest::newRow("count zero") << QList<Candidate>{item("A", "x", -1)} << std::optional<QString>(article) << 0
                                    << true << QStringList{};
        QTest::newRow("empty pool") << QList<Candidate>{} << std::optional<QString>(article) << 3 << true
                                    << QStringList{};
        QTest::newRow("fewer than wanted") << QList<Candidate>{item("A", "x", -1)} << none << 3 << false
                                           << QStringList{"A"};
        // Both A entries are equal in every field and fill one place together, so the plan stays
        // shorter than the count of 3.
        QTest::newRow("equal candidates are taken once by the fill")
            << QList<Candidate>{item("A", "x", -2), item("A", "x", -2), item("B", "x", -1)} << none << 3 << false
            << QStringList{"A", "B"};
    }
    void plan()
    {
        QFETCH(QList<Candidate>, candidates);
        QFETCH(std::optional<QString>, gap);
        QFETCH(int, count);
        QFETCH(bool, includeNotDue);
        QFETCH(QStringList, expected);
        QCOMPARE(DrillPlanner::plan(candidates, gap, kNow, count, includeNotDue), expected);
    }

    // In New York the clocks change on 8 March 2026, inside the 14 days that end on 15 March. One
    // of those days has only 23 hours.
    void currentGap_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("today");
        QTest::newRow("istanbul") << QByteArray("Europe/Istanbul") << QDate(2026, 5, 20);
        QTest::newRow("new york across spring change") << QByteArray("America/New_York") << QDate(2026, 3, 15);
    }
    void currentGap()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, today);
        const Calendar cal = calendar(zone);
        // Noon separates whole local days from elapsed hours. Going back 14 times 24 hours would
        // let in the sample from 23:59 fourteen days ago, which must stay out.
        const QDateTime now = at(zone, today, QTime(12, 0));
        QCOMPARE(DrillPlanner::currentGap({}, now, cal), std::optional<QString>());
        // The old plural sample would win with 10 if it counted. Inside the window verb.form has 3
        // and article.missing has 2 + 1 = 3, so the counts of one category are added up and the
        // tie goes to article.missing.
        const QList<MistakeSample> samples{
            sample("plural", at(zone, today.addDays(-14), QTime(23, 59)), 10), // outside the 14 days
            sample("verb.form", at(zone, today.addDays(-13)), 3),
            sample("article.missing", at(zone, today), 2),
            sample("article.missing", at(zone, today.addDays(-1)), 1),
        };
        QCOMPARE(DrillPlanner::currentGap(samples, now, cal), std::optional<QString>("article.missing"));
        // Samples that all lie before the window give the same result as no samples.
        const QList<MistakeSample> onlyOld{sample("plural", at(zone, today.addDays(-20)), 4)};
        QCOMPARE(DrillPlanner::currentGap(onlyOld, now, cal), std::optional<QString>());
    }

    // The argument of advance() says whether the current item was missed. The queue grows with a
    // first miss, but uniqueCount() still counts the four different items.
    void queueRetestsAFirstMissOnce()
    {
        DrillQueue queue({"A", "B", "C", "D"});
        QCOMPARE(queue.current(), std::optional<QString>("A"));
        queue.advance(true);
        // A was missed at index 0 and goes in again at index 3, so two other items come between
        // the miss and the retest.
        QCOMPARE(queue.items(), (QStringList{"A", "B", "C", "A", "D"}));
        QCOMPARE(queue.position(), 1);
        QCOMPARE(queue.uniqueCount(), 4);
        queue.advance(false); // B
        queue.advance(false); // C
        QCOMPARE(queue.current(), std::optional<QString>("A"));
        queue.advance(true); // the retest missed again: not put back a third time
        QCOMPARE(queue.items(), (QStringList{"A", "B", "C", "A", "D"}));
        // D is the last item, so the usual gap of two cannot be kept and the retest is added at
        // the end.
        queue.advance(true); // D, first miss, nothing after it: retested at the end
        QCOMPARE(queue.items(), (QStringList{"A", "B", "C", "A", "D", "D"}));
        queue.advance(false);
        QVERIFY(queue.isFinished());
        QCOMPARE(queue.current(), std::optional<QString>());
        const DrillQueue finished = queue;
        // Advancing a finished queue changes nothing. The copy taken before the call proves this
        // for the items and position together.
        queue.advance(true);
        QCOMPARE(queue, finished);
    }

    void queueRetestNearTheEnd()
    {
        DrillQueue queue({"A", "B"});
        queue.advance(false);
        // B is missed at index 1 with nothing behind it, so it comes straight back at index 2 and
        // the queue is not finished yet.
        queue.advance(true);
        QCOMPARE(queue.items(), (QStringList{"A", "B", "B"}));
        QCOMPARE(queue.position(), 2);
        QCOMPARE(queue.current(), std::optional<QString>("B"));
        QVERIFY(!queue.isFinished());
    }

    void emptyQueueIsFinished()
    {
        DrillQueue queue(QStringList{});
        QVERIFY(queue.isFinished());
        // Even a reported miss leaves the position at 0, because there is no current item to
        // repeat.
        queue.advance(true);
        QCOMPARE(queue.position(), 0);
        QCOMPARE(queue.uniqueCount(), 0);
        QVERIFY(DrillQueue({"A"}) != DrillQueue({"B"}));
    }
};

FEXLO_TEST(DrillPlannerTest)
#include "DrillPlannerTest.moc"
