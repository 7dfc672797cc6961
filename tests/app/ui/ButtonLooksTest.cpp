/*
 * Checks the scale, opacity and fill that ButtonLooks gives for a button's pressed, hovered,
 * enabled and reduced-motion state. Each test runs once per row of its _data table and fetches the
 * columns by name. No button is drawn: the results are compared as numbers and as colours of the
 * shared Theme.
 */
#include "app/ui/ButtonLooks.h"
#include "app/ui/Theme.h"
#include "tests/support/TestRegistry.h"

class ButtonLooksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A press shows in one way at a time: normally the button shrinks to 0.96 at full opacity,
    // with reduced motion it keeps its size and dims to 0.7.
    void pressable_data()
    {
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("opacity");
        QTest::newRow("resting") << false << false << 1.0 << 1.0;
        QTest::newRow("pressed shrinks") << true << false << 0.96 << 1.0;
        QTest::newRow("pressed, reduced motion dims") << true << true << 1.0 << 0.7;
        QTest::newRow("resting, reduced motion") << false << true << 1.0 << 1.0;
    }
    void pressable()
    {
        QFETCH(bool, pressed);
        QFETCH(bool, reduceMotion);
        QFETCH(double, scale);
        QFETCH(double, opacity);
        QCOMPARE(ButtonLooks::pressableScale(pressed, reduceMotion), scale);
        QCOMPARE(ButtonLooks::pressableOpacity(pressed, reduceMotion), opacity);
    }

    void compact_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("pointerInside");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("fill");
        QTest::newRow("resting") << true << false << false << 1.0 << 1.0 << "subtle";
        QTest::newRow("hovered") << true << false << true << 1.0 << 1.0 << "selection";
        QTest::newRow("pressed") << true << true << true << 0.75 << 0.97 << "pressed";
        // hoverShown has to drop the hover of a disabled button before compactFill sees it, or
        // this row would get the selection fill.
        QTest::newRow("disabled keeps the resting fill under the pointer") << false << false << true << 0.45 << 1.0
                                                                           << "subtle";
    }
    void compact()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, pressed);
        QFETCH(bool, pointerInside);
        QFETCH(double, opacity);
        QFETCH(double, scale);
        QFETCH(QString, fill);
        const Theme *theme = Theme::instance();
        // The rows name the fill because its colour is known only from the theme at run time. Any
        // name but these two means the subtle fill.
        const QColor expected = fill == QLatin1String("pressed") ? theme->pressedFill()
            : fill == QLatin1String("selection")                 ? theme->selectionFill()
                                                                 : theme->subtleFill();
        QCOMPARE(ButtonLooks::compactOpacity(enabled, pressed), opacity);
        QCOMPARE(ButtonLooks::compactScale(pressed), scale);
        QCOMPARE(ButtonLooks::compactFill(pressed, ButtonLooks::hoverShown(pointerInside, enabled)), expected);
    }
};

FEXLO_TEST(ButtonLooksTest)
#include "ButtonLooksTest.moc"
