/*
 * Draws small QML scenes and two of the program's own views in windows, runs the readability
 * checks on them and compares the findings with what a reader would see. TextReadability::check
 * judges a scene at rest from its items and a rendered image. TextReadabilityStates::check takes
 * that result and looks for what goes wrong only while controls are hovered, pressed or focused.
 * The scene tables hold QML and the expected findings as short strings, which the test bodies
 * rebuild from each finding; the last test expects no findings at all.
 */
#include "app/qa/TextReadability.h"
#include "app/qa/TextReadabilityStates.h"
#include "app/ui/Theme.h"
#include "app/windows/LearningWindows.h"
#include "tests/app/shell/AppModelFixture.h"
#include "tests/app/windows/DrillFixture.h"
#include "tests/support/ShownQmlWindow.h"
#include "tests/support/TestRegistry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

// The screenshot guard's check: which texts of a rendered scene a user could not read.
class TextReadabilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("expected");
        // The expected values follow (lighter + 0.05) / (darker + 0.05) over relative luminance:
        // white is 1 and black 0, so 1.05 / 0.05 gives 21, the highest ratio, and equal colours
        // give 1, the lowest.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("same colour") << QColor(0x37, 0x38, 0x3a) << QColor(0x37, 0x38, 0x3a) << 1.0;
        QTest::newRow("dark grey on darker grey") << QColor(39, 41, 43) << QColor(55, 56, 58) << 1.24;
        // Just above the 4.5 that WCAG asks for normal text. Greys also test the gamma step, which
        // black and white cannot reveal.
        QTest::newRow("mid grey on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    }
    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, expected);
        QVERIFY2(std::abs(TextReadability::contrast(a, b) - expected) < 0.01,
                 qPrintable(QString::number(TextReadability::contrast(a, b))));
    }

    // A small scene on a white window, rendered, then checked.
    void findingsOfScene_data()
    {
        // The QML becomes a child of a white 200 x 60 window. An empty list means that nothing may
        // be reported.
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("dark text on white")
            << "Text { x: 10; y: 10; text: 'Hello'; color: 'black' }" << QStringList{};
        QTest::newRow("faint text")
            << "Text { x: 10; y: 10; text: 'Hello'; color: '#dddddd' }" << QStringList{"Hello: contrast"};
        // The same two greys as in the 1.24 row above. Against the white window the text would
        // pass at about 14.6, so the colour behind it must come from the box.
        QTest::newRow("text of the box's own colour")
            << "Rectangle { width: 120; height: 30; color: '#37383a';"
               "  Text { x: 4; y: 4; text: 'Level'; color: '#27292b' } }"
            << QStringList{"Level: contrast"};
        // Here the window misleads the other way: #eeeeee is clear on #202020 but reaches only
        // about 1.16 on the white box behind it.
        QTest::newRow("light text on a white box in a dark window")
            << "Rectangle { anchors.fill: parent; color: '#202020';"
               "  Rectangle { x: 10; y: 10; width: 150; height: 40; color: 'white';"
               "    Text { x: 4; y: 4; text: 'Note'; color: '#eeeeee' } } }"
            << QStringList{"Note: contrast"};
        // The text's own colour stays black, but at opacity 0.15 over white it is drawn as about
        // #d9d9d9, a contrast near 1.4. A parent's opacity has to count.
        QTest::newRow("faded by a parent")
            << "Item { opacity: 0.15; Text { x: 10; y: 10; text: 'Hello'; color: 'black' } }"
            << QStringList{"Hello: contrast"};
        // The same fade as in the row before. Disabling the Item disables its children too, so the
        // exemption must follow the inherited state.
        QTest::newRow("disabled text is exempt")
            << "Item { enabled: false; opacity: 0.15; Text { x: 10; y: 10; text: 'Hello'; color: 'black' } }"
            << QStringList{};
        QTest::newRow("disabled control is exempt")
            << "Button { x: 10; y: 10; enabled: false; opacity: 0.15; text: 'Sync Now' }" << QStringList{};
        // In the Basic style a ComboBox shows its text in an inner field that is disabled while
        // the box is not editable. The control itself is enabled, so the exemption for disabled
        // text must not apply.
        QTest::newRow("a picker's text the control keeps from editing")
            << "ComboBox { x: 10; y: 10; width: 150; model: ['A1 · Beginner']; palette.buttonText: '#f2f2f2';"
               "  background: Rectangle { color: 'white' } }"
            << QStringList{"A1 · Beginner: contrast"};
        QTest::newRow("hidden text")
            << "Text { visible: false; text: 'Hello'; color: 'white' }" << QStringList{};
        // The item still counts as visible, so opacity 0 is a case of its own: nothing is drawn
        // that could be read.
        QTest::newRow("transparent text")
            << "Text { opacity: 0; text: 'Hello'; color: 'black' }" << QStringList{};
        QTest::newRow("cut by a clipping parent")
            << "Item { x: 10; y: 10; width: 150; height: 8; clip: true;"
               "  Text { text: 'Server URL'; font.pixelSize: 16; color: 'black' } }"
            << QStringList{"Server URL: cut off"};
        // Starts at 200 - 40 = 160, which leaves 40 pixels: the window's edge cuts like a clipping
        // parent.
        QTest::newRow("run past the window")
            << "Text { x: parent.width - 40; y: 10; text: 'Open System Settings'; font.pixelSize: 16; color: 'black' }"
            << QStringList{"Open System Settings: cut off"};
        // Eliding fits the text into its 60 pixels and marks the gap with an ellipsis, so it does
        // not count as cut.
        QTest::newRow("elided inside its box")
            << "Text { x: 10; y: 10; width: 60; elide: Text.ElideRight; text: 'Open System Settings';"
               "  color: 'black' }"
            << QStringList{};
        // A Flickable clips as well, but what it cuts can be scrolled into view, so the row at its
        // edge is no finding.
        QTest::newRow("a scrolling list shows part of its rows")
            << "Flickable { x: 10; y: 10; width: 150; height: 30; clip: true; contentHeight: 200;"
               "  Column { Repeater { model: 10; Text { text: 'row ' + index; color: 'black' } } } }"
            << QStringList{};
        // The placeholder is not the field's text property, so it has to be found separately and
        // judged by its own colour.
        QTest::newRow("placeholder as faint as the field")
            << "TextField { x: 10; y: 10; width: 150; placeholderText: 'https://example.test';"
               "  placeholderTextColor: '#f4f4f4'; background: Rectangle { color: 'white' } }"
            << QStringList{"https://example.test: contrast"};
        QTest::newRow("text typed in a field")
            << "TextField { x: 10; y: 10; width: 150; text: 'me'; color: 'black';"
               "  background: Rectangle { color: 'white' } }"
            << QStringList{};
    }
    void findingsOfScene()
    {
        QFETCH(QString, qml);
        QFETCH(QStringList, expected);
        QQmlEngine engine;
        const ShownQmlWindow shown(engine, ("import QtQuick\nimport QtQuick.Controls.Basic\n"
                                            "Window { width: 200; height: 60; color: 'white'; " + qml + " }")
                                               .toUtf8());
        QVERIFY2(shown.error.isEmpty(), qPrintable(shown.error));

        QStringList found;
        // Reduces each problem to its first word, so that the rows do not depend on the rest of
        // its wording; one that starts with "cut" gets " off" added.
        for (const TextReadability::Finding &finding : TextReadability::check(shown.window->contentItem(), shown.image))
            found.append(finding.text + QStringLiteral(": ") + finding.problem.section(QLatin1Char(' '), 0, 0) +
                         (finding.problem.startsWith(QLatin1String("cut")) ? QStringLiteral(" off") : QString()));
        QCOMPARE(found, expected);
    }

    // Each control of a small scene hovered, pressed and focused in turn: the texts that
    // only a state makes unreadable, named by that state; and no press ever clicks.
    void findingsWhileWorkedWith_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QStringList>("expected");
        // %1 is the text's colour under the pointer. On #ffcc00 white reaches a contrast of about
        // 1.5 and black about 13.9, so of the two rows built from this only the white one is a
        // finding.
        const QString row = QStringLiteral(
            "Rectangle { x: 10; y: 10; width: 150; height: 24; color: hover.hovered ? '#ffcc00' : 'transparent';"
            "  HoverHandler { id: hover }"
            "  Text { x: 8; y: 4; text: 'Check Text'; color: hover.hovered ? '%1' : 'black' } }");
        QTest::newRow("white on the yellow of a hovered row")
            << row.arg(QStringLiteral("white")) << QStringList{"Check Text: contrast, when hovered"};
        QTest::newRow("black on the yellow of a hovered row") << row.arg(QStringLiteral("black")) << QStringList{};
        // Black on #303030 is about 1.6, and the dark fill lasts only while the area is held, so
        // the scene has to be drawn between press and release.
        QTest::newRow("a pressed area turns dark under dark text")
            << "Rectangle { x: 10; y: 10; width: 150; height: 24; color: area.pressed ? '#303030' : 'white';"
               "  Text { x: 8; y: 4; text: 'Send'; color: 'black' }"
               "  MouseArea { id: area; anchors.fill: parent; onClicked: clicks++ } }"
            << QStringList{"Send: contrast, when pressed"};
        // visualFocus is true only when the focus came by keyboard, so the check must give it that
        // way; otherwise the fill would stay white.
        QTest::newRow("a focus fill under dark text")
            << "Button { x: 10; y: 10; width: 150; focusPolicy: Qt.TabFocus; text: 'Save'; onClicked: clicks++;"
               "  contentItem: Text { text: parent.text; color: 'black' }"
               "  background: Rectangle { color: parent.visualFocus ? '#202020' : 'white' } }"
            << QStringList{"Save: contrast, when focused"};
        QTest::newRow("a faint placeholder once the field has the focus")
            << "TextField { x: 10; y: 10; width: 150; placeholderText: 'Search';"
               "  placeholderTextColor: activeFocus ? '#eeeeee' : 'black'; background: Rectangle { color: 'white' } }"
            << QStringList{"Search: contrast, when focused"};
        // Three receivers of a click: a control, a pointer handler and a mouse area. Each would
        // raise the counter if the press ended in an ordinary release.
        QTest::newRow("presses are let go without a click")
            << "Column { x: 10; y: 10;"
               "  Button { text: 'One'; onClicked: clicks++ }"
               "  Rectangle { width: 60; height: 20; TapHandler { onTapped: clicks++ } }"
               "  Rectangle { width: 60; height: 20; MouseArea { anchors.fill: parent; onClicked: clicks++ } } }"
            << QStringList{};
    }
    void findingsWhileWorkedWith()
    {
        QFETCH(QString, qml);
        QFETCH(QStringList, expected);
        QQmlEngine engine;
        const ShownQmlWindow shown(engine, ("import QtQuick\nimport QtQuick.Controls.Basic\n"
                                            "Window { property int clicks: 0; width: 200; height: 100; color: 'white'; " +
                                            qml + " }")
                                               .toUtf8());
        QVERIFY2(shown.error.isEmpty(), qPrintable(shown.error));
        // The scene must be readable at rest, so that whatever is found below comes from a state.
        const QList<TextReadability::Finding> still = TextReadability::check(shown.window->contentItem(), shown.image);
        QVERIFY(still.isEmpty());

        QStringList found;
        const auto findings = TextReadabilityStates::check(TextReadabilityStates::sceneOf(shown.window), still);
        // Keeps a problem's first word and its last two: one that begins with "contrast" and ends
        // with "when hovered" becomes "contrast, when hovered".
        for (const TextReadability::Finding &finding : findings) {
            found.append(finding.text + QStringLiteral(": ") + finding.problem.section(QLatin1Char(' '), 0, 0) +
                         QStringLiteral(", ") + finding.problem.section(QLatin1Char(' '), -2));
        }
        QCOMPARE(found, expected);
        QCOMPARE(shown.window->property("clicks").toInt(), 0);
    }

    // The program's own views in states that no screenshot shows still: a popover row under
    // the pointer (text on the brand fill) and the drill's answer field before anything is
    // typed (its placeholder), in both appearances, still and while worked with.
    void viewsInStatesNoShotShows_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QString>("view");
        for (const char *appearance : {"light", "dark"}) {
            QTest::addRow("%s popover, a row hovered", appearance) << appearance << "popover";
            QTest::addRow("%s drill, nothing typed", appearance) << appearance << "drill";
        }
    }
    void viewsInStatesNoShotShows()
    {
        QFETCH(QString, appearance);
        QFETCH(QString, view);
        // The theme is one shared instance, so the guard puts it back even when a check below
        // returns early.
        Theme::instance()->setAppearanceName(appearance);
        const auto systemAgain = qScopeGuard([] { Theme::instance()->setAppearanceName(QStringLiteral("system")); });
        // Fixture, engine and window are declared in this order so that they are destroyed in
        // reverse: the window goes first, while its engine and the model's context still exist.
        AppModelFixture f;
        f.clock.setNow(DrillFixture::now);
        ModelContext &context = f.model->container().mainContext();
        context.insert(DrillFixture::mistake(QStringLiteral("I want learn."), QStringLiteral("I want to learn."),
                                             QStringLiteral("want learn"), QStringLiteral("want to learn")));
        context.save();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        const std::unique_ptr<QWidget> window = view == QLatin1String("popover")
            ? LearningWindows::popover(engine, context, f.model->prefs(), f.model->router(), f.clock, {})
            : LearningWindows::drill(engine, context, f.model->prefs(), f.clock, {},
                                     DrillViewModel::Preset{QString(), false});
        window->show();
        // A window that is not yet exposed may have drawn nothing, so wait before taking its
        // picture.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QList<TextReadabilityStates::Scene> scenes = TextReadabilityStates::scenesOf(window.get());
        QCOMPARE(scenes.size(), 1);
        const TextReadabilityStates::Scene &scene = scenes.first();
        const QString shown = view == QLatin1String("popover") ? QStringLiteral("Mistake Profile")
                                                               : QStringLiteral("Write it from memory");
        // Leaves the pointer on the row, so the check at rest below already sees it hovered.
        if (view == QLatin1String("popover"))
            QVERIFY(TextReadabilityStates::hoverText(scene, shown));
        // Lets the view react to the pointer before it is drawn.
        QCoreApplication::processEvents();

        QStringList found;
        const QList<TextReadability::Finding> still = TextReadability::check(scene.window->contentItem(), scene.draw());
        // Joins both lists and keeps the whole problem, since the text serves the failure message
        // and is not compared.
        for (const TextReadability::Finding &finding : still + TextReadabilityStates::check(scene, still))
            found.append(finding.text + QStringLiteral(": ") + finding.problem);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

FEXLO_TEST(TextReadabilityTest)
#include "TextReadabilityTest.moc"
