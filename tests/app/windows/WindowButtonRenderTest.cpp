/*
 * Draws an enabled and a disabled button side by side in one window and measures, from the
 * rendered pixels, how far each label stands out. The data function crosses both appearances with
 * four property strings, and the test pastes each string into the QML source it loads. The
 * appearance is set on the shared Theme before the window is built, and goes back to "system"
 * after the last row.
 */
#include "app/qa/TextReadability.h"
#include "app/ui/Theme.h"
#include "tests/support/RenderOutput.h"
#include "tests/support/ShownQmlWindow.h"
#include "tests/support/TestRegistry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The setup windows' push button, rendered offscreen: a disabled button of every style
// looks disabled, its label fainter than the enabled one's.
class WindowButtonRenderTest : public QObject
{
    Q_OBJECT

    // The strongest contrast between a pixel of the button and the colour most of it has:
    // how much the label stands out.
    static double labelContrast(const QImage &image, const QRect &button)
    {
        // The reference is the button's own most common colour, not the window's, so a filled
        // style is judged against its fill.
        const QColor background = TextReadability::dominantColor(image, button);
        double strongest = 1;
        // QRect's bottom() and right() are the last row and column inside it, hence <= in both
        // loops.
        for (int y = button.top(); y <= button.bottom(); ++y) {
            for (int x = button.left(); x <= button.right(); ++x)
                strongest = std::max(strongest, TextReadability::contrast(image.pixelColor(x, y), background));
        }
        return strongest;
    }

private Q_SLOTS:
    void cleanupTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("system")); }

    void disabledLooksDisabled_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QString>("style");
        for (const char *appearance : {"light", "dark"}) {
            for (const char *style : {"", "prominent: true", "destructive: true", "prominent: true; destructive: true"}) {
                // "plain" is only for the row's name; the column keeps the empty string, which
                // adds no property to the QML.
                QTest::addRow("%s %s", appearance, *style ? style : "plain")
                    << QString::fromLatin1(appearance) << QString::fromLatin1(style);
            }
        }
    }
    void disabledLooksDisabled()
    {
        QFETCH(QString, appearance);
        QFETCH(QString, style);
        Theme::instance()->setAppearanceName(appearance);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        const ShownQmlWindow shown(
            engine, ("import QtQuick\nimport Fexlo\nWindow { width: 240; height: 40; color: Theme.windowBackground;"
                     " WindowButton { objectName: 'on'; x: 10; y: 6; text: 'Sync Now'; " + style + " }"
                     " WindowButton { objectName: 'off'; x: 130; y: 6; text: 'Sync Now'; enabled: false; " + style + " } }")
                        .toUtf8());
        QVERIFY2(shown.error.isEmpty(), qPrintable(shown.error));
        QQuickWindow *window = shown.window;
        const QImage &image = shown.image;
        keepRender(image, QStringLiteral("window-button-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));

        // Scene coordinates serve directly as pixel positions, so the image must have one pixel
        // per scene unit. Two pixels are cut from each side to keep the button's edge out of the
        // measurement.
        auto rectOf = [window](const char *name) {
            auto *item = window->findChild<QQuickItem *>(QString::fromLatin1(name));
            return item ? item->mapRectToScene(item->boundingRect()).toRect().adjusted(2, 2, -2, -2) : QRect();
        };
        const double enabled = labelContrast(image, rectOf("on"));
        const double disabled = labelContrast(image, rectOf("off"));
        QVERIFY2(enabled >= 3, qPrintable(QString::number(enabled)));
        // The limit is relative: with the enabled label at 5, the disabled one must stay below
        // 3.5.
        QVERIFY2(disabled < enabled * 0.7, qPrintable(QStringLiteral("%1 against %2").arg(disabled).arg(enabled)));
    }
};

FEXLO_TEST(WindowButtonRenderTest)
#include "WindowButtonRenderTest.moc"
