/*
 * Runs ScreenFit::within once for each table row and compares the returned rectangle with the
 * expected one. Width and height stay as given throughout the table: a frame is moved, not shrunk.
 */
#include "app/windows/ScreenFit.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

// Where a window's frame goes to stay within its screen's available area.
class ScreenFitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void within_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("fitted");
        const QRect screen(0, 0, 1920, 1080);
        QTest::newRow("inside stays") << QRect(700, 220, 520, 640) << screen << QRect(700, 220, 520, 640);
        // 1400 + 520 = 1920 and 440 + 640 = 1080: ending exactly on an edge counts as inside.
        QTest::newRow("touching the edges stays") << QRect(1400, 440, 520, 640) << screen << QRect(1400, 440, 520, 640);
        // The bottom would be at 466 + 640 = 1106, 26 too low, so y drops to 440.
        QTest::newRow("a drill grown past the bottom moves up")
            << QRect(700, 466, 520, 640) << screen << QRect(700, 440, 520, 640);
        QTest::newRow("above a bottom panel's strip")
            << QRect(700, 466, 520, 640) << QRect(0, 0, 1920, 1048) << QRect(700, 408, 520, 640);
        QTest::newRow("below a top panel's strip") << QRect(700, 10, 520, 640) << QRect(0, 28, 1920, 1052)
                                                   << QRect(700, 28, 520, 640);
        QTest::newRow("past the right edge moves left") << QRect(1700, 100, 520, 640) << screen
                                                        << QRect(1400, 100, 520, 640);
        QTest::newRow("past the left edge moves right") << QRect(-40, 100, 520, 640) << screen
                                                        << QRect(0, 100, 520, 640);
        // Aligning the bottom would put y at 1080 - 1200 = -120. The top edge wins, and the excess
        // hangs out below.
        QTest::newRow("taller than the area keeps its top at the area's")
            << QRect(700, 300, 520, 1200) << screen << QRect(700, 0, 520, 1200);
        // The area need not start at 0: x stays, as 2500 + 520 is below 1920 + 1280, and y becomes
        // 1024 - 640 = 384.
        QTest::newRow("on a second screen") << QRect(2500, 700, 520, 640) << QRect(1920, 0, 1280, 1024)
                                            << QRect(2500, 384, 520, 640);
        QTest::newRow("an unknown area changes nothing") << QRect(700, 466, 520, 640) << QRect()
                                                         << QRect(700, 466, 520, 640);
    }
    void within()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, fitted);
        QCOMPARE(ScreenFit::within(frame, available), fitted);
    }
};

FEXLO_TEST(ScreenFitTest)
#include "ScreenFitTest.moc"
