/*
 * Two static decisions of StatusItemClick are checked here as plain tables: each row holds the
 * inputs and the one action that must come back. The first table starts from the reason a tray
 * reports, the second from a mouse press that lands while the popover is open. Qt Test calls each
 * _data slot first, then the slot of the same name once for each row.
 */
#include "app/shell/StatusItemClick.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

// Lets the enum pass through the variants in which addColumn and QFETCH carry a row's values.
Q_DECLARE_METATYPE(StatusItemClick::Action)

// Whatever reason the tray host reports, the primary click reaches the popover and the
// secondary click the menu, once, also while the popover is open.
class StatusItemClickTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void route_data()
    {
        using A = StatusItemClick::Action;
        QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
        QTest::addColumn<bool>("controlHeld");
        QTest::addColumn<bool>("menuShown");
        QTest::addColumn<A>("action");
        QTest::newRow("primary") << QSystemTrayIcon::Trigger << false << false << A::togglePopover;
        QTest::newRow("secondary, host shows no menu") << QSystemTrayIcon::Context << false << false << A::showMenu;
        // The same reason as the row above, but the menu is already up: only the popover still has
        // to go.
        QTest::newRow("secondary, tray already shows it") << QSystemTrayIcon::Context << false << true << A::closePopover;
        QTest::newRow("control-click") << QSystemTrayIcon::Trigger << true << false << A::showMenu;
        QTest::newRow("control-click, menu up") << QSystemTrayIcon::Trigger << true << true << A::closePopover;
        QTest::newRow("middle") << QSystemTrayIcon::MiddleClick << false << false << A::togglePopover;
        QTest::newRow("unknown reason") << QSystemTrayIcon::Unknown << false << false << A::togglePopover;
        // The one reason in this table that does nothing. The click before it has already toggled
        // the popover, so a second toggle would undo that.
        QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << false << false << A::none;
    }
    void route()
    {
        QFETCH(QSystemTrayIcon::ActivationReason, reason);
        QFETCH(bool, controlHeld);
        QFETCH(bool, menuShown);
        QFETCH(StatusItemClick::Action, action);
        QCOMPARE(StatusItemClick::route(reason, controlHeld, menuShown), action);
    }

    // The open popover holds the pointer, so a press on the item reaches it first.
    void pressWhilePopoverOpen_data()
    {
        using A = StatusItemClick::Action;
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<A>("action");
        QTest::newRow("primary") << Qt::LeftButton << Qt::KeyboardModifiers() << A::closePopover;
        QTest::newRow("secondary") << Qt::RightButton << Qt::KeyboardModifiers() << A::showMenu;
        QTest::newRow("control-press") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier) << A::showMenu;
        // Of the two modifiers tried, only Control turns a left press into a request for the menu.
        QTest::newRow("shift-press") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << A::closePopover;
        QTest::newRow("middle") << Qt::MiddleButton << Qt::KeyboardModifiers() << A::closePopover;
    }
    void pressWhilePopoverOpen()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(StatusItemClick::Action, action);
        QCOMPARE(StatusItemClick::pressWhilePopoverOpen(button, modifiers), action);
    }
};

FEXLO_TEST(StatusItemClickTest)
#include "StatusItemClickTest.moc"
