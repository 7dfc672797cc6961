/*
 * Tests the cached accessibility trust and the launch-at-login switch against fakes. The trust
 * tests change the fake's answer behind a living status object and check when it is read again: on
 * refresh() and when the application becomes active. The login tests judge by the state read back
 * from the item, not by what was asked for.
 */
#include "app/platform/fake/FakeLoginItem.h"
#include "app/platform/fake/FakeTrustCheck.h"
#include "app/services/AccessibilityStatus.h"
#include "app/services/LaunchAtLogin.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRegistry.h"

#include <QGuiApplication>
#include <QSignalSpy>

class AccessibilityStatusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fake says false at construction, so the first refresh() finds nothing new; the flip to
    // true gives one signal and the repeat adds none.
    void refreshTellsObserversOnlyOfChanges()
    {
        FakeTrustCheck check;
        check.trusted = false;
        AccessibilityStatus status(check);
        QVERIFY(!status.trusted());
        QSignalSpy changed(&status, &AccessibilityStatus::trustedChanged);
        status.refresh();
        QCOMPARE(changed.count(), 0);
        check.trusted = true;
        status.refresh();
        QVERIFY(status.trusted());
        QCOMPARE(changed.count(), 1);
        status.refresh();
        QCOMPARE(changed.count(), 1);
    }

    void becomingActiveReadsTrustAgain()
    {
        FakeTrustCheck check;
        check.trusted = false;
        AccessibilityStatus status(check);
        check.trusted = true;
        // The fake already says true here, so the false below shows that going inactive leaves the
        // cached answer alone.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(!status.trusted());
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(status.trusted());
    }

    void launchAtLoginFollowsTheItem()
    {
        FakeLoginItem item;
        QCOMPARE(LaunchAtLogin::currentState(item), LaunchAtLogin::State::off);
        LaunchAtLogin::setLaunchAtLogin(true, item);
        QCOMPARE(LaunchAtLogin::currentState(item), LaunchAtLogin::State::on);
        LaunchAtLogin::setLaunchAtLogin(false, item);
        QCOMPARE(LaunchAtLogin::currentState(item), LaunchAtLogin::State::off);
    }

    void refusedLoginChangeOnlyWritesTheConsoleLine()
    {
        FakeLoginItem item;
        item.enabled = true;
        // The %s has to come out unchanged, which fails if the refusal is used as a format string.
        item.refusal = "cannot write %s here";
        LogCapture log;
        LaunchAtLogin::setLaunchAtLogin(false, item);
        QCOMPARE(log.texts(), QStringList{QStringLiteral("Quendix: launch at login change failed: cannot write %s here")});
        QCOMPARE(LaunchAtLogin::currentState(item), LaunchAtLogin::State::on);
    }
};

FEXLO_TEST(AccessibilityStatusTest)
#include "AccessibilityStatusTest.moc"
