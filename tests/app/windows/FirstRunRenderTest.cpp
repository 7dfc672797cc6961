/*
 * Loads the first-run QML with real view models, waits until each window is exposed, grabs its
 * picture and checks size, pixels, layout and log output. The onboarding and consent tests go
 * through show(), which returns the window together with its picture; the language list and the
 * shortcut recorder are built from inline QML instead. Theme and language are process-wide state,
 * set before the first test so that pixels and texts don't depend on the desktop. In every test
 * the engine and models are declared before the window, so the window is destroyed first.
 */
#include "app/ui/Theme.h"
#include "app/windows/ConsentViewModel.h"
#include "app/windows/OnboardingViewModel.h"
#include "app/windows/ShortcutCapsRecorderModel.h"
#include "tests/app/windows/FirstRunFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderOutput.h"
#include "tests/support/ShownQmlWindow.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

// Builds the first-run windows from their QML as the shell does, renders them offscreen
// (software Qt Quick) and writes PNGs into $FEXLO_RENDER_DIR when set.
class FirstRunRenderTest : public QObject
{
    Q_OBJECT

    struct Shown
    {
        // Null when the QML failed to load, its root was not a window or the window was not
        // exposed, so callers check this before they touch the image.
        std::unique_ptr<QQuickWindow> window;
        // A snapshot taken right after exposure; later changes in the window don't reach it.
        QImage image;
    };

    // Loads a file from the windows folder, shows it and grabs it. Each failure gives an empty
    // Shown rather than a test failure, because QVERIFY can't be used in a function that returns a
    // value; load errors are written as warnings.
    static Shown show(QQmlEngine &engine, const QString &file, QObject *model, const QString &name)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Fexlo/windows/") + file));
        if (component.isError()) {
            qWarning().noquote() << component.errorString();
            return {};
        }
        // The model is set while the object is being created, so bindings see it from their first
        // evaluation. Only a pointer is passed, so the caller's model has to outlive the returned
        // window.
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{"model", QVariant::fromValue(model)}}));
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        if (!window) {
            qWarning().noquote() << component.errorString();
            return {};
        }
        // Ownership moves to the QQuickWindow pointer only after the cast has succeeded. Until
        // then the QObject pointer still deletes a root of the wrong type on the early return.
        object.release();
        Shown shown{std::unique_ptr<QQuickWindow>(window), {}};
        window->show();
        // A window that isn't exposed in time is destroyed here together with the local Shown.
        if (!QTest::qWaitForWindowExposed(window))
            return {};
        shown.image = window->grabWindow();
        // An empty name means the picture is only wanted in memory, as in the tests that watch
        // step changes.
        if (!name.isEmpty())
            keepRender(shown.image, name);
        return shown;
    }

    // Walks the item tree depth first, listing a button before anything inside it. An invisible
    // item ends its branch, since its children can't be visible either. The match is by class
    // name, which also finds subclasses and needs no private Qt header.
    static QList<QQuickItem *> visibleButtons(QQuickItem *item)
    {
        QList<QQuickItem *> found;
        if (!item->isVisible())
            return found;
        if (item->inherits("QQuickAbstractButton"))
            found.append(item);
        for (QQuickItem *child : item->childItems())
            found += visibleButtons(child);
        return found;
    }

    // The height the content asks for, whatever height the window has now. It reads the first
    // child of the content item, so a window must have at least one child there, and its main
    // layout must come first.
    static qreal contentHeight(QQuickWindow &window)
    {
        return window.contentItem()->childItems().first()->implicitHeight();
    }

private Q_SLOTS:
    void initTestCase()
    {
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        NativeLanguage::setCurrent(NativeLanguage::tr);
    }
    void cleanupTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("system")); }

    // Each row's tag is also the name its picture is kept under, so tags must be distinct. Step 2
    // appears twice, with and without the permission.
    void onboardingSteps_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("onboarding-1-level") << 0 << true;
        QTest::newRow("onboarding-2-shortcut") << 1 << true;
        QTest::newRow("onboarding-3-permission") << 2 << true;
        QTest::newRow("onboarding-3-permission-missing") << 2 << false;
        QTest::newRow("onboarding-4-login") << 3 << true;
    }
    void onboardingSteps()
    {
        QFETCH(int, step);
        QFETCH(bool, trusted);
        FirstRunFixture f;
        // Set before the model is built, so that the first picture already shows this permission
        // state.
        f.trust.trusted = trusted;
        f.prefs.setExplainIn(ExplainLanguage::native);
        // Steps 2 and 3 lie behind the shortcut step, so they start with a shortcut in place;
        // steps 0 and 1 are shown without one.
        if (step >= 2)
            f.shortcuts.setShortcut(ShortcutName::checkText, suggestedCheckShortcut);
        QQmlEngine engine;
        OnboardingViewModel model(f.prefs, f.shortcuts, f.grabber, f.access, f.loginItem, f.routes(), step);
        // Capturing starts after the model is built, so the empty-log check below covers loading,
        // showing and grabbing the QML.
        LogCapture log;
        const Shown shown = show(engine, QStringLiteral("OnboardingWindow.qml"), &model, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(shown.window);
        QVERIFY2(log.texts().isEmpty(), qPrintable(log.texts().join(u'\n')));
        QCOMPARE(shown.window->title(), QStringLiteral("Welcome to Quendix"));
        QCOMPARE(shown.image.width(), 480);
        // The window is as tall as the step, so nothing is cut off.
        QCOMPARE(shown.image.height(), int(std::ceil(contentHeight(*shown.window))));
        // The comparison above would also hold for a collapsed layout whose window shrank with it;
        // this lower bound rules that out.
        QVERIFY(shown.image.height() > 250);
        QCOMPARE(shown.image.pixelColor(4, 4).rgb(), Theme::instance()->windowBackground().rgb());
        // The step shows at once, without easing in.
        auto *area = shown.window->findChild<QQuickItem *>(QStringLiteral("onboarding.stepArea"));
        QVERIFY(area);
        QCOMPARE(area->opacity(), 1.0);
        // Every footer button stays inside the footer's 16-pixel insets.
        const QList<QQuickItem *> buttons = visibleButtons(shown.window->contentItem());
        QVERIFY(!buttons.isEmpty());
        for (QQuickItem *button : buttons) {
            // Button positions are relative to their parents, so they are mapped to the scene
            // first. In the 480-pixel window a button may reach from 16 to 464.
            const QRectF at = button->mapRectToScene(button->boundingRect());
            QVERIFY2(at.left() >= 16 && at.right() <= 480 - 16,
                     qPrintable(QStringLiteral("%1 at %2..%3").arg(button->property("text").toString())
                                    .arg(at.left()).arg(at.right())));
        }
    }

    // A new step eases in rather than replacing the old one at once.
    void aStepChangeAnimates()
    {
        FirstRunFixture f;
        QQmlEngine engine;
        OnboardingViewModel model(f.prefs, f.shortcuts, f.grabber, f.access, f.loginItem, f.routes(), 0);
        const Shown shown = show(engine, QStringLiteral("OnboardingWindow.qml"), &model, QString());
        QVERIFY(shown.window);
        auto *area = shown.window->findChild<QQuickItem *>(QStringLiteral("onboarding.stepArea"));
        QVERIFY(area);
        QCOMPARE(area->opacity(), 1.0);
        model.primary();
        QCOMPARE(model.step(), 1);
        // Read straight after primary(), with no event loop turn between, so the opacity must drop
        // within that call. The next line then lets events run until the fade has ended.
        QVERIFY(area->opacity() < 1.0);
        QTRY_COMPARE(area->opacity(), 1.0);
    }

    // Goes one way and back again, so the height is checked after a forward and a backward move.
    void theWindowFollowsTheStep()
    {
        FirstRunFixture f;
        QQmlEngine engine;
        OnboardingViewModel model(f.prefs, f.shortcuts, f.grabber, f.access, f.loginItem, f.routes(), 1);
        const Shown shown = show(engine, QStringLiteral("OnboardingWindow.qml"), &model, QString());
        QVERIFY(shown.window);
        model.primary();
        // Both sides are evaluated anew on each try, so the target may still move while the layout
        // settles. Rounding up keeps a fractional last row visible: a content height of 300.4
        // needs a window of 301.
        QTRY_COMPARE(shown.window->height(), int(std::ceil(contentHeight(*shown.window))));
        model.back();
        QTRY_COMPARE(shown.window->height(), int(std::ceil(contentHeight(*shown.window))));
    }

    void consentSheet()
    {
        FirstRunFixture f;
        QQmlEngine engine;
        ConsentViewModel model(f.prefs, f.routes());
        LogCapture log;
        const Shown shown = show(engine, QStringLiteral("ConsentWindow.qml"), &model, QStringLiteral("consent"));
        QVERIFY(shown.window);
        QVERIFY2(log.texts().isEmpty(), qPrintable(log.texts().join(u'\n')));
        QCOMPARE(shown.window->title(), QStringLiteral("AI services"));
        QCOMPARE(shown.image.width(), 480);
        QCOMPARE(shown.image.height(), int(std::ceil(contentHeight(*shown.window))));
        QVERIFY(shown.image.height() > 300);
    }

    // Fourteen rows of 24 pixels plus 6 above and 6 below make a window height of 348.
    void theFourteenLanguagesWithTheirFlags()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        LogCapture log;
        const ShownQmlWindow shown(engine, "import QtQuick\nimport Fexlo\nWindow { width: 320; height: 14 * 24 + 12;"
                                           " color: Theme.windowBackground;"
                                           " Column { x: 10; y: 6; Repeater { model: NativeLanguageOptions.rows;"
                                           "  delegate: Row { required property var modelData; height: 24; spacing: 6;"
                                           "   FlagBadge { anchors.verticalCenter: parent.verticalCenter; width: 16; height: 12;"
                                           "    menuIcon: true; country: modelData.country }"
                                           "   Text { anchors.verticalCenter: parent.verticalCenter; text: modelData.title;"
                                           "    textFormat: Text.PlainText; font.pixelSize: Theme.fontBody; color: Theme.primary } } } } }");
        QVERIFY2(shown.error.isEmpty(), qPrintable(shown.error));
        const QImage &image = shown.image;
        keepRender(image, QStringLiteral("language-picker-rows"));
        QVERIFY2(log.texts().isEmpty(), qPrintable(log.texts().join(u'\n')));
        // The first row's flag is drawn: Turkish red at its left edge.
        const QColor flag = image.pixelColor(11, 6 + 9);
        // The sampled point is (11, 15). The column starts at (10, 6) and the 12-pixel-high badge
        // is centred in a 24-pixel row, so it covers y 12 to 24; the point lies one pixel inside
        // its left edge. The limits are loose enough for blended edge pixels.
        QVERIFY2(flag.red() > 200 && flag.green() < 60, qPrintable(flag.name()));
    }

    void recorderWithCaps()
    {
        FirstRunFixture f;
        // A stored combination gives the recorder something to show from the start, different from
        // the suggestion passed to the model.
        f.shortcuts.setShortcut(ShortcutName::translateText, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_D));
        QQmlEngine engine;
        ShortcutCapsRecorderModel model(ShortcutName::translateText, suggestedCheckShortcut, f.shortcuts, f.grabber);
        LogCapture log;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The recorder is an item rather than a window, so a small window wraps it. The id makes
        // w.model name the window's property; a bare model would refer to the recorder's own.
        component.setData("import QtQuick\nimport Fexlo\nWindow { id: w; required property ShortcutCapsRecorderModel model;"
                          " width: 360; height: 60; color: Theme.windowBackground;"
                          " ShortcutCapsRecorder { x: 12; y: 16; model: w.model } }",
                          QUrl());
        QVERIFY2(!component.isError(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{"model", QVariant::fromValue(&model)}}));
        // The object pointer keeps ownership here, so this raw pointer is valid until the test
        // returns.
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        QVERIFY2(window, qPrintable(component.errorString()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Enters and leaves recording before the grab; a warning raised by either change would
        // show up in the captured log.
        model.startRecording();
        model.cancel();
        QVERIFY(!window->grabWindow().isNull());
        QVERIFY2(log.texts().isEmpty(), qPrintable(log.texts().join(u'\n')));
    }
};

FEXLO_TEST(FirstRunRenderTest)
#include "FirstRunRenderTest.moc"
