#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "app/ui/MarkedSpans.h"
#include "app/ui/Theme.h"
#include "app/windows/DrillViewModel.h"
#include "core/learning/DrillScheduler.h"
#include "tests/app/windows/DrillFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace DrillFixture;

namespace {

// `words` as the expected answer emphasises them: semibold, underlined in the yellow of
// the appearance shown.
QString emphasised(const QString &words)
{
    return QStringLiteral("<span style=\"font-weight:600; text-decoration:underline; text-decoration-color:%1\">%2</span>")
        .arg(MarkedSpans::css(Theme::instance()->yellow()), words);
}

struct Report
{
    std::optional<qint64> remoteID;
    QString answer;
};

// A drill over an in-memory store with three due mistakes (asked in this order).
struct Drill
{
    TempSettings settings;
    FakeClock clock{now};
    std::unique_ptr<ModelContainer> container = makeModelContainer(true);
    Preferences prefs{SettingsValues::openDomain(Preferences::scratchSuite), [] { return QStringList(); }};
    QList<Report> reports;
    int closes = 0;
    std::unique_ptr<DrillViewModel> model;
    QList<std::shared_ptr<MistakeRecord>> mistakes;

    // The day watcher's cancelled wait ends on a later turn: let it, while the clock lives.
    ~Drill()
    {
        model.reset();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    ModelContext &context() { return container->mainContext(); }

    void addThreeMistakes()
    {
        mistakes = {mistake(QStringLiteral("She goed home."), QStringLiteral("She went home."), QStringLiteral("goed"),
                            QStringLiteral("went"), QStringLiteral("verb.past"), day(-3)),
                    mistake(QStringLiteral("I am agree."), QStringLiteral("I agree."), QStringLiteral("am agree"),
                            QStringLiteral("agree"), QStringLiteral("verb.past"), day(-2)),
                    mistake(QStringLiteral("He have a car."), QStringLiteral("He has a car."), QStringLiteral("have"),
                            QStringLiteral("has"), QStringLiteral("verb.past"), day(-1))};
        mistakes[0]->remoteID = 41;
        for (const auto &record : mistakes)
            context().insert(record);
        context().save();
    }

    void open(std::optional<DrillViewModel::Preset> preset = std::nullopt)
    {
        DrillViewModel::Routes routes;
        routes.sendAnswer = [this](std::optional<qint64> id, QString answer) { reports.append({id, answer}); };
        routes.close = [this] { ++closes; };
        model = std::make_unique<DrillViewModel>(context(), prefs, clock, routes, preset, utc);
    }

    QString currentPrompt() const { return model->prompt(); }
    void type(const QString &text) { model->setAnswer(text); }
    bool press(int key) { return model->handleKey(key, Qt::NoModifier); }
};

QStringList titles(const QVariantList &buttons)
{
    QStringList list;
    for (const QVariant &button : buttons)
        list.append(button.toMap().value(QStringLiteral("title")).toString());
    return list;
}

} // namespace

class DrillViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gradeButtons_data()
    {
        QTest::addColumn<bool>("correct");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("help");
        // A new card: again 1 day, good 1 day, easy 4 days.
        QTest::newRow("after a right answer: Good is the default")
            << true << QStringList{"Again", "Good · tomorrow", "Easy"} << QStringList{"1", "↩", "3"}
            << QStringList{"Next review tomorrow · key 1", "Next review tomorrow", "Next review in 4 days · key 3"};
        QTest::newRow("otherwise Again is the default")
            << false << QStringList{"Again · tomorrow", "Good", "Easy"} << QStringList{"↩", "2", "3"}
            << QStringList{"Next review tomorrow", "Next review tomorrow · key 2", "Next review in 4 days · key 3"};
    }
    void gradeButtons()
    {
        QFETCH(bool, correct);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, help);
        const QVariantList buttons = DrillViewModel::gradeButtons(DrillScheduler::newCard(now, utc), correct);
        QCOMPARE(::titles(buttons), titles);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(buttons[i].toMap()[QStringLiteral("key")].toString(), keys[i]);
            QCOMPARE(buttons[i].toMap()[QStringLiteral("help")].toString(), help[i]);
            QCOMPARE(buttons[i].toMap()[QStringLiteral("isDefault")].toBool(), keys[i] == QStringLiteral("↩"));
        }
    }

    // Right, wrong with Again, shown answer: the missed item comes back after two others.
    void aDrillOfThree()
    {
        Drill d;
        d.addThreeMistakes();
        d.open();
        QCOMPARE(d.model->state(), QStringLiteral("item"));
        QCOMPARE(d.model->progress(), QStringLiteral("1 of 3"));
        QCOMPARE(d.currentPrompt(), QStringLiteral("She goed home."));
        QCOMPARE(d.model->instruction(), QStringLiteral("Write this sentence correctly."));

        // First: wrong, graded Again with Return.
        d.type(QStringLiteral("She goed home"));
        QVERIFY(d.model->canCheck());
        QVERIFY(d.press(Qt::Key_Return));
        QVERIFY(d.model->revealed());
        QCOMPARE(d.model->verdict(), QStringLiteral("Not quite"));
        QCOMPARE(d.model->expectedAnswerText(),
                 QStringLiteral("She ") + emphasised(QStringLiteral("went")) + QStringLiteral(" home."));
        QCOMPARE(d.reports.size(), 1);
        QCOMPARE(d.reports[0].remoteID, std::optional<qint64>(41));
        QCOMPARE(d.reports[0].answer, QStringLiteral("She goed home"));
        QVERIFY(d.press(Qt::Key_1)); // the default grade does not answer to its digit
        QVERIFY(d.model->revealed());
        QVERIFY(d.press(Qt::Key_Return));
        QCOMPARE(d.mistakes[0]->lapses, qint64(1));
        QCOMPARE(d.mistakes[0]->due, day(1));
        QVERIFY(!d.context().hasChanges());

        // Second: right, graded Good.
        QCOMPARE(d.model->progress(), QStringLiteral("2 of 3"));
        d.type(QStringLiteral("I agree"));
        d.model->check();
        QCOMPARE(d.model->verdict(), QStringLiteral("Correct"));
        QVERIFY(d.press(Qt::Key_2)); // Good is the default now: its digit does nothing
        QVERIFY(d.model->revealed());
        QVERIFY(d.press(Qt::Key_Return));
        QCOMPARE(d.mistakes[1]->reps, qint64(1));
        QCOMPARE(d.mistakes[1]->due, day(1));

        // Third: shown, graded Easy by its digit.
        QCOMPARE(d.model->progress(), QStringLiteral("3 of 3"));
        d.type(QStringLiteral("something"));
        d.model->showAnswer();
        QCOMPARE(d.model->answer(), QString());
        QCOMPARE(d.model->verdict(), QStringLiteral("Here it is"));
        QCOMPARE(titles(d.model->gradeButtons()).first(), QStringLiteral("Again · tomorrow"));
        QCOMPARE(d.reports.size(), 2); // a given-up answer is not reported
        QVERIFY(d.press(Qt::Key_3));
        QCOMPARE(d.mistakes[2]->due, day(4));

        // The first again, still counted as missed on its first try.
        QCOMPARE(d.model->progress(), QStringLiteral("3 of 3"));
        QCOMPARE(d.currentPrompt(), QStringLiteral("She goed home."));
        d.type(QStringLiteral("She went home."));
        QVERIFY(d.press(Qt::Key_Return));
        QCOMPARE(d.model->verdict(), QStringLiteral("Correct"));
        QVERIFY(d.press(Qt::Key_Return));
        QCOMPARE(d.model->state(), QStringLiteral("finished"));
        QCOMPARE(d.model->summary(), QStringLiteral("1 of 3 right on the first try. Missed ones come back tomorrow."));
        QVERIFY(d.press(Qt::Key_Return));
        QCOMPARE(d.closes, 1);

        // Every grade reached the store.
        auto stored = allMistakes(d.context());
        QCOMPARE(stored.size(), 3);
        for (const auto &record : stored)
            QVERIFY(record->due > now);
    }

    void emptyAndBlankSubmissions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("canCheck");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<int>("reports");
        QTest::newRow("empty field, Return") << "" << false << "Here it is" << 0;
        QTest::newRow("spaces only, Return") << "   " << false << "Not quite" << 1;
    }
    void emptyAndBlankSubmissions()
    {
        QFETCH(QString, typed);
        QFETCH(bool, canCheck);
        QFETCH(QString, verdict);
        QFETCH(int, reports);
        Drill d;
        d.addThreeMistakes();
        d.open();
        d.type(typed);
        QCOMPARE(d.model->canCheck(), canCheck);
        QVERIFY(d.press(Qt::Key_Return));
        QCOMPARE(d.model->verdict(), verdict);
        QCOMPARE(d.reports.size(), reports);
        if (reports)
            QCOMPARE(d.reports[0].answer, typed);
        QCOMPARE(titles(d.model->gradeButtons()).first(), QStringLiteral("Again · tomorrow"));
    }

    void whileAnsweringDigitsAreTyped()
    {
        Drill d;
        d.addThreeMistakes();
        d.open();
        QVERIFY(!d.press(Qt::Key_1));
        QVERIFY(d.model->gradeButtons().isEmpty());
    }

    // Escape closes the window in every state, with the field focused or not, and grades
    // nothing.
    void escapeCloses_data()
    {
        QTest::addColumn<bool>("records");
        QTest::addColumn<QString>("then"); // "", "check" or "show"
        QTest::newRow("nothing due") << false << "";
        QTest::newRow("answering") << true << "";
        QTest::newRow("checked") << true << "check";
        QTest::newRow("shown") << true << "show";
    }
    void escapeCloses()
    {
        QFETCH(bool, records);
        QFETCH(QString, then);
        Drill d;
        if (records)
            d.addThreeMistakes();
        d.open();
        d.type(QStringLiteral("She went home."));
        if (then == QLatin1String("check"))
            d.model->check();
        else if (then == QLatin1String("show"))
            d.model->showAnswer();
        QVERIFY(d.press(Qt::Key_Escape));
        QCOMPARE(d.closes, 1);
        if (records)
            QCOMPARE(d.mistakes[0]->reps, qint64(0));
        // Escape with a modifier is not ours.
        QVERIFY(!d.model->handleKey(Qt::Key_Escape, Qt::ControlModifier));
        QCOMPARE(d.closes, 1);
    }

    void chunksAreNotReported()
    {
        Drill d;
        d.context().insert(chunk(QStringLiteral("make up my mind"), QStringLiteral("karar vermek")));
        d.context().save();
        d.open();
        QCOMPARE(d.model->instruction(), QStringLiteral("Say it in English."));
        QCOMPARE(d.model->caption(), QStringLiteral("Chunk from your messages"));
        d.type(QStringLiteral("I can't make up my mind"));
        d.model->check();
        QVERIFY(d.model->correct());
        QVERIFY(d.reports.isEmpty());
        // The whole phrase is emphasised.
        QCOMPARE(d.model->expectedAnswerText(),
                 emphasised(QStringLiteral("make up my mind")));
    }

    void storedTextIsEscaped()
    {
        Drill d;
        d.context().insert(mistake(QStringLiteral("<b>x</b>"), QStringLiteral("a <i>&</i> b"), QStringLiteral("x"),
                                   QStringLiteral("<i>")));
        d.context().save();
        d.open();
        QCOMPARE(d.model->expectedAnswerText(),
                 QStringLiteral("a ") + emphasised(QStringLiteral("&lt;i&gt;")) + QStringLiteral("&amp;&lt;/i&gt; b"));
    }

    // The emphasis is underlined in the yellow of the appearance, and follows it when it
    // changes while the answer shows.
    void theExpectedAnswerIsUnderlinedInTheAppearancesYellow()
    {
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        Drill d;
        d.addThreeMistakes();
        d.open();
        d.model->showAnswer();
        QVERIFY(d.model->revealed());
        const QString light = d.model->expectedAnswerText();
        QVERIFY2(light.contains(QStringLiteral("text-decoration-color:rgba(255,204,0,1.000)\">went</span>")),
                 qPrintable(light));
        QSignalSpy changed(d.model.get(), &DrillViewModel::changed);
        Theme::instance()->setAppearanceName(QStringLiteral("dark"));
        QVERIFY(!changed.isEmpty());
        const QString dark = d.model->expectedAnswerText();
        Theme::instance()->setAppearanceName(QStringLiteral("system"));
        QVERIFY2(dark.contains(QStringLiteral("text-decoration-color:rgba(255,214,10,1.000)\">went</span>")),
                 qPrintable(dark));
    }

    void nothingDue_data()
    {
        QTest::addColumn<bool>("records");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("practiceAnyway");
        QTest::newRow("no records at all")
            << false << "No drill yet" << "Fix a few messages first. Each mistake becomes a drill sentence the next day."
            << false;
        QTest::newRow("all due later") << true << "Nothing due today" << "Next sentence in 3 days." << true;
    }
    void nothingDue()
    {
        QFETCH(bool, records);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, practiceAnyway);
        Drill d;
        if (records) {
            d.context().insert(mistake(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                       QStringLiteral("x"), now.addDays(3)));
            d.context().insert(chunk(QStringLiteral("e"), QStringLiteral("f"), now.addDays(5)));
            d.context().save();
        }
        d.open();
        QCOMPARE(d.model->state(), QStringLiteral("nothingDue"));
        QCOMPARE(d.model->emptyTitle(), title);
        QCOMPARE(d.model->emptyText(), text);
        QCOMPARE(d.model->canPracticeAnyway(), practiceAnyway);
        d.model->practiceMore();
        QCOMPARE(d.model->state(), records ? QStringLiteral("item") : QStringLiteral("nothingDue"));
        QCOMPARE(d.model->queue().size(), records ? 2 : 0);
    }

    // Only a grade changes a card: a window closed at any point before one leaves the item
    // as it was, and the next drill asks it again.
    void closingBeforeAGradeChangesNoCard_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("then"); // "", "check" or "show"
        QTest::newRow("while answering") << "She went" << "";
        QTest::newRow("after a right answer") << "She went home." << "check";
        QTest::newRow("after a wrong answer") << "She goes home." << "check";
        QTest::newRow("after Show Answer") << "" << "show";
    }
    void closingBeforeAGradeChangesNoCard()
    {
        QFETCH(QString, answer);
        QFETCH(QString, then);
        Drill d;
        d.addThreeMistakes();
        const ReviewCard before = d.mistakes[0]->card();
        d.open();
        d.type(answer);
        if (then == QLatin1String("check"))
            d.model->check();
        else if (then == QLatin1String("show"))
            d.model->showAnswer();
        d.model.reset();
        QVERIFY(d.mistakes[0]->card() == before);
        QVERIFY(!d.context().hasChanges());
        d.open();
        QCOMPARE(d.currentPrompt(), QStringLiteral("She goed home."));
        QCOMPARE(d.model->progress(), QStringLiteral("1 of 3"));
    }

    void aNewDayBringsNewItems()
    {
        Drill d;
        d.context().insert(mistake(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                   QStringLiteral("x"), day(1)));
        d.context().save();
        d.open();
        QCOMPARE(d.model->state(), QStringLiteral("nothingDue"));
        d.clock.advance(std::chrono::hours(16));
        QTRY_COMPARE(d.model->state(), QStringLiteral("item"));
    }

    void aDeletedRecordEndsItsItem()
    {
        Drill d;
        d.addThreeMistakes();
        d.open();
        d.context().remove(d.mistakes[0]);
        d.context().save();
        QCOMPARE(d.model->state(), QStringLiteral("nothingDue"));
    }

    void presetFillsAndReveals()
    {
        Drill d;
        d.addThreeMistakes();
        d.open(DrillViewModel::Preset{std::nullopt, true});
        QVERIFY(d.model->revealed());
        QCOMPARE(d.model->verdict(), QStringLiteral("Correct"));
        QCOMPARE(d.model->answer(), QStringLiteral("She went home."));
    }
};

FEXLO_TEST(DrillViewModelTest)
#include "DrillViewModelTest.moc"
