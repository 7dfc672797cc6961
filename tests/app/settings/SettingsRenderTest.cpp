/*
 * Draws the settings window offscreen and judges what it shows and where things stand. Each test
 * fills a SettingsFixture, stores the pane to open under SettingsViewModel::tabKey, builds an
 * APIRouter with an offline backend and hands these to SettingsWindow::make, so the stored values
 * must be in place before the window is made. The window is then shown and waited for, and either
 * a grabbed frame is checked or items are looked up in the QML tree by object name, property or
 * text. The theme is one shared object for the whole run, so the test that changes it puts light
 * back.
 */
#include "app/qa/TextReadability.h"
#include "app/services/APIRouter.h"
#include "app/settings/LearningPaneModel.h"
#include "app/settings/SettingsViewModel.h"
#include "app/settings/SettingsWindow.h"
#include "app/ui/Theme.h"
#include "app/windows/QuickWindowHost.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderOutput.h"
#include "tests/support/TestAPI.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>

// Builds the settings window as the program does, shows every pane offscreen (software
// Qt Quick) and writes PNGs into $FEXLO_RENDER_DIR when set.
class SettingsRenderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The theme is a single shared object, so light holds for the tests that follow until one
        // sets another appearance; cleanupTestCase leaves it on system.
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        NativeLanguage::setCurrent(NativeLanguage::tr);
    }
    void cleanupTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("system")); }

    void panes_data()
    {
        QTest::addColumn<int>("pane");
        QTest::newRow("settings-general") << int(SettingsPane::general);
        QTest::newRow("settings-learning") << int(SettingsPane::learning);
        QTest::newRow("settings-profile") << int(SettingsPane::profile);
        QTest::newRow("settings-advanced") << int(SettingsPane::advanced);
    }
    void panes()
    {
        QFETCH(int, pane);
        SettingsFixture f;
        f.shortcuts.setShortcut(ShortcutName::checkText, suggestedCheckShortcut);
        f.prefs.setUserID(QStringLiteral("kiv"));
        f.prefs.setMyWords({QStringLiteral("Zorvex"), QStringLiteral("Merrow"), QStringLiteral("Kiv")});
        // The pane is picked through the stored value, the way a reopened window finds it, and not
        // by a call on the window.
        f.standard->setValue(SettingsViewModel::tabKey, SettingsPanes::rawValue(SettingsPane(pane)));
        APIRouter::Backends backends;
        backends.makeOffline = [] { return std::make_shared<TestAPI>(); };
        APIRouter router(f.prefs, std::move(backends));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        // Capturing starts before the window is made, so what is logged while the QML loads and is
        // first drawn counts too. A single captured text fails the check below, which prints the
        // texts.
        LogCapture log;
        std::unique_ptr<QWidget> window = SettingsWindow::make(engine, f.windowServices(router));
        // The cast is unchecked and relies on make() returning a QuickWindowHost. The host is
        // borrowed; the unique_ptr stays its owner.
        auto *host = static_cast<QuickWindowHost *>(window.get());
        QCOMPARE(window->windowTitle(), QStringLiteral("Quendix Settings"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(50);
        const QImage image = host->quickWidget()->grabFramebuffer();
        QVERIFY2(log.texts().isEmpty(), qPrintable(log.texts().join(u'\n')));
        // A QImage counts device pixels, so this holds at a display scale of 1; at 2 the grab
        // would be 1440 x 1040.
        QCOMPARE(image.size(), QSize(720, 520));
        QVERIFY(keepRender(image, QString::fromLatin1(QTest::currentDataTag())));
    }

    // The Advanced pane with the developer group open, in both appearances: every text of
    // it, the empty address field's placeholder included, is whole and stands out.
    void advancedPaneReadsWhole_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void advancedPaneReadsWhole()
    {
        QFETCH(QString, appearance);
        Theme::instance()->setAppearanceName(appearance);
        SettingsFixture f;
        f.prefs.setUserID(QStringLiteral("kiv"));
        f.standard->setValue(SettingsViewModel::tabKey, SettingsPanes::rawValue(SettingsPane::advanced));
        APIRouter::Backends backends;
        backends.makeOffline = [] { return std::make_shared<TestAPI>(); };
        APIRouter router(f.prefs, std::move(backends));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        std::unique_ptr<QWidget> window = SettingsWindow::make(engine, f.windowServices(router));
        auto *host = static_cast<QuickWindowHost *>(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QObject *pane = nullptr;
        // The pane is told by having a showDeveloper property, as property() gives an invalid
        // QVariant for a name the item does not know. If several items have it, the last one found
        // is used.
        for (QQuickItem *item : host->view()->findChildren<QQuickItem *>()) {
            if (item->property("showDeveloper").isValid())
                pane = item;
        }
        QVERIFY(pane);
        pane->setProperty("showDeveloper", true);
        auto *field = host->view()->findChild<QQuickItem *>(QStringLiteral("settings.serverURL"));
        QVERIFY(field);
        // The change reaches the field through the QML scene, so its visibility is retried, and
        // the short wait after it gives the scene time to settle before the grab.
        QTRY_VERIFY(field->isVisible());
        QTest::qWait(50);
        const QImage image = host->quickWidget()->grabFramebuffer();
        keepRender(image, QStringLiteral("settings-advanced-developer-") + appearance);
        QStringList found;
        // The checker gets both the item tree and the grabbed picture, so the two must show the
        // same state: nothing may change the scene between the grab and this loop. Each finding
        // becomes one line of the failure text.
        for (const TextReadability::Finding &finding :
             TextReadability::check(host->quickWidget()->quickWindow()->contentItem(), image))
            found.append(finding.line());
        // Light comes back ahead of the last check because a failing QVERIFY2 returns from the
        // function at once and would leave dark to the next test.
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // The field of "My words" keeps the keys while names are added above it: as the chips
    // push it down, the page scrolls so that it stays in view.
    void theFocusedFieldStaysInViewAsChipsPushIt()
    {
        SettingsFixture f;
        f.standard->setValue(SettingsViewModel::tabKey, SettingsPanes::rawValue(SettingsPane::learning));
        APIRouter::Backends backends;
        backends.makeOffline = [] { return std::make_shared<TestAPI>(); };
        APIRouter router(f.prefs, std::move(backends));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        std::unique_ptr<QWidget> window = SettingsWindow::make(engine, f.windowServices(router));
        auto *host = static_cast<QuickWindowHost *>(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *page = host->view()->findChild<QQuickItem *>(QStringLiteral("settings.page"));
        QQuickItem *field = nullptr;
        // The assignment inside the macro repeats the lookup until the field exists or the macro
        // gives up.
        QTRY_VERIFY((field = host->view()->findChild<QQuickItem *>(QStringLiteral("myWords.field"))));
        QVERIFY(page);
        // Compares the field's top and bottom edges in the page's own coordinates, where 0 is the
        // top of what shows. In a page 500 high, a field 30 high at 480 ends at 510 and is not in
        // view.
        const auto inView = [&] {
            const QRectF shown = field->mapRectToItem(page, QRectF(0, 0, field->width(), field->height()));
            return shown.top() >= 0 && shown.bottom() <= page->height();
        };
        // Keys sent to the widget go to the item with active focus, so the field must have it
        // before the typing starts.
        field->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(inView());
        // Positions inside contentItem do not change as the page scrolls, so they can be held
        // against the first contentY. With a first contentY of 100 and a page 500 high, a field
        // whose bottom ends past 600 lies beyond the part shown at the start, so it can be in view
        // only if the page has scrolled.
        auto *content = page->property("contentItem").value<QQuickItem *>();
        const qreal firstContentY = page->property("contentY").toDouble();
        // Each name differs (Name0 to Name39), so the 40 stored words can be counted below. Focus
        // is checked after each Return, since a lost focus would send the next name elsewhere.
        for (int name = 0; name < 40; ++name) {
            QTest::keyClicks(host->quickWidget(), QStringLiteral("Name%1").arg(name));
            QTest::keyClick(host->quickWidget(), Qt::Key_Return);
            QVERIFY(field->hasActiveFocus());
        }
        QCOMPARE(f.prefs.myWords().size(), 40);
        // The field moved down past where the page showed, and it is in view.
        QTRY_VERIFY(field->mapToItem(content, QPointF(0, field->height())).y() > firstContentY + page->height());
        QTRY_VERIFY2(inView(), qPrintable(QStringLiteral("contentY %1").arg(page->property("contentY").toDouble())));
    }

    // A stored hour outside 0 to 23 leaves the reminder unset; the footer under the card
    // sends the user to the hour picker, which stands above it.
    void theReminderFooterPointsAtTheHourPicker()
    {
        SettingsFixture f;
        // 24 is the first value past the allowed range.
        f.prefs.setDrillReminderHour(24);
        f.standard->setValue(SettingsViewModel::tabKey, SettingsPanes::rawValue(SettingsPane::learning));
        APIRouter::Backends backends;
        backends.makeOffline = [] { return std::make_shared<TestAPI>(); };
        APIRouter router(f.prefs, std::move(backends));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        std::unique_ptr<QWidget> window = SettingsWindow::make(engine, f.windowServices(router));
        auto *host = static_cast<QuickWindowHost *>(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // qobject_cast gives null when another pane is current, so the check after it also proves
        // that the learning pane opened.
        auto *pane = qobject_cast<LearningPaneModel *>(static_cast<SettingsViewModel *>(host->viewModel())->paneModel());
        QVERIFY(pane);
        pane->setReminderOn(true);
        // The text is the model's own wording for an invalid hour, and the same string then finds
        // the item on screen.
        const QString footer = LearningPaneModel::drillFooter(DrillReminder::Outcome::invalidHour);
        QTRY_COMPARE(pane->drillFooter(), footer);
        QQuickItem *footerText = nullptr;
        // The search runs anew at each retry. An item counts when it has this text and is visible,
        // so one that is still hidden is not measured.
        QTRY_VERIFY([&] {
            for (QQuickItem *item : host->view()->findChildren<QQuickItem *>())
                if (item->property("text").toString() == footer && item->isVisible())
                    footerText = item;
            return footerText != nullptr;
        }());
        auto *picker = host->view()->findChild<QQuickItem *>(QStringLiteral("settings.hour"));
        QVERIFY(picker);
        // Both rectangles are taken to scene coordinates because the two items may have different
        // parents. y grows downwards, so the picker stands above when its bottom is not greater
        // than the footer's top.
        const QRectF pickerRect = picker->mapRectToScene(QRectF(0, 0, picker->width(), picker->height()));
        const QRectF footerRect = footerText->mapRectToScene(QRectF(0, 0, footerText->width(), footerText->height()));
        QVERIFY(footer.contains(QLatin1String("above")));
        QVERIFY(pickerRect.bottom() <= footerRect.top());
    }
};

FEXLO_TEST(SettingsRenderTest)
#include "SettingsRenderTest.moc"
