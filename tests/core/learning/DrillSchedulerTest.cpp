/*
 * Checks the spaced-repetition rules: when a card falls due, how each grade changes it, which
 * cards are picked, and whether a typed answer counts as correct. Cards are values, and each rule
 * returns a new card or a plain result, so the tests need no shared set-up. Due times are computed
 * from the current moment through a Calendar and fall on a local midnight, which is why many rows
 * use time zones and clock changes. Further tables cover interval labels, and the last tests cover
 * the JSON form of cards and grades.
 */
#include "core/learning/DrillScheduler.h"
#include "core/models/Json.h"
#include "tests/core/learning/LearningTestSupport.h"
#include "tests/support/TestRegistry.h"

using LearningTest::at;
using LearningTest::calendar;

namespace {

// Stands in for any type that pickDue() can sort. The function reaches the card and the weight
// through the two callables passed to it, not through these field names.
struct Item
{
    QString name;
    ReviewCard card;
    qint64 weight;
};

QStringList names(const QList<Item> &items)
{
    QStringList out;
    for (const Item &item : items)
        out.append(item.name);
    return out;
}

} // namespace

class DrillSchedulerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected times are written in UTC, so a midnight worked out in the wrong zone shows as a
    // different moment.
    void newCardIsDueAtTheNextLocalMidnight_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("due");
        // Istanbul is three hours ahead of UTC, so midnight at the start of 11 March is 21:00 UTC
        // on 10 March.
        QTest::newRow("istanbul afternoon")
            << QByteArray("Europe/Istanbul") << at("Europe/Istanbul", QDate(2026, 3, 10), QTime(15, 0))
            << QDateTime(QDate(2026, 3, 10), QTime(21, 0), QTimeZone::utc());
        // 00:00 on 8 March is still standard time (UTC-5); the clocks jump at 02:00.
        QTest::newRow("new york before spring change")
            << QByteArray("America/New_York") << at("America/New_York", QDate(2026, 3, 7), QTime(15, 0))
            << QDateTime(QDate(2026, 3, 8), QTime(5, 0), QTimeZone::utc());
        // On 8 March itself (23 hours long) tomorrow starts at 04:00 UTC.
        QTest::newRow("new york on the change day")
            << QByteArray("America/New_York") << at("America/New_York", QDate(2026, 3, 8), QTime(23, 30))
            << QDateTime(QDate(2026, 3, 9), QTime(4, 0), QTimeZone::utc());
        // 22:00 UTC on 10 March is already 01:00 on 11 March in Istanbul. The next local midnight
        // therefore starts 12 March, which is 21:00 UTC on the 11th.
        QTest::newRow("late evening utc is the next day in istanbul")
            << QByteArray("Europe/Istanbul") << QDateTime(QDate(2026, 3, 10), QTime(22, 0), QTimeZone::utc())
            << QDateTime(QDate(2026, 3, 11), QTime(21, 0), QTimeZone::utc());
        QTest::newRow("year end") << QByteArray("UTC") << QDateTime(QDate(2026, 12, 31), QTime(12, 0), QTimeZone::utc())
                                  << QDateTime(QDate(2027, 1, 1), QTime(0, 0), QTimeZone::utc());
    }
    void newCardIsDueAtTheNextLocalMidnight()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, due);
        const ReviewCard card = DrillScheduler::newCard(now, calendar(zone));
        // A new card starts with ease 2.5 and no interval, repetitions or lapses. Its due time
        // lies after now, so it cannot be asked in the same moment it is made.
        QCOMPARE(card, ReviewCard(2.5, 0, 0, 0, due));
        QVERIFY(!DrillScheduler::isDue(card, now));
    }

    // The card's numbers are ease, interval, repetitions and lapses. The due time stays invalid
    // because the interval does not depend on it.
    void nextInterval_data()
    {
        QTest::addColumn<ReviewCard>("card");
        QTest::addColumn<int>("again");
        QTest::addColumn<int>("good");
        QTest::addColumn<int>("easy");
        const QDateTime due;
        // With no repetitions the intervals are fixed: 1 day for good and 4 for easy.
        QTest::newRow("new card") << ReviewCard(2.5, 0, 0, 0, due) << 1 << 1 << 4;
        // After one repetition good is fixed at 4 days. Easy works out as 1 x 2.5 x 1.3 = 3.25,
        // but it must be longer than good by at least a day, so it becomes 5.
        QTest::newRow("after one good") << ReviewCard(2.5, 1, 1, 0, due) << 1 << 4 << 5; // e = nearest(3.25) = 3
        // From the second repetition on, good is interval times ease, 4 x 2.5 = 10. Easy
        // multiplies that by 1.3 and gives 13.
        QTest::newRow("after two goods") << ReviewCard(2.5, 4, 2, 0, due) << 1 << 10 << 13;
        QTest::newRow("half rounds away from zero") << ReviewCard(2.5, 5, 2, 0, due) << 1 << 13 << 16; // 12.5, 16.25
        // Good would be 250 and easy 325. Both stop at 180, so the cap also wins over the rule
        // that easy is a day longer than good.
        QTest::newRow("good capped, easy capped") << ReviewCard(2.5, 100, 3, 0, due) << 1 << 180 << 180;
        QTest::newRow("good capped exactly") << ReviewCard(2.5, 72, 3, 0, due) << 1 << 180 << 180;
        // An interval of 0 is treated as 1 here, or the product would be 0 for every later review.
        QTest::newRow("relapsed with a run") << ReviewCard(2.3, 0, 4, 1, due) << 1 << 2 << 3; // 2.3, 2.99
        // Good is 10 x 1.3 = 13. Easy is 16.9, rounded to 17, which is already above the minimum
        // of 14.
        QTest::newRow("easy at least good plus one") << ReviewCard(1.3, 10, 5, 3, due) << 1 << 13 << 17;
        // Good stays at the fixed 4 days although the interval is 30. Easy does use the interval:
        // 30 x 1.3 x 1.3 = 50.7, rounded to 51.
        QTest::newRow("reps one ignores the interval") << ReviewCard(1.3, 30, 1, 0, due) << 1 << 4 << 51;
    }
    void nextInterval()
    {
        QFETCH(ReviewCard, card);
        QFETCH(int, again);
        QFETCH(int, good);
        QFETCH(int, easy);
        QCOMPARE(DrillScheduler::nextInterval(card, Grade::again), again);
        QCOMPARE(DrillScheduler::nextInterval(card, Grade::good), good);
        QCOMPARE(DrillScheduler::nextInterval(card, Grade::easy), easy);
        const QMap<Grade, qint64> preview = DrillScheduler::preview(card);
        // A QMap returns its keys in ascending order, so this also requires Grades::all() to list
        // the grades in the order of their values.
        QCOMPARE(preview.keys(), Grades::all());
        QCOMPARE(preview.value(Grade::again), again);
        QCOMPARE(preview.value(Grade::good), good);
        QCOMPARE(preview.value(Grade::easy), easy);
    }

    // Most rows give the card a due date in January, far from now. A due time counted from the old
    // date would miss the expected one by months.
    void review_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<ReviewCard>("card");
        QTest::addColumn<Grade>("grade");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<ReviewCard>("expected");
        const QByteArray ist("Europe/Istanbul");
        const QByteArray ny("America/New_York");
        const QDateTime istNow = at(ist, QDate(2026, 5, 20), QTime(18, 45));
        const QDateTime old = at(ist, QDate(2026, 1, 1));
        QTest::newRow("first good") << ist << ReviewCard(2.5, 0, 0, 0, old) << Grade::good << istNow
                                    << ReviewCard(2.5, 1, 1, 0, at(ist, QDate(2026, 5, 21)));
        QTest::newRow("second good") << ist << ReviewCard(2.5, 1, 1, 0, old) << Grade::good << istNow
                                     << ReviewCard(2.5, 4, 2, 0, at(ist, QDate(2026, 5, 24)));
        QTest::newRow("third good") << ist << ReviewCard(2.5, 4, 2, 0, old) << Grade::good << istNow
                                    << ReviewCard(2.5, 10, 3, 0, at(ist, QDate(2026, 5, 30)));
        // Easy raises the ease by 0.15, while good leaves it as it was. Four days from 20 May give
        // 24 May.
        QTest::newRow("first easy") << ist << ReviewCard(2.5, 0, 0, 0, old) << Grade::easy << istNow
                                    << ReviewCard(2.65, 4, 1, 0, at(ist, QDate(2026, 5, 24)));
        QTest::newRow("easy after one good") << ist << ReviewCard(2.5, 1, 1, 0, old) << Grade::easy << istNow
                                             << ReviewCard(2.65, 5, 2, 0, at(ist, QDate(2026, 5, 25)));
        // Again sets the repetitions to 0 and the interval to 1, and adds a lapse. The ease falls
        // from 1.4 but stops at 1.3.
        QTest::newRow("again lowers ease to the floor")
            << ist << ReviewCard(1.4, 10, 3, 2, old) << Grade::again << istNow
            << ReviewCard(1.3, 1, 0, 3, at(ist, QDate(2026, 5, 21)));
        QTest::newRow("again at the floor") << ist << ReviewCard(1.3, 10, 3, 2, old) << Grade::again << istNow
                                            << ReviewCard(1.3, 1, 0, 3, at(ist, QDate(2026, 5, 21)));
        QTest::newRow("capped good into next year") << ist << ReviewCard(2.5, 100, 5, 0, old) << Grade::good << istNow
                                                    << ReviewCard(2.5, 180, 6, 0, at(ist, QDate(2026, 11, 16)));
        // Reviewed two weeks late: the interval still counts from today.
        QTest::newRow("late review counts from today")
            << ist << ReviewCard(2.5, 4, 2, 0, at(ist, QDate(2026, 5, 6))) << Grade::good << istNow
            << ReviewCard(2.5, 10, 3, 0, at(ist, QDate(2026, 5, 30)));
        // New York: four days from 6 March cross the spring change; due stays local midnight.
        QTest::newRow("across spring change") << ny << ReviewCard(2.5, 1, 1, 0, old) << Grade::good
                                              << at(ny, QDate(2026, 3, 6), QTime(9, 0))
                                              << ReviewCard(2.5, 4, 2, 0, at(ny, QDate(2026, 3, 10)));
        // The ten days include 1 November, which has 25 hours in New York. Adding 240 hours to
        // midnight on 25 October would end at 23:00 on 3 November, so the days must be counted on
        // the calendar.
        QTest::newRow("across autumn change") << ny << ReviewCard(2.5, 4, 2, 0, old) << Grade::good
                                              << at(ny, QDate(2026, 10, 25), QTime(23, 59))
                                              << ReviewCard(2.5, 10, 3, 0, at(ny, QDate(2026, 11, 4)));
    }
    void review()
    {
        QFETCH(QByteArray, zone);
        QFETCH(ReviewCard, card);
        QFETCH(Grade, grade);
        QFETCH(QDateTime, now);
        QFETCH(ReviewCard, expected);
        const ReviewCard next = DrillScheduler::review(card, grade, now, calendar(zone));
        // The fields are compared one at a time so that a failing row names the field. The ease
        // also needs a tolerant comparison, since 2.5 + 0.15 need not equal 2.65 bit for bit.
        QCOMPARE(next.reps, expected.reps);
        QCOMPARE(next.lapses, expected.lapses);
        QCOMPARE(next.intervalDays, expected.intervalDays);
        QCOMPARE(next.due, expected.due);
        QCOMPARE(next.ease, expected.ease); // fuzzy double compare
        QVERIFY(calendar(zone).local(next.due).time() == QTime(0, 0));
    }

    // A relapse makes the card due at the next local midnight, even when that is one second away,
    // as in the Istanbul row.
    void relapseKeepsTheRunAndRestartsTheInterval_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("due");
        QTest::newRow("istanbul") << QByteArray("Europe/Istanbul")
                                  << at("Europe/Istanbul", QDate(2026, 3, 28), QTime(23, 59, 59))
                                  << at("Europe/Istanbul", QDate(2026, 3, 29));
        // The clocks go forward in Berlin on this morning. The following midnight is therefore at
        // UTC+2, which is 22:00 UTC on the same date.
        QTest::newRow("berlin spring change") << QByteArray("Europe/Berlin")
                                              << at("Europe/Berlin", QDate(2026, 3, 29), QTime(12, 0))
                                              << QDateTime(QDate(2026, 3, 29), QTime(22, 0), QTimeZone::utc());
    }
    // Unlike the grade again, which sets the repetitions to 0 and the interval to 1, a relapse
    // keeps the repetitions and sets the interval to 0. Both add a lapse and lower the ease.
    void relapseKeepsTheRunAndRestartsTheInterval()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, due);
        const Calendar cal = calendar(zone);
        const ReviewCard card(2.5, 30, 4, 1, now.addDays(-3));
        const ReviewCard relapsed = DrillScheduler::relapse(card, now, cal);
        QCOMPARE(relapsed.reps, 4);
        QCOMPARE(relapsed.intervalDays, 0);
        QCOMPARE(relapsed.lapses, 2);
        // A relapse takes 0.2 from the ease: 2.5 becomes 2.3.
        QCOMPARE(relapsed.ease, 2.3);
        QCOMPARE(relapsed.due, due);
        // The run survives, so the next good builds on an interval of 1 day.
        QCOMPARE(DrillScheduler::nextInterval(relapsed, Grade::good), 2);
        // Taking 0.2 from 1.35 would give 1.15, so the floor of 1.3 applies here as well.
        const ReviewCard floor = DrillScheduler::relapse(ReviewCard(1.35, 3, 0, 0, now), now, cal);
        QCOMPARE(floor.ease, 1.3);
    }

    // Both limits are inclusive, and both are needed: 100 days do not make up for a missing third
    // repetition.
    void masteredNeedsThreeRepsAndThreeWeeks_data()
    {
        QTest::addColumn<int>("reps");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("mastered");
        QTest::newRow("both") << 3 << 21 << true;
        QTest::newRow("interval 20") << 3 << 20 << false;
        QTest::newRow("two reps") << 2 << 100 << false;
    }
    void masteredNeedsThreeRepsAndThreeWeeks()
    {
        QFETCH(int, reps);
        QFETCH(int, interval);
        QFETCH(bool, mastered);
        // The constructor takes the interval before the repetitions, the reverse of the column
        // order. Mixing them up would still compile, as both are whole numbers.
        QCOMPARE(ReviewCard(2.5, interval, reps, 0, QDateTime()).isMastered(), mastered);
    }

    // A card becomes due in the very second of its due time. Cards are due at midnight, so a
    // session that starts exactly then must already see them.
    void dueIsInclusiveOfNow()
    {
        const QDateTime now(QDate(2026, 5, 20), QTime(0, 0), QTimeZone::utc());
        QVERIFY(DrillScheduler::isDue(ReviewCard(2.5, 0, 0, 0, now), now));
        QVERIFY(DrillScheduler::isDue(ReviewCard(2.5, 0, 0, 0, now.addSecs(-1)), now));
        QVERIFY(!DrillScheduler::isDue(ReviewCard(2.5, 0, 0, 0, now.addSecs(1)), now));
    }

    // The order is earliest due first, then higher weight, then input order. The limit is applied
    // after sorting, so a limit of 2 keeps the first two of the full list.
    void pickDue_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << std::numeric_limits<int>::max()
                             << QStringList{"early", "heavy", "lightA", "lightB", "now"};
        QTest::newRow("two") << 2 << QStringList{"early", "heavy"};
        QTest::newRow("none") << 0 << QStringList{};
    }
    void pickDue()
    {
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        const QDateTime now(QDate(2026, 5, 20), QTime(9, 0), QTimeZone::utc());
        const QDateTime day(QDate(2026, 5, 19), QTime(0, 0), QTimeZone::utc());
        const auto card = [](const QDateTime &due) { return ReviewCard(2.5, 1, 1, 0, due); };
        // "early" has weight 0 and still leads, because the due time counts first. "now" has
        // weight 50 and still comes last. "future" is one second too late, and its weight of 99
        // does not help. The two light items are equal and keep their input order.
        const QList<Item> items{
            {"lightA", card(day), 1},
            {"future", card(now.addSecs(1)), 99},
            {"heavy", card(day), 5},
            {"now", card(now), 50},
            {"lightB", card(day), 1},
            {"early", card(day.addDays(-1)), 0},
        };
        const QList<Item> picked = DrillScheduler::pickDue(
            items, now, limit, [](const Item &item) { return item.card; },
            [](const Item &item) { return item.weight; });
        QCOMPARE(names(picked), expected);
    }

    // Anything up to 1 day reads "tomorrow", and from 30 days on the label changes to months of 30
    // days, rounded to the nearest.
    void intervalLabel_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("label");
        QTest::newRow("negative") << -3 << "tomorrow";
        QTest::newRow("0") << 0 << "tomorrow";
        QTest::newRow("1") << 1 << "tomorrow";
        QTest::newRow("2") << 2 << "in 2 days";
        QTest::newRow("12") << 12 << "in 12 days";
        QTest::newRow("29") << 29 << "in 29 days";
        QTest::newRow("30") << 30 << "in 1 mo";
        QTest::newRow("44") << 44 << "in 1 mo";
        // 45 / 30 is 1.5 and rounds up to 2, while the 44 days above give 1.47 and round down to
        // 1.
        QTest::newRow("45") << 45 << "in 2 mo";
        QTest::newRow("75") << 75 << "in 3 mo";
        QTest::newRow("180") << 180 << "in 6 mo";
        // 36000 / 30 = 1200, printed without a thousands separator.
        QTest::newRow("no grouping") << 36000 << "in 1200 mo";
    }
    void intervalLabel()
    {
        QFETCH(int, days);
        QFETCH(QString, label);
        QCOMPARE(DrillScheduler::intervalLabel(days), label);
    }

    // An answer is correct if it equals the corrected sentence after normalising. Otherwise it
    // must contain the fix as whole words in a row and must not contain the wrong part.
    void isCorrect_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("wrong");
        QTest::addColumn<QString>("fix");
        QTest::addColumn<bool>("correct");
        // Case, closing punctuation and the curly apostrophe U+2019 make no difference. The x and
        // y appear nowhere in the answer, so only the whole-sentence comparison can accept it.
        QTest::newRow("whole sentence, folded apostrophe") << u"I\u2019m going home!"_qs << "I'm going home." << "x"
                                                           << "y" << true;
        QTest::newRow("other quotes are not folded") << u"I\u2018m going home"_qs << "I'm going home" << "" << ""
                                                     << false;
        QTest::newRow("fix without wrong") << "Yesterday I went there" << "Yesterday I went there." << "go"
                                           << "went" << true;
        // The fix "went" is there, but so is the wrong "go", which rules the answer out.
        QTest::newRow("fix with wrong") << "I go there and went back" << "I went there." << "go" << "went" << false;
        // The letters "in" occur only inside "going", which does not count as the word "in".
        QTest::newRow("no match inside a word") << "I am going" << "I am in." << "at" << "in" << false;
        QTest::newRow("comma separates") << "Went, yes" << "I went there." << "go" << "went" << true;
        // The wrong part "in" is itself a word of the fix "in the", so finding the fix also finds
        // the wrong part, and this route fails.
        QTest::newRow("fix holds the wrong part") << "I live in the city" << "I live in the city now." << "in"
                                                  << "in the" << false;
        // The whole sentence is compared first, so a match there is enough even though the wrong
        // part occurs in it.
        QTest::newRow("fix holds the wrong part, whole sentence") << "i live in the city now" << "I live in the city now."
                                                                  << "in" << "in the" << true;
        // Without this rule an empty fix would be found in any text and accept every answer.
        QTest::newRow("empty fix never matches") << "anything" << "Something else." << "" << "" << false;
        QTest::newRow("several words in a row") << "she has been there" << "x" << "go" << "has been" << true;
        // "has" and "been" are both present, but "not" stands between them, so they are not a run.
        QTest::newRow("several words apart") << "she has not been there" << "x" << "go" << "has been" << false;
        // The wrong part is a single NUL character, not an empty string. This answer fails because
        // "takes" is not the word "take".
        QTest::newRow("chunk with a null wrong part") << "it takes time to learn" << "take time" << QString(QChar(0))
                                                      << "take time" << false;
        // The same NUL does not block an answer that does contain the fix.
        QTest::newRow("chunk answered") << "it will take time" << "take time" << QString(QChar(0)) << "take time"
                                        << true;
        // The answer has U+00FC as one character, while the fix spells it as u followed by U+0308.
        // They match only if both are brought to the same Unicode form.
        QTest::newRow("decomposed matches composed") << u"g\u00FCzel bir g\u00FCn"_qs << "x" << "kotu"
                                                     << u"gu\u0308zel"_qs << true;
        // U+0130 in lower case becomes i followed by U+0307, which is how the corrected text
        // spells it.
        QTest::newRow("turkish dotted capital") << u"\u0130stanbul"_qs << u"i\u0307stanbul"_qs << "" << "" << true;
        QTest::newRow("digits kept, symbols dropped") << "I paid $5 + tax" << "I paid 5 tax" << "" << "" << true;
        // The emoji takes two UTF-16 units and must be handled as one symbol that separates "love"
        // from "it". Dropping it without a break would give "loveit".
        QTest::newRow("emoji is a separator") << u"I love\U0001F600it"_qs << "I love it" << "" << "" << true;
    }
    void isCorrect()
    {
        QFETCH(QString, answer);
        QFETCH(QString, corrected);
        QFETCH(QString, wrong);
        QFETCH(QString, fix);
        QFETCH(bool, correct);
        QCOMPARE(DrillScheduler::isCorrect(answer, corrected, wrong, fix), correct);
    }

    void cardJsonRoundTrips()
    {
        const ReviewCard card(2.65, 4, 1, 2, QDateTime(QDate(2026, 3, 8), QTime(5, 0), QTimeZone::utc()));
        const QJsonObject json = card.toJson();
        // QJsonObject returns its keys sorted, so the list is alphabetical and not in the order of
        // the constructor.
        QCOMPARE(json.keys(), (QStringList{"due", "ease", "intervalDays", "lapses", "reps"}));
        QCOMPARE(ReviewCard::fromJson(json), card);
        // This second trip goes through text as well, so the ease and the due time must survive
        // being written out and parsed again.
        QCOMPARE(ReviewCard::fromJson(Json::parseObject(Json::serialize(json))), card);
    }

    void cardJsonRejectsMissingOrWrongMembers_data()
    {
        QTest::addColumn<QByteArray>("json");
        // A valid due member, added to the rows that test something else, so that the date is not
        // what makes them fail.
        const QByteArray due = R"("due":"2026-03-08T05:00:00.000Z")";
        QTest::newRow("missing ease") << R"({"intervalDays":1,"reps":1,"lapses":0,)" + due + "}";
        QTest::newRow("missing due") << QByteArray(R"({"ease":2.5,"intervalDays":1,"reps":1,"lapses":0})");
        // A number written as text is rejected, not converted.
        QTest::newRow("reps as text") << R"({"ease":2.5,"intervalDays":1,"reps":"1","lapses":0,)" + due + "}";
        // 1.5 days must raise an error and not be cut down to 1.
        QTest::newRow("fractional interval") << R"({"ease":2.5,"intervalDays":1.5,"reps":1,"lapses":0,)" + due + "}";
        QTest::newRow("due not a date") << QByteArray(R"({"ease":2.5,"intervalDays":1,"reps":1,"lapses":0,"due":"soon"})");
    }
    void cardJsonRejectsMissingOrWrongMembers()
    {
        QFETCH(QByteArray, json);
        // Every row is well-formed JSON, so the error comes from the card's members and not from
        // the syntax.
        QVERIFY_THROWS_EXCEPTION(DecodingError, ReviewCard::fromJson(Json::parseObject(json)));
    }

    void gradesEncodeAsTheirNames()
    {
        // The order is fixed here because the preview test compares this list with sorted map
        // keys.
        QCOMPARE(Grades::all(), (QList<Grade>{Grade::again, Grade::good, Grade::easy}));
        for (const Grade grade : Grades::all())
            QCOMPARE(Grades::fromJson(Grades::toJson(grade)), grade);
        QCOMPARE(Grades::toJson(Grade::easy), QJsonValue(QStringLiteral("easy")));
        // Names must match exactly, including case, and the next check shows that a number is not
        // taken as a grade either.
        QVERIFY_THROWS_EXCEPTION(DecodingError, Grades::fromJson(QJsonValue(QStringLiteral("Good"))));
        QVERIFY_THROWS_EXCEPTION(DecodingError, Grades::fromJson(QJsonValue(1)));
    }
};

FEXLO_TEST(DrillSchedulerTest)
#include "DrillSchedulerTest.moc"
