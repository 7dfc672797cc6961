/*
 * Checks how dated mistake samples are grouped into categories with a count for the window, a
 * count for the equally long window before it, daily totals and examples. The tests construct a
 * profile from hand-made samples, a now, a window length, an example limit and a calendar, then
 * read its results. Helpers reduce categories and examples to string lists, so one comparison
 * covers both content and order.
 */
#include "core/learning/MistakeProfile.h"
#include "tests/core/learning/LearningTestSupport.h"
#include "tests/support/TestRegistry.h"

using LearningTest::at;
using LearningTest::calendar;

namespace {

// The original text serves as a label in these tests: originals() reads it back to show which
// samples became examples.
MistakeSample sample(const QString &category, const QDateTime &date, qint64 count = 1,
                     const QString &original = QString())
{
    MistakeSample s;
    s.category = category;
    s.date = date;
    s.original = original;
    s.count = count;
    return s;
}

QStringList keys(const QList<MistakeProfile::Category> &categories)
{
    QStringList out;
    for (const auto &category : categories)
        out.append(category.key);
    return out;
}

QStringList originals(const QList<MistakeSample> &samples)
{
    QStringList out;
    for (const auto &s : samples)
        out.append(s.original);
    return out;
}

} // namespace

class MistakeProfileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Today is the last day of the window; the window holds windowDays local days and the
    // previous window the same number just before. New York's window crosses its spring change.
    void windowBoundaries_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("today");
        QTest::newRow("istanbul 20 may") << QByteArray("Europe/Istanbul") << QDate(2026, 5, 20);
        QTest::newRow("new york across spring change") << QByteArray("America/New_York") << QDate(2026, 3, 15);
        QTest::newRow("berlin across spring change") << QByteArray("Europe/Berlin") << QDate(2026, 4, 5);
    }
    void windowBoundaries()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, today);
        // Today is one of the 14 days, hence 13 back: for 20 May the window starts on 7 May and
        // the previous one runs from 23 April to 6 May.
        const QDate start = today.addDays(-13);
        const QDate previousStart = start.addDays(-14);
        const QString key = QStringLiteral("article.missing");
        // The samples just outside carry 100 and 1000, so a leak shows at once in the sums. Those
        // inside add up to 3 + 4 + 5 = 12 for the window and 1 + 2 = 3 for the one before.
        const QList<MistakeSample> samples{
            sample(key, at(zone, previousStart.addDays(-1), QTime(23, 59)), 100, "too old"),
            sample(key, at(zone, previousStart), 1, "previous first"),
            sample(key, at(zone, start.addDays(-1), QTime(23, 59)), 2, "previous last"),
            sample(key, at(zone, start), 3, "window first"),
            sample(key, at(zone, today.addDays(-6), QTime(12, 0)), 4, "mid"),
            sample(key, at(zone, today, QTime(23, 59, 59)), 5, "today"),
            sample(key, at(zone, today.addDays(1)), 1000, "tomorrow"),
        };
        const QDateTime now = at(zone, today, QTime(8, 30));
        const MistakeProfile profile(samples, now, 14, 5, calendar(zone));
        QCOMPARE(profile.windowDays, 14);
        QCOMPARE(profile.total, 12);
        QCOMPARE(profile.categories.size(), 1);
        const MistakeProfile::Category &category = profile.categories.first();
        QCOMPARE(category.count, 12);
        QCOMPARE(category.previousCount, 3);
        QCOMPARE(category.trend(), 9);
        // Slot 0 is the oldest day and slot 13 is today, so the sample six days back lands in slot
        // 13 - 6 = 7. Days without samples stay in the list as zeros.
        QList<qint64> daily(14, 0);
        daily[0] = 3;
        daily[7] = 4;
        daily[13] = 5;
        QCOMPARE(category.daily, daily);
        // Newest first and only from the current window, although the limit of 5 leaves room for
        // the two previous samples.
        QCOMPARE(originals(category.examples), (QStringList{"today", "mid", "window first"}));
    }

    void categoriesAreOrderedByCountThenKey()
    {
        const Calendar utc;
        const QDateTime now(QDate(2026, 5, 20), QTime(12, 0), QTimeZone::utc());
        // The window sums are tense.past-simple 2 + 4 = 6, article.missing 1 + 3 = 4, verb.form 4
        // and word-order 3. The tie at 4 is settled by key, not by input order, in which verb.form
        // comes first. only.previous has nothing in the window, so it gets no category.
        const QList<MistakeSample> samples{
            sample("verb.form", now, 4),
            sample("tense.past-simple", now.addDays(-1), 2),
            sample("article.missing", now, 1),
            sample("tense.past-simple", now, 4),
            sample("article.missing", now.addDays(-2), 3),
            sample("only.previous", now.addDays(-20), 4),
            sample("word-order", now.addDays(-25), 5),
            sample("word-order", now, 3),
        };
        const MistakeProfile profile(samples, now, 14, 5, utc);
        QCOMPARE(keys(profile.categories),
                 (QStringList{"tense.past-simple", "article.missing", "verb.form", "word-order"}));
        QCOMPARE(keys(profile.top3()), (QStringList{"tense.past-simple", "article.missing", "verb.form"}));
        QCOMPARE(profile.categories[0].count, 6);
        QCOMPARE(profile.categories[3].trend(), -2);
        QCOMPARE(profile.total, 17);
        QVERIFY(!profile.isEmpty());
    }

    void canonicallyEquivalentKeysGroupTogether()
    {
        const Calendar utc;
        const QDateTime now(QDate(2026, 5, 20), QTime(12, 0), QTimeZone::utc());
        // The same letter as one code point and as u plus a combining diaeresis. The keys differ
        // code unit by code unit, so grouping them needs Unicode normalisation; the expected key
        // is the precomposed form.
        const MistakeProfile profile({sample(u"kelime.\u00FC"_qs, now), sample(u"kelime.u\u0308"_qs, now)}, now, 7, 5,
                                     utc);
        QCOMPARE(profile.categories.size(), 1);
        QCOMPARE(profile.categories.first().count, 2);
        QCOMPARE(profile.categories.first().key, u"kelime.\u00FC"_qs);
    }

    void examplesKeepTheNewest_data()
    {
        QTest::addColumn<int>("examples");
        QTest::addColumn<QStringList>("expected");
        // Only a and b, the oldest, are dropped. Having c before d rules out reversing an
        // ascending stable sort, which would swap the tied pair.
        QTest::newRow("five of seven") << 5 << QStringList{"g", "f", "e", "c", "d"};
        QTest::newRow("all") << 10 << QStringList{"g", "f", "e", "c", "d", "b", "a"};
        QTest::newRow("none") << 0 << QStringList{};
    }
    void examplesKeepTheNewest()
    {
        QFETCH(int, examples);
        QFETCH(QStringList, expected);
        const Calendar utc;
        const QDateTime now(QDate(2026, 5, 20), QTime(12, 0), QTimeZone::utc());
        const QString key = QStringLiteral("plural");
        // c and d share a date: they keep their input order.
        const QList<MistakeSample> samples{
            sample(key, now.addSecs(-700), 1, "a"), sample(key, now.addSecs(-600), 1, "b"),
            sample(key, now.addSecs(-300), 1, "c"), sample(key, now.addSecs(-300), 1, "d"),
            sample(key, now.addSecs(-200), 1, "e"), sample(key, now.addSecs(-100), 1, "f"),
            sample(key, now, 1, "g"),
        };
        const MistakeProfile profile(samples, now, 7, examples, utc);
        QCOMPARE(originals(profile.categories.first().examples), expected);
        // The example limit, even 0, affects the examples alone: the category remains and counts
        // all seven samples.
        QCOMPARE(profile.categories.first().count, 7);
    }

    void emptyProfiles()
    {
        const Calendar utc;
        const QDateTime now(QDate(2026, 5, 20), QTime(12, 0), QTimeZone::utc());
        const MistakeProfile none({}, now, 14, 5, utc);
        QVERIFY(none.isEmpty());
        QVERIFY(none.categories.isEmpty());
        // A window of 0 days holds nothing, not even a sample dated now, and windowDays stays 0
        // rather than being raised to a minimum.
        const MistakeProfile zeroWindow({sample("plural", now, 3)}, now, 0, 5, utc);
        QVERIFY(zeroWindow.isEmpty());
        QCOMPARE(zeroWindow.windowDays, 0);
        const MistakeProfile future({sample("plural", now.addDays(1), 3)}, now, 14, 5, utc);
        QVERIFY(future.isEmpty());
    }
};

FEXLO_TEST(MistakeProfileTest)
#include "MistakeProfileTest.moc"
