/*
 * Checks the figures, texts and rows that the menu bar popover shows, from today's share of
 * English messages to the keys that open its windows. The first tests pass plain values to static
 * functions of MenuBarViewModel, while the later ones build a Popover, whose model reads a store
 * and a clock under the test's control. Records are inserted into the main context and saved
 * before the model is asked about them. Actions leave the model through callbacks that append a
 * word to one shared list, so a test can check both what was called and in which order.
 */
#include "app/store/CheckEvent.h"
#include "app/windows/MenuBarViewModel.h"
#include "core/text/RuleCatalog.h"
#include "tests/app/shell/AppModelFixture.h"
#include "tests/app/windows/DrillFixture.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

namespace {

// The popover over the fixture's model, its clock at 09:00 UTC; routes recorded.
struct Popover
{
    // Declared first and so destroyed last: the model below is built on this fixture's context,
    // preferences, router and clock.
    AppModelFixture f;
    QStringList calls;
    // The hint says that no shortcut is set as long as this is empty. Its route reads the member
    // on each call, so a test can change it after the model is built.
    QString shortcut;
    std::unique_ptr<MenuBarViewModel> model;

    // The routes capture this, so a Popover has to stay where it was built.
    explicit Popover(bool withUpdates = false)
    {
        // The time is fixed before the model is built, so nothing it works out during construction
        // can rest on another day.
        f.clock.setNow(DrillFixture::now);
        MenuBarViewModel::Routes routes;
        routes.checkText = [this] { calls.append(QStringLiteral("checkText")); };
        routes.openWindow = [this](WindowKind kind) { calls.append(WindowKinds::rawValue(kind)); };
        routes.closePopover = [this] { calls.append(QStringLiteral("close")); };
        routes.quit = [this] { calls.append(QStringLiteral("quit")); };
        routes.checkTextShortcut = [this] { return shortcut; };
        // Without this route the menu has four rows; with it a fifth row for updates comes last.
        if (withUpdates)
            routes.checkForUpdates = [this] { calls.append(QStringLiteral("updates")); };
        model = std::make_unique<MenuBarViewModel>(context(), f.model->prefs(), f.model->router(), f.clock, routes,
                                                   DrillFixture::utc);
    }
    ModelContext &context() { return f.model->container().mainContext(); }
    // Inserts without saving. The tests call save() after their last insert and before they read
    // the model.
    void addEvent(const QDateTime &date, InputMode mode)
    {
        context().insert(std::make_shared<CheckEvent>(date, mode, std::nullopt));
    }
};

// Keeps the order of the rows, so one comparison covers both which rows exist and where they
// stand.
QStringList rowTitles(const QVariantList &rows)
{
    QStringList titles;
    for (const QVariant &row : rows)
        titles.append(row.toMap().value(QStringLiteral("title")).toString());
    return titles;
}

} // namespace

// QtTest runs each private slot as a test, except those ending in _data: they fill the table for
// the slot of the same name, which then runs once per row. QFETCH needs a column's name and its
// exact type, so both halves of a pair have to change together.
class MenuBarViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The share is the English-first messages over all of today's: 2 and 1 give 2 / 3, shown as
    // 67%. The earlier share is optional, and without it the text ends after "today".
    void englishFirst_data()
    {
        QTest::addColumn<qint64>("englishFirst");
        QTest::addColumn<qint64>("nativeOnly");
        QTest::addColumn<std::optional<double>>("previous");
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("share");
        // With no message the share is 0.0 and not a division by zero, and the earlier 0.9 stays
        // out of the text.
        QTest::newRow("no message today") << qint64(0) << qint64(0) << std::optional<double>(0.9) << "No messages yet"
                                          << 0.0;
        QTest::newRow("two of three") << qint64(2) << qint64(1) << std::optional<double>() << "67% today" << 2.0 / 3;
        // A tie counts as up: 1 of 2 is 0.5, the same as before.
        QTest::newRow("equal shares go up") << qint64(1) << qint64(1) << std::optional<double>(0.5)
                                            << "50% today · up from 50%" << 0.5;
        QTest::newRow("lower than before") << qint64(1) << qint64(1) << std::optional<double>(0.8)
                                           << "50% today · down from 80%" << 0.5;
        // 1 of 8 is 0.125, which a double holds exactly, so 12.5 percent is a true half and
        // becomes 13. The earlier share is rounded the same way.
        QTest::newRow("a half rounds up") << qint64(1) << qint64(7) << std::optional<double>(0.125)
                                          << "13% today · up from 13%" << 0.125;
    }
    void englishFirst()
    {
        QFETCH(qint64, englishFirst);
        QFETCH(qint64, nativeOnly);
        QFETCH(std::optional<double>, previous);
        QFETCH(QString, value);
        QFETCH(double, share);
        EnglishFirstStats stats;
        stats.englishFirstToday = englishFirst;
        // The native-only count goes into this field. Added to the field above, it makes the
        // denominator of the share.
        stats.turkishOnlyToday = nativeOnly;
        stats.previousShare = previous;
        QCOMPARE(MenuBarViewModel::englishFirstValue(stats), value);
        QCOMPARE(MenuBarViewModel::englishShare(stats), share);
    }

    void drillFigures_data()
    {
        QTest::addColumn<qint64>("due");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("row");
        QTest::newRow("none") << qint64(0) << "All done" << "Today's Drill";
        QTest::newRow("one") << qint64(1) << "1 due · 2 min" << "Start Today's Drill";
        QTest::newRow("three") << qint64(3) << "3 due · 2 min" << "Start Today's Drill";
        // Five due reads the same as three, because the count shown stops at three. The time is 2
        // min for one item as for three.
        QTest::newRow("five: at most three asked") << qint64(5) << "3 due · 2 min" << "Start Today's Drill";
    }
    void drillFigures()
    {
        QFETCH(qint64, due);
        QFETCH(QString, value);
        QFETCH(QString, row);
        QCOMPARE(MenuBarViewModel::drillValue(due), value);
        QCOMPARE(MenuBarViewModel::drillRowTitle(due), row);
    }

    void streaks_data()
    {
        QTest::addColumn<qint64>("streak");
        QTest::addColumn<QString>("text");
        // Zero gives an empty text, not a "0-day streak".
        QTest::newRow("none: no flame") << qint64(0) << "";
        QTest::newRow("one") << qint64(1) << "1-day streak";
        QTest::newRow("four") << qint64(4) << "4-day streak";
    }
    void streaks()
    {
        QFETCH(qint64, streak);
        QFETCH(QString, text);
        QCOMPARE(MenuBarViewModel::streakText(streak), text);
    }

    void bars_data()
    {
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<QList<double>>("bars");
        // A bar is the count divided by the largest count, here 6/6, 3/6 and 1/6.
        QTest::newRow("6, 3, 1") << QList<qint64>{6, 3, 1} << QList<double>{1, 0.5, 1.0 / 6};
        // The fourth category is cut off, and two equal leaders both get a full bar.
        QTest::newRow("only the top three") << QList<qint64>{4, 4, 2, 1} << QList<double>{1, 1, 0.5};
        // An empty profile has no largest count to divide by and gives no rows.
        QTest::newRow("none") << QList<qint64>{} << QList<double>{};
    }
    void bars()
    {
        QFETCH(QList<qint64>, counts);
        QFETCH(QList<double>, bars);
        MistakeProfile profile;
        // The categories share one key, so the rows have the same title and differ in their counts
        // alone. The tables list counts from high to low, which lets the loop below pair row i
        // with counts[i].
        for (qsizetype i = 0; i < counts.size(); ++i) {
            MistakeProfile::Category category;
            category.key = QStringLiteral("article.missing");
            category.count = counts[i];
            profile.categories.append(category);
            profile.total += counts[i];
        }
        const QVariantList rows = MenuBarViewModel::topMistakes(profile);
        // A failed QCOMPARE returns from the test, so comparing the sizes first keeps bars[i] in
        // range below.
        QCOMPARE(rows.size(), bars.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QVariantMap row = rows[i].toMap();
            QCOMPARE(row[QStringLiteral("bar")].toDouble(), bars[i]);
            QCOMPARE(row[QStringLiteral("value")].toString(), QString::number(counts[i]));
            QCOMPARE(row[QStringLiteral("title")].toString(), QStringLiteral("Missing a / an / the"));
        }
    }

    void connectionTexts_data()
    {
        // The table picks the connection by number: the test function turns 0 into live, 1 into
        // checking and anything else into offline.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("live") << 0 << "Online";
        QTest::newRow("checking") << 1 << "Connecting…";
        QTest::newRow("offline") << 2 << "Offline — using local answers";
    }
    void connectionTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        // A live connection needs an address to be built, but the expected text doesn't mention
        // it.
        const APIRouter::Connection connection = kind == 0 ? APIRouter::Connection::live(QUrl("http://127.0.0.1:9/"))
            : kind == 1                                    ? APIRouter::Connection::checking()
                                                           : APIRouter::Connection::offline();
        QCOMPARE(MenuBarViewModel::connectionText(connection), text);
    }

    void aNewUserSeesTheHint()
    {
        Popover p;
        QVERIFY(p.model->firstRun());
        QCOMPARE(p.model->hintText(), QStringLiteral("No check shortcut yet: set one in Settings → General → Fix text, "
                                                     "then select text in any app and press it."));
        // The model was built while the shortcut was still empty, yet it gives the new hint at
        // once, so the hint can't be a text fixed at construction.
        p.shortcut = QStringLiteral("Ctrl+Alt+Y");
        QCOMPARE(p.model->hintText(), QStringLiteral("Select text in any app and press Ctrl+Alt+Y."));
        QCOMPARE(p.model->streakText(), QString());
        QCOMPARE(p.model->drillValue(), QStringLiteral("All done"));
        QCOMPARE(rowTitles(p.model->rows()),
                 (QStringList{"Check Text…", "Today's Drill", "Mistake Profile", "Settings…"}));
        QCOMPARE(p.model->quitTitle(), QStringLiteral("Quit Quendix"));
    }

    void checksWithoutMistakes()
    {
        Popover p;
        // Now is 09:00, so these fall at 08:00 and 08:30 today and at 09:00 yesterday. A check
        // counts as English first and a say as native only: 1 of 2 today is 50%, 1 of 1 yesterday
        // is 100%.
        p.addEvent(DrillFixture::now.addSecs(-3600), InputMode::check);
        p.addEvent(DrillFixture::now.addSecs(-1800), InputMode::say);
        p.addEvent(DrillFixture::now.addDays(-1), InputMode::check);
        p.context().save();
        // Saved checks end the first run even when there is no mistake to show.
        QVERIFY(!p.model->firstRun());
        QCOMPARE(p.model->gapLabel(), QString());
        QVERIFY(p.model->topMistakes().isEmpty());
        QCOMPARE(p.model->englishFirstValue(), QStringLiteral("50% today · down from 100%"));
        QCOMPARE(p.model->streakText(), QStringLiteral("2-day streak"));
    }

    void aPopulatedDay()
    {
        Popover p;
        using namespace DrillFixture;
        // Three records with a count of 2 each add up to the 6 expected for verb.past below. The
        // article mistake counts 1, which makes its bar 1/6.
        for (int i = 0; i < 3; ++i)
            p.context().insert(mistake(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("goed"),
                                       QStringLiteral("went"), QStringLiteral("verb.past"), day(-i), 2,
                                       now.addDays(-i - 1)));
        p.context().insert(mistake(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("an car"),
                                   QStringLiteral("a car"), QStringLiteral("article.wrong"), day(4)));
        p.context().insert(chunk(QStringLiteral("make up my mind"), QStringLiteral("karar vermek"), day(0)));
        // A mixed message counts as English first: it is today's one event, and the share is 100%.
        p.addEvent(now.addSecs(-60), InputMode::mixed);
        p.context().save();
        QCOMPARE(p.model->gapLabel(), RuleCatalog::label(QStringLiteral("verb.past"), ExplainLanguage::en));
        QCOMPARE(p.model->gapWrong(), QStringLiteral("goed"));
        QCOMPARE(p.model->gapFix(), QStringLiteral("went"));
        QCOMPARE(p.model->drillValue(), QStringLiteral("3 due · 2 min"));
        QCOMPARE(rowTitles(p.model->rows()).at(1), QStringLiteral("Start Today's Drill"));
        QCOMPARE(p.model->englishFirstValue(), QStringLiteral("100% today"));
        // The verb mistakes carry dates on the three days before, yet the streak is 1: it follows
        // the check events, and there is one, today.
        QCOMPARE(p.model->streakText(), QStringLiteral("1-day streak"));
        const QVariantList top = p.model->topMistakes();
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[0].toMap()[QStringLiteral("value")].toString(), QStringLiteral("6"));
        QCOMPARE(top[1].toMap()[QStringLiteral("bar")].toDouble(), 1.0 / 6);
    }

    void rowsCloseThePopoverFirst_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("Ctrl+J") << int(Qt::Key_J) << QStringList{"close", "drill"};
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << QStringList{"close", "profile"};
        QTest::newRow("Ctrl+comma") << int(Qt::Key_Comma) << QStringList{"close", "settings"};
        // Quitting goes straight to its route, while the other handled keys close the popover
        // before their window opens.
        QTest::newRow("Ctrl+Q: no closing first") << int(Qt::Key_Q) << QStringList{"quit"};
        QTest::newRow("Ctrl+K: nothing") << int(Qt::Key_K) << QStringList{};
    }
    void rowsCloseThePopoverFirst()
    {
        QFETCH(int, key);
        QFETCH(QStringList, calls);
        Popover p;
        // A row without calls also expects false here: the key must be reported as not handled.
        QCOMPARE(p.model->handleKey(key, Qt::ControlModifier), !calls.isEmpty());
        QCOMPARE(p.calls, calls);
        // The same J without Ctrl is left alone.
        QVERIFY(!p.model->handleKey(Qt::Key_J, Qt::NoModifier));
    }

    void theUpdatesRowOnlyWithAnUpdateCheck()
    {
        Popover p(true);
        QCOMPARE(rowTitles(p.model->rows()).last(), QStringLiteral("Check for Updates…"));
        // Index 4 is the fifth row, after the four that are there without the update route.
        p.model->activateRow(4);
        QCOMPARE(p.calls, (QStringList{"close", "updates"}));
        // Cleared so that the next comparison sees the calls of row 0 alone.
        p.calls.clear();
        p.model->activateRow(0);
        QCOMPARE(p.calls, (QStringList{"close", "checkText"}));
    }

    void theDayTurnsWhileOpen()
    {
        Popover p;
        p.addEvent(DrillFixture::now.addSecs(-60), InputMode::check);
        p.context().save();
        QCOMPARE(p.model->englishFirstValue(), QStringLiteral("100% today"));
        // From 09:00 this reaches 00:01 on the next day, so the message of 08:59 is now
        // yesterday's.
        p.f.clock.advance(std::chrono::hours(15) + std::chrono::minutes(1));
        // QTRY_COMPARE keeps the event loop running until the text matches or the time is up, so
        // the model may take in the new day through an event.
        QTRY_COMPARE(p.model->englishFirstValue(), QStringLiteral("No messages yet"));
        // Yesterday's message still holds the streak at 1: a new day without a message doesn't
        // reset it at once.
        QCOMPARE(p.model->streakText(), QStringLiteral("1-day streak"));
    }
};

// A class with Q_OBJECT in a .cpp file needs its moc output included after the class definition,
// which is why an include ends the file.
FEXLO_TEST(MenuBarViewModelTest)
#include "MenuBarViewModelTest.moc"
