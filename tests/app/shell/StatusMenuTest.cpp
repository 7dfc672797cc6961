/*
 * Builds the status menu into a plain QMenu and runs its entries directly on StatusItemController,
 * with a new AppModelFixture for each test or row. Building turns the model's state (shortcut,
 * pause, server, store failure) into entries, which the tests find by position: 0 is the check, 5
 * pause or resume, 6 the settings, 7 the server. run() goes the other way, from an entry to its
 * effect on the model. The last tests install the item, feed it clicks, and compare the colours of
 * its menu and menu bar with the theme.
 */
#include "app/shell/StatusItemController.h"
#include "app/store/ModelContainer.h"
#include "app/ui/Theme.h"
#include "tests/app/shell/AppModelFixture.h"
#include "tests/support/TestRegistry.h"

#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScopeGuard>

Q_DECLARE_METATYPE(StatusMenuItem)

// The menu as the controller builds it, and what each entry does, without a tray.
class StatusMenuTest : public QObject
{
    Q_OBJECT

    static QStringList titles(QMenu &menu)
    {
        // A separator is listed as "-", so that positions here are the same as in actions().
        QStringList list;
        for (QAction *action : menu.actions())
            list.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return list;
    }

private Q_SLOTS:
    void menuFollowsStateAndShortcut()
    {
        AppModelFixture f;
        StatusItemController &status = f.model->statusBar();
        QMenu menu;
        status.buildStatusMenu(menu);
        QCOMPARE(titles(menu).value(0), QStringLiteral("Check My English"));
        // The router has not probed yet: the label says so, while the tooltip already reads
        // Offline.
        QCOMPARE(titles(menu).value(7), QStringLiteral("Server: checking… — Check Again"));
        QCOMPARE(menu.actions().value(7)->toolTip(), QStringLiteral("Offline"));
        QVERIFY(menu.actions().value(0)->shortcut().isEmpty());
        QCOMPARE(menu.actions().value(6)->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
        QCOMPARE(menu.actions().value(9)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

        f.shortcuts->setShortcut(ShortcutName::checkText, suggestedCheckShortcut);
        // The probe has to be finished before the menu is built again, as the label shows what the
        // router knows at that moment.
        QVERIFY(AsyncTest::run(f.model->router().refresh()));
        f.model->pauseForMenu();
        // Fills the same QMenu a second time. The new state is found at the old positions, so
        // building replaces the earlier entries instead of adding to them.
        status.buildStatusMenu(menu);
        QCOMPARE(menu.actions().value(0)->shortcut(), QKeySequence(suggestedCheckShortcut));
        QCOMPARE(titles(menu).value(7), QStringLiteral("Server: online · 127.0.0.1 — Check Again"));
        QCOMPARE(menu.actions().value(7)->toolTip(), QStringLiteral("Online"));
        QVERIFY(titles(menu).value(5).startsWith(QStringLiteral("Resume Quendix (paused until ")));
    }

    // A store that can't keep history says so once, above the entries, as a line that does nothing.
    void storeFailureIsShownAboveTheEntries()
    {
        AppModelFixture f;
        StatusItemController &status = f.model->statusBar();
        QMenu menu;
        ModelContext &context = f.model->container().mainContext();
        context.reportFailure(QStringLiteral("database disk image is malformed"));
        context.reportFailure(QStringLiteral("a later failure"));
        status.buildStatusMenu(menu);
        // The first failure is the one shown; the later one neither replaces it nor adds a line.
        // The usual entries move down by two, so the check is now at index 2.
        QCOMPARE(titles(menu).mid(0, 3), (QStringList{QStringLiteral("History can't be saved: database disk image is malformed"),
                                                     QStringLiteral("-"), QStringLiteral("Check My English")}));
        QVERIFY(!menu.actions().value(0)->isEnabled());
    }

    void entriesAct_data()
    {
        QTest::addColumn<StatusMenuItem>("entry");
        QTest::addColumn<QString>("effect");
        QTest::newRow("check") << StatusMenuItem::checkText() << "panel";
        QTest::newRow("say it") << StatusMenuItem::sayIt() << "panel say";
        QTest::newRow("drill") << StatusMenuItem::drill(3) << "window drill";
        QTest::newRow("profile") << StatusMenuItem::profile() << "window profile";
        QTest::newRow("settings") << StatusMenuItem::settings() << "window settings";
        QTest::newRow("pause") << StatusMenuItem::pause() << "paused";
        QTest::newRow("quit") << StatusMenuItem::quit() << "quit";
        // Expects the empty text: running a separator must leave no trace in any of the places
        // looked at below.
        QTest::newRow("separator") << StatusMenuItem::separator() << "";
    }
    void entriesAct()
    {
        QFETCH(StatusMenuItem, entry);
        QFETCH(QString, effect);
        AppModelFixture f;
        f.model->statusBar().run(entry);
        // Collects every effect that can be seen, not just the expected one. An entry that opened
        // the panel and also paused would give "panel,paused" and fail.
        QStringList seen;
        if (f.panelVisible())
            seen << (f.session().sayItHint() ? QStringLiteral("panel say") : QStringLiteral("panel"));
        for (WindowKind kind : f.model->windows().openKinds())
            seen << QStringLiteral("window ") + WindowKinds::rawValue(kind);
        if (f.model->isPaused())
            seen << QStringLiteral("paused");
        if (f.quits)
            seen << QStringLiteral("quit");
        QCOMPARE(seen.join(QLatin1Char(',')), effect);
    }

    // With no locale set (the C locale, whose short style has seconds) the resume time
    // still shows hours and minutes only.
    void resumeTimeHasNoSeconds()
    {
        QLocale::setDefault(QLocale::c());
        // A failed QVERIFY returns from the test at once; the guard restores the locale on that
        // way out too, so later tests don't run in the C locale.
        const auto systemAgain = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        AppModelFixture f;
        f.model->pauseForMenu();
        QMenu menu;
        f.model->statusBar().buildStatusMenu(menu);
        const QString title = titles(menu).value(5);
        // The bracket must follow the minutes directly: "14:05)" matches, "14:05:00)" does not.
        QVERIFY2(QRegularExpression(QStringLiteral("^Resume Quendix \\(paused until \\d\\d:\\d\\d\\)$")).match(title).hasMatch(),
                 qPrintable(title));
    }

    void resumeEndsThePause()
    {
        AppModelFixture f;
        f.model->pauseForMenu();
        // The entry's time is an hour ahead of the fixture's clock, yet the pause ends at once:
        // choosing the entry doesn't wait for that time.
        f.model->statusBar().run(StatusMenuItem::resume(f.clock.now().addSecs(3600)));
        QVERIFY(!f.model->isPaused());
    }

    void installingTwiceKeepsOneItem()
    {
        AppModelFixture f;
        f.model->statusBar().installStatusItem();
        // Kept to compare the pointer: the second install must leave this very item in place, not
        // put a new one there.
        QSystemTrayIcon *item = f.model->statusBar().item();
        QVERIFY(item);
        f.model->statusBar().installStatusItem();
        QCOMPARE(f.model->statusBar().item(), item);
    }

    void clicksOpenThePopoverOrMakeWayForTheMenu()
    {
        AppModelFixture f;
        StatusItemController &status = f.model->statusBar();
        status.installStatusItem();
        status.clicked(QSystemTrayIcon::Trigger);
        QVERIFY(status.popoverShown());
        // A request for the menu closes the open popover, and the next plain click opens it again.
        status.clicked(QSystemTrayIcon::Context);
        QVERIFY(!status.popoverShown());
        status.clicked(QSystemTrayIcon::Trigger);
        QVERIFY(status.popoverShown());
        status.clicked(QSystemTrayIcon::Trigger);
        QVERIFY(!status.popoverShown());
        // Some trays follow a double click's first click with a double click of their own.
        status.clicked(QSystemTrayIcon::Trigger);
        status.clicked(QSystemTrayIcon::DoubleClick);
        // The Trigger opened the popover and the DoubleClick left it alone; had both toggled, it
        // would be closed here.
        QVERIFY(status.popoverShown());
        status.clicked(QSystemTrayIcon::Context);
        QVERIFY(!status.popoverShown());
    }

    // The tray's menu and the window form's menu bar are widgets, which draw in the
    // desktop's palette unless told: they take the theme's colours, its glyphs drawn in its
    // text colour, at once and when the appearance changes while they exist.
    void menusFollowTheAppearance_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::newRow("light") << "light" << "light";
        QTest::newRow("dark") << "dark" << "dark";
        QTest::newRow("light, then dark") << "light" << "dark";
        QTest::newRow("dark, then light") << "dark" << "light";
    }
    void menusFollowTheAppearance()
    {
        QFETCH(QString, first);
        QFETCH(QString, then);
        Theme &theme = *Theme::instance();
        // The theme is one object shared by the whole process, so its appearance is put back
        // however the test ends, also after a failed check.
        const auto restore = qScopeGuard([&] { theme.setAppearanceName(QStringLiteral("system")); });
        theme.setAppearanceName(first);
        AppModelFixture f;
        StatusItemController &status = f.model->statusBar();
        status.installStatusItem();
        // The popover brings the menu bar with it, so both widgets exist before the second
        // appearance is set. "light, then dark" thus tests the change on living widgets, while
        // "light" twice tests the colours they were made with.
        status.showPopoverWindow();
        theme.setAppearanceName(then);
        auto *bar = status.popover()->findChild<QMenuBar *>();
        QVERIFY(bar);
        QMenu &menu = *status.menu();
        const QColor background = theme.windowBackground();
        // Read from the menu, then required of the menu bar and the glyph as well.
        const QColor text = menu.palette().color(QPalette::WindowText);
        // The icon of the first entry, at its most opaque pixel.
        const QImage icon = menu.actions().value(0)->icon().pixmap(16, 16).toImage();
        // Starts at alpha 0, so any visible pixel replaces it. Pixels at a glyph's edge are partly
        // transparent; the most opaque one shows its colour best.
        QColor glyph(Qt::transparent);
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (icon.pixelColor(x, y).alpha() > glyph.alpha())
                    glyph = icon.pixelColor(x, y);
        const bool dark = theme.dark();
        for (QWidget *widget : std::initializer_list<QWidget *>{&menu, bar}) {
            QCOMPARE(widget->palette().color(QPalette::Window), background);
            QCOMPARE(widget->palette().color(QPalette::WindowText), text);
        }
        // Dark means that the text is lighter than its background, light that it is darker.
        QCOMPARE(text.lightness() > background.lightness(), dark);
        // Lightness runs from 0 to 255, so the gap must be nearly half the range: 30 on 240
        // differs by 210 and passes, 100 on 200 differs by 100 and fails.
        QCOMPARE(std::abs(text.lightness() - background.lightness()) > 120, true);
        // rgb() leaves the alpha out, so a glyph whose strongest pixel is not fully opaque can
        // still match.
        QCOMPARE(glyph.rgb(), text.rgb());
    }
};

FEXLO_TEST(StatusMenuTest)
#include "StatusMenuTest.moc"
