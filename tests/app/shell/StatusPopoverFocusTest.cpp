#include "app/shell/StatusItemController.h"
#include "tests/app/shell/AppModelFixture.h"
#include "tests/support/TestRegistry.h"

#include <QGuiApplication>
#include <QThread>
#include <QWidget>

// The tray's popover on a real X server, where the application's activation follows the
// input focus, and Qt closes pop-ups when the application turns inactive.
class StatusPopoverFocusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A window of ours had the focus and was hidden just before the popover opened (the
    // panel closed with Escape, then a click on the tray item): the application turns
    // inactive only after Qt's grace for a returning focus, by then the popover is open.
    // It stays open, holding the keyboard; Escape closes it.
    void aFocusLostBeforeOpeningKeepsThePopover()
    {
        AppModelFixture f;
        StatusItemController &status = f.model->statusBar();
        status.installStatusItem();
        QWidget focused;
        focused.resize(200, 100);
        focused.show();
        focused.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == focused.windowHandle()
                                     && QGuiApplication::applicationState() == Qt::ApplicationActive,
                                 30000);
        focused.hide();
        // The focus's loss reaches Qt, which then waits for a focus that comes back...
        QTest::qWait(100);
        // ... longer than that, while the popover is asked for.
        QThread::msleep(600);
        status.clicked(QSystemTrayIcon::Trigger);
        QVERIFY(status.popoverShown());
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::applicationState() != Qt::ApplicationActive
                                     || QGuiApplication::focusWindow() == status.popover()->windowHandle(),
                                 10000);
        QTest::qWait(200);
        QVERIFY(status.popoverShown());
        QTest::keyClick(status.popover(), Qt::Key_Escape);
        QTRY_VERIFY(!status.popoverShown());
    }
};

FEXLO_TEST_X11(StatusPopoverFocusTest)
#include "StatusPopoverFocusTest.moc"
