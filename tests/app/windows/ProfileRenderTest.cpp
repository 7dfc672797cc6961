/*
 * Builds the real profile window over a scratch store and checks what reaches the screen: each
 * page's pixels and log, the sidebar's divider, the bars of the category chart and the feedback
 * menu. Each test fills the fixture first, then creates the QML engine and the window, waits until
 * it is exposed, and steers it through the window's own view model. The declaration order matters
 * because destruction runs backwards: the window has to go before the engine it uses, and both
 * before the fixture that owns the store.
 */
#include "app/ui/Theme.h"
#include "app/windows/ProfileViewModel.h"
#include "app/windows/ProfileWindow.h"
#include "app/windows/QuickWindowHost.h"
#include "tests/app/windows/ProfileFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderOutput.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

// Builds the profile window as the program does, visits every page on a seeded store,
// renders each offscreen (software Qt Quick) and writes PNGs into $FEXLO_RENDER_DIR when
// set. No page may log a warning.
class ProfileRenderTest : public QObject
{
    Q_OBJECT

    static void seed(ProfileFixture &f)
    {
        const QStringList apps{"Mail", "Slack", "Notes", "Docs", "Chat"};
        const QStringList sentences{"We discussed about the meeting report yesterday",
                                    "I am agree with the project plan for the meeting",
                                    "She don't like the report format at all",
                                    "The project need more time before the release",
                                    "He go to the meeting every Monday morning"};
        const QStringList categories{"articles", "verb_tense", "prepositions", "articles", "word_order"};
        for (int n = 0; n < 18; ++n) {
            // Days step by 3 and wrap at 26, which gives all 18 records different days: n = 8 is
            // 24 days back and n = 9 wraps to 1. The "articles" ones fall 0, 4, 9, 13, 15, 19 and
            // 24 days back, leaving gaps between the chart's bars.
            auto record = f.addMistake(categories.at(n % 5), (n * 3) % 26, 1 + n % 3, sentences.at(n % 5),
                                       apps.at(n % 5), QStringLiteral("run-%1").arg(n));
            // These replace the fixture's "goes" and "go" with words that do occur in the sentence
            // at the same index, so the mistake can be found in its text.
            record->wrong = QStringList{"discussed about", "am agree", "don't", "need", "go"}.at(n % 5);
            record->fix = QStringList{"discussed", "agree", "doesn't", "needs", "goes"}.at(n % 5);
            record->retries = n % 4;
            // Correct tries are either all of them or none, so they never exceed the tries: n = 3
            // has 3 of 3, n = 7 has 0 of 3.
            record->retriesCorrect = n % 3 == 0 ? n % 4 : 0;
        }
        for (int day = 0; day < 14; ++day) {
            // A day has 1 to 4 events, and the third, when there is one, is a say. Three days back
            // that makes 3 English first out of 4.
            for (int n = 0; n < 1 + day % 4; ++n)
                f.addEvent(day, n % 3 == 2 ? QStringLiteral("say") : QStringLiteral("check"),
                           QStringLiteral("I went home early today."), apps.at(n % 5), 8 + n);
        }
        auto typed = f.addEvent(0, QStringLiteral("check"), QStringLiteral("Thanks for the quick reply."),
                                std::nullopt, 14);
        // Original and corrected are equal and there is no application, which puts a row with
        // nothing to fix on the today page.
        typed->original = QStringLiteral("Thanks for the quick reply.");
        f.addChunk(QStringLiteral("by the way"), 1);
        f.addChunk(QStringLiteral("as soon as possible"), 4);
        f.addChunk(QStringLiteral("to be honest"), 12);
    }

    // The first object with this name owned by an item of the visual tree under `item`
    // (a delegate's popup hangs off its item, not off the window).
    static QObject *objectNamed(QQuickItem *item, const QString &name)
    {
        // findChild follows QObject ownership while childItems follows the visual tree, and a
        // delegate may be reachable only by the second. Each step therefore looks at the objects
        // an item owns, then goes down to its visual children, depth first. The starting item's
        // own name is not compared, and with several matches the first one found wins.
        if (QObject *found = item->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
            return found;
        for (QQuickItem *child : item->childItems()) {
            if (QObject *found = objectNamed(child, name))
                return found;
        }
        return nullptr;
    }

    // The profile window over the fixture's store, shown at its usual size.
    static std::unique_ptr<QWidget> showProfile(QQmlEngine &engine, ProfileFixture &fixture)
    {
        // The import path has to be set before the window is made, because the QML modules are
        // looked up while it loads.
        engine.addImportPath(QStringLiteral("qrc:/"));
        std::unique_ptr<QWidget> made = ProfileWindow::make(engine, fixture.context(), *fixture.prefs, fixture.clock,
                                                            fixture.routes);
        made->resize(820, 540);
        made->show();
        return made;
    }

    static QImage render(QWidget &window, const QString &name)
    {
        // Handling pending events and then waiting briefly lets a page change or an opened popup
        // settle before the grab; without it the image could show the previous state.
        QCoreApplication::processEvents();
        QTest::qWait(50);
        // The cast isn't checked, so the widget passed in must be a QuickWindowHost, as the one
        // from showProfile is.
        auto *host = qobject_cast<QuickWindowHost *>(&window);
        const QImage image = host->quickWidget()->grabFramebuffer();
        keepRender(image, name);
        return image;
    }

private Q_SLOTS:
    // Theme is a single shared instance. A fixed light appearance keeps the colours independent of
    // the desktop, and cleanupTestCase puts "system" back so that later tests in the same process
    // aren't affected.
    void initTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("light")); }
    void cleanupTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("system")); }

    void everyPage_data()
    {
        QTest::addColumn<bool>("seeded");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("window");
        // The row's name is also the name its picture is kept under, so it has to be unique.
        QTest::newRow("profile-overview") << true << "overview" << 30;
        QTest::newRow("profile-overview-7-days") << true << "overview" << 7;
        QTest::newRow("profile-today") << true << "today" << 30;
        QTest::newRow("profile-chunk-bank") << true << "chunks" << 30;
        QTest::newRow("profile-category") << true << "category:articles" << 30;
        QTest::newRow("profile-no-category") << true << "category:word_order" << 7;
        QTest::newRow("profile-overview-empty") << false << "overview" << 30;
        QTest::newRow("profile-today-empty") << false << "today" << 30;
        QTest::newRow("profile-chunk-bank-empty") << false << "chunks" << 30;
    }
    void everyPage()
    {
        QFETCH(bool, seeded);
        QFETCH(QString, page);
        QFETCH(int, window);
        ProfileFixture fixture;
        if (seeded)
            seed(fixture);
        fixture.routes.copyText = [](const QString &) {};
        // ProfileWindow::make builds its own view model, so the save that makeModel does elsewhere
        // has to be done here.
        QVERIFY(fixture.context().save());
        QQmlEngine engine;
        // The capture starts before the window is made, so warnings from loading the QML count as
        // well as those from drawing the page.
        LogCapture log;
        std::unique_ptr<QWidget> made = showProfile(engine, fixture);
        QVERIFY(QTest::qWaitForWindowExposed(made.get()));
        ProfileViewModel *model = ProfileWindow::viewModel(made.get());
        QVERIFY(model);
        model->setWindowDays(window);
        model->select(page);
        const QImage image = render(*made, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(log.texts().isEmpty(), qPrintable(log.texts().join(u'\n')));
        // The grab is measured in device pixels, so this holds at a scale factor of 1.
        QCOMPARE(image.size(), QSize(820, 540));
        // A point 10 pixels in from the bottom right corner has to show the plain background on
        // each page listed. A blank or black grab fails here even when nothing was logged.
        QCOMPARE(image.pixelColor(810, 530).rgb(), Theme::instance()->windowBackground().rgb());
    }

    // The sidebar starts 220 wide; dragging its divider widens it, or narrows it down to 200.
    void dragTheSidebarsDivider_data()
    {
        QTest::addColumn<int>("moved");
        QTest::addColumn<qreal>("width");
        QTest::newRow("not moved") << 0 << 220.0;
        QTest::newRow("wider") << 80 << 300.0;
        QTest::newRow("narrower") << -12 << 208.0;
        // 220 - 100 would be 120, so the lower limit decides the width.
        QTest::newRow("not under 200") << -100 << 200.0;
    }
    void dragTheSidebarsDivider()
    {
        QFETCH(int, moved);
        QFETCH(qreal, width);
        ProfileFixture fixture;
        QQmlEngine engine;
        std::unique_ptr<QWidget> made = showProfile(engine, fixture);
        QVERIFY(QTest::qWaitForWindowExposed(made.get()));
        auto *host = qobject_cast<QuickWindowHost *>(made.get());
        QQuickWidget *view = host->quickWidget();
        QQuickItem *sidebar = host->view()->findChild<QQuickItem *>(QStringLiteral("profile.sidebar"));
        QVERIFY(sidebar);
        QCOMPARE(sidebar->width(), 220.0);
        // The divider is taken to be at the sidebar's right edge, x = 220, which is why the
        // starting width is checked first.
        const QPoint divider(220, 300);
        QTest::mousePress(view, Qt::LeftButton, {}, divider);
        // Going by way of the halfway point makes it a drag in steps. The width must follow the
        // full distance from the press, 220 - 12 = 208 for the narrower row, so no pixels may be
        // lost before the drag sets in.
        QTest::mouseMove(view, divider + QPoint(moved / 2, 0));
        QTest::mouseMove(view, divider + QPoint(moved, 0));
        QTest::mouseRelease(view, Qt::LeftButton, {}, divider + QPoint(moved, 0));
        QCOMPARE(sidebar->width(), width);
    }

    // The category chart draws a bar for each day with the mistake and nothing for the
    // others.
    void daysWithoutTheMistakeHaveNoBar()
    {
        ProfileFixture fixture;
        seed(fixture);
        QVERIFY(fixture.context().save());
        QQmlEngine engine;
        std::unique_ptr<QWidget> made = showProfile(engine, fixture);
        QVERIFY(QTest::qWaitForWindowExposed(made.get()));
        ProfileViewModel *model = ProfileWindow::viewModel(made.get());
        model->setWindowDays(30);
        model->select(QStringLiteral("category:articles"));
        const QImage image = render(*made, QString());
        auto *host = qobject_cast<QuickWindowHost *>(made.get());
        QQuickItem *bars = host->view()->findChild<QQuickItem *>(QStringLiteral("category.bars"));
        QVERIFY(bars);
        // Scene coordinates can serve as image coordinates here because the view fills the window
        // and a unit is one pixel.
        const QRectF chart = bars->mapRectToScene(bars->boundingRect());
        int empty = 0;
        int drawn = 0;
        for (QQuickItem *day : bars->childItems()) {
            // A child item without modelData is not a day, and counting it would break the total
            // of 30.
            if (!day->property("modelData").isValid())
                continue;
            const bool filled = day->property("modelData").toMap().value(QStringLiteral("filled")).toBool();
            const QRectF at = day->mapRectToScene(day->boundingRect());
            // The bottom edge of the rectangle is already outside it, so one less gives the last
            // row of pixels inside, where even a very short bar would show.
            const QColor bottom = image.pixelColor(QPoint(int(at.center().x()), int(at.bottom()) - 1));
            // The page's own colour, in the gap above the chart.
            const QColor background = image.pixelColor(QPoint(int(at.center().x()), int(chart.top()) - 8));
            // Both directions are tested at once: a filled day must differ from the background and
            // an empty day must match it.
            QVERIFY2((bottom == background) == !filled, qPrintable(QStringLiteral("day at %1: %2 on %3")
                                                                       .arg(at.left()).arg(bottom.name(), background.name())));
            (filled ? drawn : empty) += 1;
        }
        QCOMPARE(empty + drawn, 30);
        // Without both kinds of day the loop would prove only half of the rule. The seed provides
        // them, with mistakes on 7 of the 30 days.
        QVERIFY(empty > 0 && drawn > 0);
    }

    // An example's context menu is a section headed "Wrong?" (a header that can't be
    // chosen) over the four verdicts.
    void feedbackMenuIsASectionHeadedWrong()
    {
        ProfileFixture fixture;
        seed(fixture);
        fixture.routes.copyText = [](const QString &) {};
        // The route has to return a coroutine task, so it answers at once with a sent outcome. The
        // test only opens the menu and reads its entries, so no verdict is chosen.
        fixture.routes.sendFeedback = [](const QString &, FeedbackVerdict) -> QCoro::Task<FeedbackOutcome> {
            co_return FeedbackOutcome::sent();
        };
        QVERIFY(fixture.context().save());
        QQmlEngine engine;
        LogCapture log;
        std::unique_ptr<QWidget> made = showProfile(engine, fixture);
        QVERIFY(QTest::qWaitForWindowExposed(made.get()));
        ProfileViewModel *model = ProfileWindow::viewModel(made.get());
        QVERIFY(model);
        model->select(QStringLiteral("category:articles"));
        // The page is drawn once before the search, because the menu hangs off an example's
        // delegate and that has to exist first.
        render(*made, QStringLiteral("profile-category-before-menu"));
        auto *host = qobject_cast<QuickWindowHost *>(made.get());
        QObject *menu = objectNamed(host->quickWidget()->quickWindow()->contentItem(),
                                    QStringLiteral("category.feedbackMenu"));
        QVERIFY(menu);
        QVERIFY(QMetaObject::invokeMethod(menu, "open"));
        // Opening may take some time, for instance with a transition, so the test polls until the
        // popup reports itself open.
        QTRY_VERIFY(menu->property("opened").toBool());
        render(*made, QStringLiteral("profile-category-feedback-menu"));
        // The header counts as an entry, so four verdicts make 5. The loop below relies on this
        // number.
        QCOMPARE(menu->property("count").toInt(), 5);
        QStringList entries;
        QList<bool> enabled;
        for (int i = 0; i < 5; ++i) {
            QQuickItem *item = nullptr;
            QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i)));
            QVERIFY(item);
            entries.append(item->property("text").toString());
            enabled.append(item->isEnabled());
        }
        QCOMPARE(entries, (QStringList{"Wrong?", "Missed a mistake", "Bad fix", "Wrong meaning", "Good"}));
        // The header is an ordinary entry that is disabled, which is what keeps it from being
        // chosen.
        QCOMPARE(enabled, (QList<bool>{false, true, true, true, true}));
        // Checked last, so warnings from opening the menu are caught along with those from the
        // page.
        QVERIFY2(log.texts().isEmpty(), qPrintable(log.texts().join(u'\n')));
    }
};

FEXLO_TEST(ProfileRenderTest)
#include "ProfileRenderTest.moc"
