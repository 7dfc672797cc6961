/*
 * Checks the lists of recent corrections, the moving of a selected row and the filter for ids to
 * import. The list tests label checks by id and compare only ids, which covers both the entries
 * that survive and their order. Blank corrections are left out of both lists, and newer entries
 * come first. The selection and import tests work on plain numbers and build no checks.
 */
#include "core/learning/RecentCheck.h"
#include "core/learning/SyncFilter.h"
#include "tests/core/learning/LearningTestSupport.h"
#include "tests/support/TestRegistry.h"

#include <limits>

using LearningTest::at;
using LearningTest::calendar;

namespace {

RecentCheck check(const QString &id, const QDateTime &date, const QString &corrected = QStringLiteral("Fixed."))
{
    return RecentCheck{id, date, QStringLiteral("orig"), corrected};
}

QStringList ids(const QList<RecentCheck> &checks)
{
    QStringList out;
    for (const RecentCheck &c : checks)
        out.append(c.id);
    return out;
}

using OptionalRow = std::optional<qsizetype>;

} // namespace

Q_DECLARE_METATYPE(OptionalRow)

class RecentCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void latest_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");
        // The limit applies after blank corrections are removed. Cutting to three first would keep
        // empty, blank and newest, of which only newest would survive.
        QTest::newRow("three") << 3 << QStringList{"newest", "tieA", "tieB"};
        QTest::newRow("more than there are") << 100 << QStringList{"newest", "tieA", "tieB", "oldest"};
        QTest::newRow("zero") << 0 << QStringList{};
    }
    void latest()
    {
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        const QDateTime base(QDate(2026, 5, 20), QTime(10, 0), QTimeZone::utc());
        // blank and empty have the latest dates but no visible correction; U+2028 is a line
        // separator and counts as whitespace. tieA and tieB share a date and keep their input
        // order.
        const QList<RecentCheck> checks{
            check("oldest", base.addSecs(-60)),
            check("tieA", base),
            check("blank", base.addSecs(600), QStringLiteral(" \n\t\u2028 ")),
            check("empty", base.addSecs(700), QString()),
            check("tieB", base),
            check("newest", base.addSecs(60)),
        };
        QCOMPARE(ids(RecentCheck::latest(checks, limit)), expected);
    }

    void today_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        const QByteArray ist("Europe/Istanbul");
        const QByteArray ny("America/New_York");
        QTest::newRow("istanbul") << ist << at(ist, QDate(2026, 5, 20), QTime(8, 0));
        // 1 November 2026 is 25 hours long in New York.
        QTest::newRow("new york autumn change") << ny << at(ny, QDate(2026, 11, 1), QTime(23, 30));
        // 03:00 is the first local time after the skipped hour, only two real hours after
        // midnight.
        QTest::newRow("new york spring change") << ny << at(ny, QDate(2026, 3, 8), QTime(3, 0));
    }
    void today()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        const Calendar cal = calendar(zone);
        // now is a UTC instant, so its own date can be a day ahead: 23:30 on 1 November in New
        // York is 04:30 UTC on 2 November.
        const QDate day = cal.dayOf(now);
        const QList<RecentCheck> checks{
            check("yesterday 23:59", at(zone, day.addDays(-1), QTime(23, 59))),
            check("midnight", at(zone, day)),
            check("blank", at(zone, day, QTime(1, 0)), QStringLiteral("  ")),
            check("late", at(zone, day, QTime(23, 59, 59))),
            check("tomorrow", at(zone, day.addDays(1))),
        };
        // late can lie after now and still belongs to today. In the autumn row midnight is 24.5
        // hours before now, so looking back a fixed 24 hours would lose it.
        QCOMPARE(ids(RecentCheck::today(checks, now, cal)), (QStringList{"late", "midnight"}));
    }

    void move_data()
    {
        QTest::addColumn<OptionalRow>("index");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("count");
        QTest::addColumn<OptionalRow>("expected");
        QTest::newRow("none, down") << OptionalRow() << 1 << 5 << OptionalRow(0);
        QTest::newRow("none, up") << OptionalRow() << -1 << 5 << OptionalRow(0);
        QTest::newRow("last, down") << OptionalRow(4) << 1 << 5 << OptionalRow(4);
        QTest::newRow("first, up") << OptionalRow(0) << -1 << 5 << OptionalRow(0);
        QTest::newRow("middle, down") << OptionalRow(2) << 1 << 5 << OptionalRow(3);
        QTest::newRow("middle, up") << OptionalRow(2) << -1 << 5 << OptionalRow(1);
        // The step is applied before clamping: 9 - 1 = 8 becomes 4, the last row. Clamping first
        // would give 4 - 1 = 3.
        QTest::newRow("stale row beyond the list") << OptionalRow(9) << -1 << 5 << OptionalRow(4);
        // Without rows there is nothing to select, so even a given index yields an empty result.
        QTest::newRow("no rows") << OptionalRow(0) << 1 << 0 << OptionalRow();
        QTest::newRow("no rows, none selected") << OptionalRow() << -1 << 0 << OptionalRow();
    }
    void move()
    {
        QFETCH(OptionalRow, index);
        QFETCH(int, step);
        QFETCH(int, count);
        QFETCH(OptionalRow, expected);
        QCOMPARE(RecentCheck::move(index, step, count), expected);
    }

    void importable_data()
    {
        QTest::addColumn<QList<qint64>>("remote");
        QTest::addColumn<QList<qint64>>("known");
        QTest::addColumn<QList<qint64>>("deleted");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("nothing known") << QList<qint64>{5, 3, 9} << QList<qint64>{} << QList<qint64>{}
                                       << QList<qint64>{5, 3, 9};
        // 2 is known and 4 is deleted, leaving 1 and 3. The deleted 7 matches nothing remote and
        // has no effect.
        QTest::newRow("known and deleted dropped") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{2}
                                                   << QList<qint64>{4, 7} << QList<qint64>{1, 3};
        QTest::newRow("repeats kept") << QList<qint64>{8, 8, 2} << QList<qint64>{2} << QList<qint64>{}
                                      << QList<qint64>{8, 8};
        QTest::newRow("empty") << QList<qint64>{} << QList<qint64>{1} << QList<qint64>{2} << QList<qint64>{};
    }
    void importable()
    {
        QFETCH(QList<qint64>, remote);
        QFETCH(QList<qint64>, known);
        QFETCH(QList<qint64>, deleted);
        QFETCH(QList<qint64>, expected);
        // known and deleted serve only for membership, so their order and repeats do not matter.
        // remote stays a list because its order and repeats carry over into the result.
        const QSet<qint64> knownSet(known.begin(), known.end());
        const QSet<qint64> deletedSet(deleted.begin(), deleted.end());
        QCOMPARE(SyncFilter::importable(remote, knownSet, deletedSet), expected);
    }
};

FEXLO_TEST(RecentCheckTest)
#include "RecentCheckTest.moc"
