/*
 * Checks the geometry that places a panel on one of several screens, and the timed text and
 * opacity of a loader. QTest runs the private slots and feeds each one the rows of the slot with
 * the same name plus _data, which it reads back with QFETCH by column name. The code under test
 * gets plain values, so no real screen or clock is needed. The frame rows build on the height from
 * topY, and some isOnScreen rows take frame's results as input.
 */
#include "core/system/LoaderStage.h"
#include "core/system/PanelPlacement.h"
#include "tests/support/TestRegistry.h"

#include <cmath>

// Rectangles are (x, minY, width, height) with the y axis pointing up.
class PanelPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The line lies a quarter of the area's height below its top, counted from the area's own
    // minY: 0 + 0.75 × 875 = 656.25, and -180 + 0.75 × 1055 = 611.25.
    void topY_data()
    {
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<qreal>("top");
        QTest::newRow("laptop") << QRectF(0, 0, 1440, 875) << 656.25;
        QTest::newRow("left of primary, below its origin") << QRectF(-1920, -180, 1920, 1055) << 611.25;
        QTest::newRow("under the primary") << QRectF(0, -1080, 1920, 1050) << -292.5;
    }

    void topY()
    {
        QFETCH(QRectF, visible);
        QFETCH(qreal, top);
        QCOMPARE(PanelPlacement::topY(visible), top);
    }

    void frame_data()
    {
        QTest::addColumn<QRectF>("visible");
        // Values streamed into a row must have the column's exact type, hence 620.0 and not 620
        // for a qreal.
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<QRectF>("expected");
        const QRectF laptop(0, 0, 1440, 875);
        // Centred across, x is (1440 - 620) / 2 = 410. The panel hangs from topY, so its bottom is
        // 656.25 - 300 = 356.25, rounded to 356. Width and height are not rounded.
        QTest::newRow("a quarter down, y rounded") << laptop << 620.0 << 300.0 << QRectF(410, 356, 620, 300);
        // 656.25 - 700 is below the 8-point margin: the bottom edge moves up to 8.
        QTest::newRow("tall panel kept 8 above the bottom") << laptop << 620.0 << 700.0 << QRectF(410, 8, 620, 700);
        // When both margins cannot be kept, the top one wins: 875 - 8 - 900 = -33, and the bottom
        // runs out of the area.
        QTest::newRow("taller than the area: top at maxY - 8") << laptop << 620.0 << 900.0 << QRectF(410, -33, 620, 900);
        QTest::newRow("exactly at the margin stays") << laptop << 620.0 << 648.25 << QRectF(410, 8, 620, 648.25);
        // The width shrinks to 500 - 16 = 484. In the next row 636 - 16 = 620 just leaves the
        // requested width whole.
        QTest::newRow("narrow screen keeps 8 on each side") << QRectF(0, 0, 500, 800) << 620.0 << 300.0 << QRectF(8, 300, 484, 300);
        QTest::newRow("width equal to the area minus 16") << QRectF(0, 0, 636, 800) << 620.0 << 300.0 << QRectF(8, 300, 620, 300);
        QTest::newRow("screen left of the primary") << QRectF(-1920, -180, 1920, 1055) << 620.0 << 300.0 << QRectF(-1270, 311, 620, 300);
        QTest::newRow("screen under the primary") << QRectF(0, -1080, 1920, 1050) << 620.0 << 300.0 << QRectF(650, -593, 620, 300);
        // Here x is -400 + (1425 - 620) / 2 = 2.5 and becomes 3. The next row gets -2.5 for both x
        // and y and expects -3, so adding a half and flooring would fail it.
        QTest::newRow("positive half rounds up") << QRectF(-400, 0, 1425, 800) << 620.0 << 300.0 << QRectF(3, 300, 620, 300);
        QTest::newRow("negative halves round away from zero") << QRectF(-500, -400, 1615, 1000) << 620.0 << 352.5 << QRectF(-3, -3, 620, 352.5);
    }

    void frame()
    {
        QFETCH(QRectF, visible);
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(QRectF, expected);
        QCOMPARE(PanelPlacement::frame(visible, width, height), expected);
    }

    // A screen owns its left and bottom edges but not its right and top ones, so a point on a
    // shared border belongs to one screen. A point that no screen holds gives 0, and so does an
    // empty list, so the index alone does not prove that a screen exists.
    void screenIndex_data()
    {
        QTest::addColumn<QList<QRectF>>("screens");
        QTest::addColumn<QPointF>("mouse");
        QTest::addColumn<int>("index");
        // The primary at the origin, a taller screen to its left reaching below it, and
        // one above it.
        const QList<QRectF> desk{QRectF(0, 0, 1440, 900), QRectF(-1920, -180, 1920, 1080), QRectF(0, 900, 1440, 900)};
        QTest::newRow("inside the primary") << desk << QPointF(100, 100) << 0;
        QTest::newRow("just left of the primary") << desk << QPointF(-0.5, 0) << 1;
        QTest::newRow("bottom-left corner belongs") << desk << QPointF(-1920, -180) << 1;
        QTest::newRow("left edge belongs, right edge does not") << desk << QPointF(0, 10) << 0;
        QTest::newRow("bottom edge of the upper screen") << desk << QPointF(100, 900) << 2;
        QTest::newRow("right edge of the primary is outside") << desk << QPointF(1440, 100) << 0;
        // The left screen ends at -180 + 1080 = 900 and the upper one starts at x = 0, so neither
        // holds this point and the fallback 0 is expected.
        QTest::newRow("top edge of the left screen is outside") << desk << QPointF(-100, 900) << 0;
        QTest::newRow("outside every screen") << desk << QPointF(5000, 5000) << 0;
        QTest::newRow("no screens") << QList<QRectF>() << QPointF(10, 10) << 0;
        QTest::newRow("overlapping screens: first wins") << QList<QRectF>{QRectF(0, 0, 100, 100), QRectF(50, 50, 100, 100)} << QPointF(60, 60) << 0;
        QTest::newRow("an empty screen holds nothing") << QList<QRectF>{QRectF(0, 0, 100, 100), QRectF(500, 500, 0, 0)} << QPointF(500, 500) << 0;
    }

    void screenIndex()
    {
        QFETCH(QList<QRectF>, screens);
        QFETCH(QPointF, mouse);
        QFETCH(int, index);
        QCOMPARE(PanelPlacement::screenIndex(mouse, screens), index);
    }

    // At least 90% of the panel's width and half its height must lie inside the area, both limits
    // included. From x = 550 a 1000-wide panel shows 1440 - 550 = 890, too little; from 540 it
    // shows 900.
    void isOnScreen_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<bool>("onScreen");
        const QRectF laptop(0, 0, 1440, 875);
        const QRectF left(-1920, -180, 1920, 1055);
        QTest::newRow("placed panel") << QRectF(410, 356, 620, 300) << laptop << true;
        QTest::newRow("89% of the width") << QRectF(550, 300, 1000, 300) << laptop << false;
        QTest::newRow("90% of the width") << QRectF(540, 300, 1000, 300) << laptop << true;
        QTest::newRow("half the height") << QRectF(410, -150, 620, 300) << laptop << true;
        QTest::newRow("just under half the height") << QRectF(410, -151, 620, 300) << laptop << false;
        // Only 875 of the 2000 points of height can show, less than half, yet this passes: a panel
        // taller than the area is not measured by its own full height.
        QTest::newRow("taller than the area") << QRectF(410, -100, 620, 2000) << laptop << true;
        QTest::newRow("apart") << QRectF(2000, 0, 100, 100) << laptop << false;
        QTest::newRow("only touching") << QRectF(1440, 0, 100, 100) << laptop << false;
        QTest::newRow("on the screen left of the primary") << QRectF(-1270, 311, 620, 300) << left << true;
        QTest::newRow("left screen's panel against the primary") << QRectF(-1270, 311, 620, 300) << laptop << false;
        QTest::newRow("straddling two screens") << QRectF(-310, 311, 620, 300) << laptop << false;
    }

    void isOnScreen()
    {
        QFETCH(QRectF, frame);
        QFETCH(QRectF, visible);
        QFETCH(bool, onScreen);
        QCOMPARE(PanelPlacement::isOnScreen(frame, visible), onScreen);
    }

    // A stage begins exactly at its limit, 5 and 12 seconds, and the last one has no end. Only the
    // first stage shows the text passed in.
    void loaderText_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0.0 << "Checking";
        QTest::newRow("4.9 s") << 4.9 << "Checking";
        QTest::newRow("5 s") << 5.0 << "Almost there…";
        QTest::newRow("11.9 s") << 11.9 << "Almost there…";
        QTest::newRow("12 s") << 12.0 << "Still working…";
        QTest::newRow("a minute") << 60.0 << "Still working…";
    }

    void loaderText()
    {
        QFETCH(double, elapsed);
        QFETCH(QString, text);
        QCOMPARE(LoaderStage::text("Checking", elapsed), text);
    }

    // The opacity goes from 1 down to 0.5 at t = 1 and is back at 1 at t = 2, then repeats.
    // Negative t has to wrap upwards, -0.5 to 1.5, which fmod alone does not do because it keeps
    // the sign. 101.5 is 50 periods plus 1.5.
    void pulseOpacity_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("opacity");
        QTest::newRow("0") << 0.0 << 1.0;
        QTest::newRow("2") << 2.0 << 1.0;
        QTest::newRow("-2") << -2.0 << 1.0;
        QTest::newRow("1") << 1.0 << 0.5;
        QTest::newRow("-1") << -1.0 << 0.5;
        QTest::newRow("0.5") << 0.5 << 0.75;
        QTest::newRow("1.5") << 1.5 << 0.75;
        QTest::newRow("-0.5 wraps to 1.5") << -0.5 << 0.75;
        QTest::newRow("a later period") << 101.5 << 0.75;
    }

    void pulseOpacity()
    {
        QFETCH(double, t);
        QFETCH(double, opacity);
        QVERIFY2(std::abs(LoaderStage::pulseOpacity(t) - opacity) < 1e-9, qPrintable(QString::number(LoaderStage::pulseOpacity(t), 'g', 17)));
    }

    // The first loop walks one period in steps of 0.01 and compares each value with the one
    // before, so previous is updated after the checks. The second runs from -8.65 to 8.65 to test
    // the range over several periods on both sides of zero.
    void pulseStaysWithinRangeAndFallsThenRises()
    {
        double previous = LoaderStage::pulseOpacity(0);
        for (int i = 1; i <= 200; ++i) {
            const double t = i / 100.0;
            const double value = LoaderStage::pulseOpacity(t);
            QVERIFY(value >= 0.5 && value <= 1);
            if (t <= 1)
                QVERIFY2(value <= previous, qPrintable(QString::number(t)));
            else
                QVERIFY2(value >= previous, qPrintable(QString::number(t)));
            previous = value;
        }
        for (int i = -500; i <= 500; ++i) {
            const double value = LoaderStage::pulseOpacity(i * 0.0173);
            QVERIFY(value >= 0.5 && value <= 1);
        }
    }
};

FEXLO_TEST(PanelPlacementTest)
#include "PanelPlacementTest.moc"
