/*
 * Checks the short texts and numbers that ProfileFigures makes for the profile window by calling
 * its functions directly, with no store, view model or window involved. Most cases are Qt Test
 * tables: a slot ending in _data fills the rows, then the slot of the same name runs once for each
 * row and compares exact text. Ages are counted back from one fixed moment in UTC, so the results
 * don't depend on the day or zone the tests run in. A changed wording needs its row changed here
 * too.
 */
#include "app/windows/ProfileFigures.h"
#include "tests/support/TestRegistry.h"

#include <QTest>
#include <QTimeZone>

// QTest::addColumn accepts only types known to the metatype system, and exampleDetails and
// checkMeta have a column holding an optional application name. The macro specialises a Qt
// template, so it has to stay at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const Calendar utc(QTimeZone::utc());
// In mid-afternoon there is room for a check both earlier and later on the same day.
const QDateTime now(QDate(2026, 3, 16), QTime(15, 0), QTimeZone::utc());

// daysAgo counts calendar days, not spans of 24 hours: checkAt(1, mode) lands on 15 March at
// 10:00, which is 29 hours before now.
std::shared_ptr<CheckEvent> checkAt(int daysAgo, const QString &mode, int hour = 10)
{
    auto made = std::make_shared<CheckEvent>(
        QDateTime(now.date().addDays(-daysAgo), QTime(hour, 0), QTimeZone::utc()), InputMode::check, std::nullopt);
    // Writing the raw text after construction allows a mode name that ProfileFigures doesn't know,
    // such as "odd" in dayShares.
    made->modeRaw = mode;
    return made;
}

} // namespace

class ProfileFiguresTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trendSentences_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("previous");
        QTest::addColumn<qint64>("window");
        QTest::addColumn<QString>("sentence");
        // Qt Test matches column types exactly, so a plain int literal in a qint64 column would
        // abort the run; hence the wrappers. With a previous count of 0 the sentence ends after
        // the window and makes no comparison.
        QTest::newRow("nothing before") << qint64(4) << qint64(0) << qint64(30) << "4 times in 30 days.";
        QTest::newRow("down") << qint64(2) << qint64(5) << qint64(7) << "2 times in 7 days, down from 5.";
        QTest::newRow("same") << qint64(4) << qint64(4) << qint64(30) << "4 times in 30 days, same as before.";
        QTest::newRow("up") << qint64(9) << qint64(3) << qint64(30) << "9 times in 30 days, up from 3.";
        QTest::newRow("once, nothing before") << qint64(1) << qint64(0) << qint64(7) << "1 time in 7 days.";
        QTest::newRow("once, down") << qint64(1) << qint64(2) << qint64(30) << "1 time in 30 days, down from 2.";
        QTest::newRow("once, same") << qint64(1) << qint64(1) << qint64(7) << "1 time in 7 days, same as before.";
    }
    void trendSentences()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, previous);
        QFETCH(qint64, window);
        QFETCH(QString, sentence);
        QCOMPARE(ProfileFigures::trendSentence(count, previous, window), sentence);
        // Each row also pins gapSentence as the trend sentence plus a fixed ending, so the two
        // can't drift apart in wording.
        QCOMPARE(ProfileFigures::gapSentence(count, previous, window),
                 sentence + QStringLiteral(" Most of your drill is about this."));
    }

    void englishFirstLine_data()
    {
        QTest::addColumn<qint64>("englishFirst");
        QTest::addColumn<qint64>("nativeOnly");
        QTest::addColumn<QString>("line");
        // With both counts at 0 there is nothing to divide by, so a sentence replaces the
        // percentage. The "none" row differs: two messages were written and 0% is a real result.
        QTest::newRow("no message today") << qint64(0) << qint64(0) << "No messages today yet.";
        // 1 of 1 + 7 messages is 12.5%, shown as 13. The next row, 1 of 200, is 0.5% and shows as
        // 1. Rounding halves to the even number would give 12 and 0, and both rows would fail.
        QTest::newRow("an eighth rounds up") << qint64(1) << qint64(7) << "13% English first today.";
        QTest::newRow("half a percent rounds up") << qint64(1) << qint64(199) << "1% English first today.";
        QTest::newRow("all") << qint64(3) << qint64(0) << "100% English first today.";
        QTest::newRow("none") << qint64(0) << qint64(2) << "0% English first today.";
    }
    void englishFirstLine()
    {
        QFETCH(qint64, englishFirst);
        QFETCH(qint64, nativeOnly);
        QFETCH(QString, line);
        EnglishFirstStats stats;
        stats.englishFirstToday = englishFirst;
        stats.turkishOnlyToday = nativeOnly;
        QCOMPARE(ProfileFigures::englishFirstLine(stats), line);
    }

    void modes_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("englishFirst");
        QTest::newRow("check") << "check" << true;
        QTest::newRow("mixed") << "mixed" << true;
        QTest::newRow("say") << "say" << false;
        // A mode name that isn't recognised falls back to check and therefore counts as English
        // first.
        QTest::newRow("unknown counts as a check") << "dictate" << true;
    }
    void modes()
    {
        QFETCH(QString, raw);
        QFETCH(bool, englishFirst);
        QCOMPARE(ProfileFigures::modeOf(raw).isEnglishFirst(), englishFirst);
    }

    void dayShares()
    {
        // An event's place in the result is 13 minus its days ago: 13 days back is index 0,
        // yesterday is index 12. The one from 20 days back must be dropped; if it were moved into
        // the first day, that day would show a share of 0.5 over 2 events.
        const QList<std::shared_ptr<CheckEvent>> events{
            checkAt(20, QStringLiteral("say")),   // before the 14 days
            checkAt(13, QStringLiteral("check")), // the oldest day
            checkAt(1, QStringLiteral("check")),  checkAt(1, QStringLiteral("say")),
            checkAt(1, QStringLiteral("say")),    checkAt(1, QStringLiteral("odd")),
            checkAt(0, QStringLiteral("mixed"), 23),
        };
        const QList<ProfileFigures::DayShare> shares = ProfileFigures::dayShares(events, now, utc);
        // Days without events get an entry too, so the chart has a fixed number of slots.
        QCOMPARE(shares.size(), 14);
        QCOMPARE(shares.first().day, QDateTime(QDate(2026, 3, 3), QTime(0, 0), QTimeZone::utc()));
        QCOMPARE(shares.last().day, QDateTime(QDate(2026, 3, 16), QTime(0, 0), QTimeZone::utc()));
        // The expected value borrows the day from the result, so these comparisons test only the
        // share and the total.
        QCOMPARE(shares.first(), (ProfileFigures::DayShare{shares.first().day, 1.0, 1}));
        // Yesterday has one check, two say and one "odd" that counts as a check: 2 of 4 is 0.5.
        QCOMPARE(shares.at(12), (ProfileFigures::DayShare{shares.at(12).day, 0.5, 4}));
        // The mixed check is at 23:00, eight hours after now, and still counts: today means the
        // whole calendar day.
        QCOMPARE(shares.at(13), (ProfileFigures::DayShare{shares.at(13).day, 1.0, 1}));
        // Index 5 is 8 March, which has no events. Its share is a plain 0.0, not the NaN that
        // dividing 0 by 0 would give.
        QCOMPARE(shares.at(5), (ProfileFigures::DayShare{shares.at(5).day, 0.0, 0}));
    }

    void dayLabels_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("label");
        QTest::newRow("month first") << QLocale(QLocale::English, QLocale::UnitedStates) << "Mar 2";
        QTest::newRow("day first") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "2 Mar";
    }
    void dayLabels()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, label);
        QCOMPARE(ProfileFigures::dayLabel(QDate(2026, 3, 2), locale), label);
    }

    void smallFigures_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("expected");
        // Each figure is worked out while the table is built and smallFigures only compares text,
        // which lets functions with different parameters share one table.
        QTest::newRow("tries") << ProfileFigures::tryFigure(7, 10) << "7/10";
        QTest::newRow("no tries") << ProfileFigures::tryFigure(0, 0) << QString::fromUtf8("\u2013");
        // Marks count from the oldest day: index 0 of 7 is the far end, and the last index, 29 of
        // 30, is today.
        QTest::newRow("first axis mark") << ProfileFigures::categoryAxisLabel(0, 7) << "7 days ago";
        QTest::newRow("last axis mark") << ProfileFigures::categoryAxisLabel(29, 30) << "Today";
        // The size grows from 12 by up to 4 with the share of the top count: 6 of 6 gives 12 + 4 =
        // 16, and 3 of 6 gives 12 + 2 = 14.
        QTest::newRow("top word") << QString::number(ProfileFigures::wordSize(6, 6)) << "16";
        QTest::newRow("half as often") << QString::number(ProfileFigures::wordSize(3, 6)) << "14";
        QTest::newRow("sent") << ProfileFigures::feedbackConfirmation(FeedbackOutcome::sent())
                              << "Thanks, added to tests";
        QTest::newRow("queued") << ProfileFigures::feedbackConfirmation(FeedbackOutcome::queued())
                                << QString::fromUtf8("Thanks \u00B7 will send when the server is back");
        QTest::newRow("rejected") << ProfileFigures::feedbackConfirmation(FeedbackOutcome::rejected("run unknown"))
                                  << "Couldn't send: run unknown";
    }
    void smallFigures()
    {
        QFETCH(QString, figure);
        QFETCH(QString, expected);
        QCOMPARE(figure, expected);
    }

    void exampleDetails_data()
    {
        QTest::addColumn<std::optional<QString>>("app");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("line");
        QTest::newRow("app, age and count") << std::optional<QString>("App") << 3 << qint64(3)
                                            << QString::fromUtf8("App \u00B7 3 days ago \u00B7 3\u00D7");
        QTest::newRow("seen once has no count") << std::optional<QString>("Mail") << 1 << qint64(1)
                                                << QString::fromUtf8("Mail \u00B7 yesterday");
        // A part that is absent takes its separator with it, so the line never starts with a dot.
        QTest::newRow("no application") << std::optional<QString>() << 3 << qint64(2)
                                        << QString::fromUtf8("3 days ago \u00B7 2\u00D7");
    }
    void exampleDetails()
    {
        QFETCH(std::optional<QString>, app);
        QFETCH(int, daysAgo);
        QFETCH(qint64, count);
        QFETCH(QString, line);
        MistakeSample sample;
        sample.sourceApp = app;
        sample.date = now.addDays(-daysAgo);
        sample.count = count;
        QCOMPARE(ProfileFigures::exampleDetail(sample, now), line);
    }

    void checkMeta_data()
    {
        QTest::addColumn<std::optional<QString>>("app");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("meta");
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("app and time") << std::optional<QString>("Mail") << german << QString::fromUtf8("Mail \u00B7 15:00");
        QTest::newRow("time alone") << std::optional<QString>() << german << "15:00";
        QTest::newRow("12-hour clock") << std::optional<QString>() << QLocale(QLocale::English, QLocale::UnitedStates)
                                       << "3:00 PM";
        // The C locale's short time has seconds; the line never shows them.
        QTest::newRow("no locale") << std::optional<QString>("Mail") << QLocale::c() << QString::fromUtf8("Mail \u00B7 15:00");
    }
    void checkMeta()
    {
        QFETCH(std::optional<QString>, app);
        QFETCH(QLocale, locale);
        QFETCH(QString, meta);
        QCOMPARE(ProfileFigures::checkMeta(app, now, utc, locale), meta);
    }
};

// The class is defined in a .cpp file, so its moc output has to be included after it for the
// Q_OBJECT code to be built.
FEXLO_TEST(ProfileFiguresTest)
#include "ProfileFiguresTest.moc"
