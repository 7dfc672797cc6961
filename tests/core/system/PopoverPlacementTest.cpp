/*
 * Checks where a popover lands for a tray item at the different edges of a screen. Each row gives
 * the item, the popover's size and the available area. The test compares the resulting frame and
 * then checks two rules that hold whenever the popover fits: it stays inside the area and does not
 * cover the item.
 */
#include "core/system/PopoverPlacement.h"
#include "tests/support/TestRegistry.h"

// The tray popover's frame for a tray item, the popover's size and the available area, in
// screen coordinates (y pointing down). The popover in these rows is 320×431, the size it
// had on a 1920×1080 desktop with a tray at the bottom right.
class PopoverPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frame_data()
    {
        QTest::addColumn<QRect>("item");
        QTest::addColumn<QSize>("popover");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        const QSize popover(320, 431);
        const QRect screen(0, 0, 1920, 1080);
        // Centred on the item, x would be 1896 + 11 - 160 = 1747, so it is pulled back to 1920 -
        // 320 = 1600. The popover ends 4 above the item: 1058 - 4 - 431 = 623.
        QTest::newRow("bottom-right tray, no strip reserved") << QRect(1896, 1058, 22, 22) << popover << screen
                                                              << QRect(1600, 623, 320, 431);
        QTest::newRow("bottom tray reserving its strip") << QRect(1896, 1058, 22, 22) << popover
                                                         << QRect(0, 0, 1920, 1056) << QRect(1600, 623, 320, 431);
        QTest::newRow("middle of a bottom tray") << QRect(900, 1058, 22, 22) << popover << screen
                                                 << QRect(751, 623, 320, 431);
        QTest::newRow("top tray") << QRect(1850, 1, 22, 22) << popover << QRect(0, 24, 1920, 1056)
                                  << QRect(1600, 27, 320, 431);
        // Beside a side panel the gap of 4 is horizontal, 1 + 22 + 4 = 27, and the centring
        // vertical, 500 + 11 - 215 = 296, with half of 431 rounded down.
        QTest::newRow("left panel") << QRect(1, 500, 22, 22) << popover << QRect(24, 0, 1896, 1080)
                                    << QRect(27, 296, 320, 431);
        QTest::newRow("right panel") << QRect(1897, 500, 22, 22) << popover << QRect(0, 0, 1896, 1080)
                                     << QRect(1573, 296, 320, 431);
        QTest::newRow("left panel, item in its bottom corner") << QRect(1, 1057, 22, 22) << popover
                                                               << QRect(24, 0, 1896, 1080) << QRect(27, 649, 320, 431);
        QTest::newRow("corner item, no strip reserved: at the bottom") << QRect(0, 1058, 22, 22) << popover << screen
                                                                       << QRect(0, 623, 320, 431);
        // QSize() is -1 by -1, so only the point counts: x is 1000 - 160 = 840 and y is 1075 - 4 -
        // 431 = 640.
        QTest::newRow("no item frame: above the pointer") << QRect(QPoint(1000, 1075), QSize()) << popover << screen
                                                          << QRect(840, 640, 320, 431);
        QTest::newRow("second screen") << QRect(3176, 1002, 22, 22) << popover << QRect(1920, 0, 1280, 1024)
                                       << QRect(2880, 567, 320, 431);
        // 1058 - 4 - 1200 is negative, so y stops at the area's top. The height is kept and the
        // popover runs past the bottom.
        QTest::newRow("taller than the area: from its top") << QRect(900, 1058, 22, 22) << QSize(320, 1200) << screen
                                                            << QRect(751, 0, 320, 1200);
    }
    void frame()
    {
        QFETCH(QRect, item);
        QFETCH(QSize, popover);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        const QRect placed = PopoverPlacement::frame(item, popover, available);
        QCOMPARE(placed, expected);
        // A popover taller than the area cannot be contained in it, and in the last row it also
        // covers the item, so both rules are limited to sizes that fit.
        if (popover.height() <= available.height()) {
            QVERIFY(available.contains(placed));
            QVERIFY(!placed.intersects(item));
        }
    }
};

FEXLO_TEST(PopoverPlacementTest)
#include "PopoverPlacementTest.moc"
