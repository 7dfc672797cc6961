#include "app/shell/NoTrayNotice.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/support/TestRegistry.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

using namespace DesktopHelpers;

namespace {

const QString notificationsName = QStringLiteral("org.freedesktop.Notifications");

} // namespace

// The program on a desktop without a tray (openbox alone, no StatusNotifier watcher, no
// XEmbed tray): it says so on the console and in one desktop notification (to
// python3-dbusmock's notification daemon), and a second start opens the tray popover's
// content as an ordinary window.
class NoTrayProgramTest : public QObject
{
    Q_OBJECT

    QDBusConnection bus = QDBusConnection::sessionBus();
    std::unique_ptr<Helper> daemon;
    ProgramRun program;

    // The (summary, body) of every notification the daemon was sent.
    QList<QStringList> notifications()
    {
        QList<QStringList> shown;
        for (const QVariantList &arguments : notifyCalls(bus))
            shown.append({arguments.value(3).toString(), arguments.value(4).toString()});
        return shown;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(bus.isConnected());
        QVERIFY2(!bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value(),
                 "a tray watcher runs on the test's bus");
        daemon = std::make_unique<Helper>(QStringLiteral("/usr/bin/python3"),
                                          QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                                      QStringLiteral("--template"), QStringLiteral("notification_daemon")});
        QVERIFY(AsyncTest::waitUntil([&] { return bus.interface()->isServiceRegistered(notificationsName).value(); }));
    }

    void cleanupTestCase()
    {
        if (daemon) {
            daemon->process().kill();
            daemon->process().waitForFinished(2000);
        }
    }

    void startWithoutTrayTellsOnce()
    {
        program.start({QStringLiteral("--in-memory")});
        QVERIFY2(AsyncTest::waitUntil([&] { return !notifications().isEmpty(); }, std::chrono::seconds(20)),
                 qPrintable(program.standardError()));
        QCOMPARE(notifications(), (QList<QStringList>{{NoTrayNotice::title(), NoTrayNotice::body()}}));
        QVERIFY2(AsyncTest::waitUntil([&] { return program.standardError().contains(NoTrayNotice::consoleLine()); }),
                 qPrintable(program.standardError()));
        QCOMPARE(program.standardError().count(NoTrayNotice::consoleLine()), 1);
        QCOMPARE(visibleWindowsNamed(QStringLiteral("Quendix")), 0);
    }

    void secondStartOpensThePopoverAsAWindow()
    {
        ProgramRun second;
        second.start({QStringLiteral("--in-memory")});
        const std::optional<int> code = second.waitForExit(std::chrono::seconds(20));
        QVERIFY2(code == 0, qPrintable(second.standardError()));
        QVERIFY2(AsyncTest::waitUntil([] { return visibleWindowsNamed(QStringLiteral("Quendix")) == 1; },
                                      std::chrono::seconds(15)),
                 qPrintable(program.standardError()));
        // It is an ordinary window: it stays when the pointer clicks elsewhere.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("795"), QStringLiteral("click"),
                 QStringLiteral("1")});
        QTest::qWait(300);
        QCOMPARE(visibleWindowsNamed(QStringLiteral("Quendix")), 1);
        // Only the first start told the user.
        QCOMPARE(notifications().size(), 1);
    }
};

FEXLO_TEST_X11(NoTrayProgramTest)
#include "NoTrayProgramTest.moc"
