/*
 * Builds the popover and the drill window on a fixture's store, draws them offscreen, and checks
 * their size and that no view warnings were logged. A test pins the clock, fills the store, starts
 * the log capture, builds the window, puts a drill into the wanted state through its view model,
 * then calls render(). Sizes and item positions are read after that, once the window has been
 * shown and laid out. The QML engine and the theme are shared between the tests, while store,
 * clock and window are new for each data row.
 */
#include "app/store/CheckEvent.h"
#include "app/ui/Theme.h"
#include "app/windows/LearningWindows.h"
#include "app/windows/QuickWindowHost.h"
#include "tests/app/shell/AppModelFixture.h"
#include "tests/app/windows/DrillFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderOutput.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QScreen>

// The popover and the drill built as the program builds them, rendered offscreen
// (software Qt Quick); PNGs go into $FEXLO_RENDER_DIR when set.
class DayViewsRenderTest : public QObject
{
    Q_OBJECT

    QQmlEngine engine;

    // The window must be a QuickWindowHost, since the cast below is unchecked. A null image means
    // that the window was not exposed in time, so callers test for it before they check anything
    // else.
    static QImage render(QWidget &window, const QString &name)
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return {};
        auto *host = static_cast<QuickWindowHost *>(&window);
        // Lets events queued by the exposure run before the frame is grabbed.
        QCoreApplication::processEvents();
        const QImage image = host->quickWidget()->grabFramebuffer();
        keepRender(image, name);
        return image;
    }

    // What the views themselves warn about (the offscreen platform's own notes left out).
    static QStringList viewWarnings(const LogCapture &log)
    {
        QStringList warnings = log.texts();
        warnings.removeIf([](const QString &text) { return text.startsWith(QStringLiteral("This plugin does not support")); });
        return warnings;
    }

    // All dates count from DrillFixture::now, so the caller has to set the fixture's clock to the
    // same moment or the records fall on other days than intended.
    static void seedDay(ModelContext &context)
    {
        using namespace DrillFixture;
        // The answers typed in drills_data() are written for this sentence; changing it means
        // changing them too.
        context.insert(mistake(QStringLiteral("She goed to the market yesterday."),
                               QStringLiteral("She went to the market yesterday."), QStringLiteral("goed"),
                               QStringLiteral("went"), QStringLiteral("verb.past"), day(-1), 3, now.addDays(-1)));
        context.insert(mistake(QStringLiteral("I am agree with you."), QStringLiteral("I agree with you."),
                               QStringLiteral("am agree"), QStringLiteral("agree"), QStringLiteral("verb.past"), day(0), 2,
                               now.addDays(-2)));
        context.insert(mistake(QStringLiteral("He bought an car."), QStringLiteral("He bought a car."),
                               QStringLiteral("an car"), QStringLiteral("a car"), QStringLiteral("article.wrong"), day(0), 1,
                               now.addDays(-3)));
        // addSecs() takes seconds: 30 and 90 minutes become -1800 and -5400. With the say event at
        // -7200 that makes three events in the last two hours, and one more a day earlier.
        for (int minutes : {30, 90})
            context.insert(std::make_shared<CheckEvent>(now.addSecs(-60 * minutes), InputMode::check, std::nullopt));
        context.insert(std::make_shared<CheckEvent>(now.addSecs(-7200), InputMode::say, std::nullopt));
        context.insert(std::make_shared<CheckEvent>(now.addDays(-1), InputMode::check, std::nullopt));
        context.save();
    }

    std::unique_ptr<QWidget> popover(AppModelFixture &f)
    {
        MenuBarViewModel::Routes routes;
        routes.checkTextShortcut = [] { return QStringLiteral("Ctrl+Alt+Y"); };
        auto window = LearningWindows::popover(engine, f.model->container().mainContext(), f.model->prefs(),
                                               f.model->router(), f.clock, routes);
        // Replaces the whole set of flags, the window type included. It has to come before show(),
        // because setWindowFlags() hides a widget that is already visible.
        window->setWindowFlags(Qt::FramelessWindowHint);
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        // The theme is one object for the whole process, so a fixed appearance keeps the pictures
        // comparable, and cleanupTestCase() sets it back to "system" for whatever runs next.
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
    }
    void cleanupTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("system")); }

    void popovers_data()
    {
        QTest::addColumn<bool>("populated");
        QTest::newRow("popover-first-run") << false;
        QTest::newRow("popover-populated") << true;
    }
    void popovers()
    {
        QFETCH(bool, populated);
        AppModelFixture f;
        f.clock.setNow(DrillFixture::now);
        if (populated)
            seedDay(f.model->container().mainContext());
        LogCapture log;
        // Declared after the fixture and the log, so it is destroyed first, while the context,
        // preferences and clock it was built on still exist.
        std::unique_ptr<QWidget> window = popover(f);
        const QImage image = render(*window, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!image.isNull());
        QCOMPARE(window->width(), 320);
        // The populated popover has to be taller than the empty one's limit, so a view that loads
        // but leaves out its content fails here.
        QVERIFY(window->height() > (populated ? 300 : 200));
        QVERIFY2(viewWarnings(log).isEmpty(), qPrintable(viewWarnings(log).join(u'\n')));
    }

    void drills_data()
    {
        QTest::addColumn<QString>("answer"); // typed and checked; empty: not checked
        QTest::addColumn<bool>("records");
        QTest::newRow("drill-asking") << "" << true;
        QTest::newRow("drill-revealed-right") << "She went to the market yesterday" << true;
        QTest::newRow("drill-revealed-wrong") << "She goed to the market" << true;
        QTest::newRow("drill-nothing-due") << "" << false;
    }
    void drills()
    {
        QFETCH(QString, answer);
        QFETCH(bool, records);
        AppModelFixture f;
        f.clock.setNow(DrillFixture::now);
        if (records)
            seedDay(f.model->container().mainContext());
        else {
            // The store is not empty in this row: its one item is dated two days after the clock's
            // now.
            f.model->container().mainContext().insert(DrillFixture::chunk(
                QStringLiteral("make up my mind"), QStringLiteral("karar vermek"), DrillFixture::now.addDays(2)));
            f.model->container().mainContext().save();
        }
        LogCapture log;
        std::unique_ptr<QWidget> window = LearningWindows::drill(engine, f.model->container().mainContext(),
                                                                 f.model->prefs(), f.clock, {});
        auto *model = static_cast<DrillViewModel *>(static_cast<QuickWindowHost *>(window.get())->viewModel());
        // The state is set before the window is shown, so the picture has the revealed answer, or
        // a half-typed one ("She w") when nothing is checked. The row without records types
        // nothing.
        if (!answer.isEmpty()) {
            model->setAnswer(answer);
            model->check();
        } else if (records) {
            model->setAnswer(QStringLiteral("She w"));
        }
        const QImage image = render(*window, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!image.isNull());
        QCOMPARE(window->width(), 520);
        QVERIFY2(viewWarnings(log).isEmpty(), qPrintable(viewWarnings(log).join(u'\n')));
    }

    // A drill item of 10 KB: the window stays within the screen, the long texts scroll in
    // their boxes, and the answer field and the buttons stay in the window.
    void aLongItemKeepsTheWindowOnScreen_data()
    {
        QTest::addColumn<bool>("revealed");
        QTest::newRow("drill-long-asking") << false;
        QTest::newRow("drill-long-revealed") << true;
    }
    void aLongItemKeepsTheWindowOnScreen()
    {
        QFETCH(bool, revealed);
        AppModelFixture f;
        f.clock.setNow(DrillFixture::now);
        QString original;
        // Whole sentences of 74 characters are added until the limit is passed: 139 of them, 10286
        // characters.
        while (original.size() < 10 * 1024)
            original += QStringLiteral("Yesterday I go to the office and my manager say me the meeting is cancel. ");
        QString corrected = original;
        // The spaces in the pattern limit the change to the separate word. It occurs once per
        // sentence, and the two extra letters each time make the corrected text 10564 characters.
        corrected.replace(QStringLiteral(" go "), QStringLiteral(" went "));
        auto record = DrillFixture::mistake(original, corrected, QStringLiteral("go"), QStringLiteral("went"));
        record->explanationEN = original.left(3000);
        record->explanationTR = original.left(3000);
        f.model->container().mainContext().insert(record);
        f.model->container().mainContext().save();

        LogCapture log;
        std::unique_ptr<QWidget> window = LearningWindows::drill(engine, f.model->container().mainContext(),
                                                                 f.model->prefs(), f.clock, {});
        auto *host = static_cast<QuickWindowHost *>(window.get());
        auto *model = static_cast<DrillViewModel *>(host->viewModel());
        model->setAnswer(QStringLiteral("Yesterday I went"));
        if (revealed)
            model->check();
        QVERIFY(!render(*window, QString::fromLatin1(QTest::currentDataTag())).isNull());
        QCOMPARE(window->width(), 520);
        // Within the screen's available height, with room left for the title bar.
        const int room = window->screen()->availableGeometry().height();
        // height() leaves out the window frame, hence the margin: with 800 available, 752 passes
        // and 753 fails.
        QVERIFY2(window->height() <= room - 48, qPrintable(QStringLiteral("%1 of %2").arg(window->height()).arg(room)));

        const QRectF inside(0, 0, host->view()->width(), host->view()->height());
        // True only when the item's whole rectangle, in the view's coordinates, lies within the
        // view. A null or zero-sized item counts as not shown. Visibility is not looked at here;
        // the button search below tests it.
        const auto shown = [&](QQuickItem *item) {
            return item && inside.contains(item->mapRectToItem(host->view(), QRectF(0, 0, item->width(), item->height())));
        };
        QVERIFY(shown(host->view()->findChild<QQuickItem *>(QStringLiteral("drillAnswer"))));
        const QStringList buttons = revealed ? QStringList{QStringLiteral("Again"), QStringLiteral("Good"), QStringLiteral("Easy")}
                                             : QStringList{QStringLiteral("Show Answer"), QStringLiteral("Check")};
        // The visual tree: a repeater's buttons are not the view's QObject children.
        QList<QQuickItem *> items{host->view()};
        // The list grows while it is walked, level by level, so the loop goes by index and reads
        // the size again each time; iterators would be invalidated by the append. It ends because
        // an item has just one visual parent and so is added once.
        for (qsizetype i = 0; i < items.size(); ++i)
            items += items[i]->childItems();
        for (const QString &title : buttons) {
            // Matched by the start of the text, so a button may show more after its title. The
            // class is named as a string because QQuickAbstractButton is declared in Qt's private
            // headers.
            const auto button = std::find_if(items.cbegin(), items.cend(), [&](QQuickItem *item) {
                return item->isVisible() && item->inherits("QQuickAbstractButton")
                    && item->property("text").toString().startsWith(title);
            });
            // The end test comes first, so a missing button fails with its title instead of
            // dereferencing the end iterator.
            QVERIFY2(button != items.cend() && shown(*button), qPrintable(title));
        }
        QVERIFY2(viewWarnings(log).isEmpty(), qPrintable(viewWarnings(log).join(u'\n')));
    }
};

// The class has Q_OBJECT in a source file, so the .moc include has to stay below it, or its
// meta-object code is not built in.
FEXLO_TEST(DayViewsRenderTest)
#include "DayViewsRenderTest.moc"
