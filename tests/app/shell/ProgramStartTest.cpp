#include "core/client/Brand.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/app/shell/QuietBus.h"
#include "tests/support/TestRegistry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

// The program as a whole process: one instance per session, and a clear line where it
// cannot run.
class ProgramStartTest : public QObject
{
    Q_OBJECT

    static bool instanceNameOwned()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("ai.tessolt.fexlo.mac"));
    }

private Q_SLOTS:
    void secondStartActivatesTheFirstAndEnds()
    {
        ProgramRun first;
        first.start({QStringLiteral("--in-memory")});
        QVERIFY2(AsyncTest::waitUntil(instanceNameOwned), qPrintable(first.standardError()));

        ProgramRun second;
        second.start({QStringLiteral("--in-memory")});
        const std::optional<int> code = second.waitForExit();
        QVERIFY2(code.has_value(), "the second start kept running");
        QCOMPARE(*code, 0);
        QVERIFY(AsyncTest::waitUntil([&] { return first.standardError().contains(QStringLiteral("activated by another start")); }));
        QCOMPARE(first.process().state(), QProcess::Running);

        // A QA launch neither hands over nor takes the name.
        ProgramRun qa;
        qa.start({QStringLiteral("--replace-test")});
        QVERIFY(!qa.waitForExit(std::chrono::milliseconds(1500)).has_value());
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    void firstStartOwnsTheNameUntilItEnds()
    {
        QVERIFY(!instanceNameOwned());
        ProgramRun run;
        run.start({QStringLiteral("--in-memory")});
        QVERIFY(AsyncTest::waitUntil(instanceNameOwned));
        run.process().terminate();
        QVERIFY(run.waitForExit().has_value());
        QVERIFY(AsyncTest::waitUntil([] { return !instanceNameOwned(); }));
    }

    // Two copies on one home that share no session bus (none at all, or one each as two
    // sessions have): the second says so and ends, the first goes on; once the first has
    // ended, however it ended, a new start runs.
    void secondCopyWithoutASharedBusEnds_data()
    {
        QTest::addColumn<bool>("busEach");
        QTest::newRow("no bus") << false;
        QTest::newRow("a bus each") << true;
    }
    void secondCopyWithoutASharedBusEnds()
    {
        QFETCH(bool, busEach);
        QuietBus firstBus;
        QuietBus secondBus;
        ProgramRun first;
        const auto onBus = [&](const QuietBus &bus) {
            QProcessEnvironment env = first.environment();
            // An address nobody listens at: no bus, and none started behind our back.
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       busEach ? bus.address() : QStringLiteral("unix:path=/nonexistent/fexlo-no-bus"));
            return env;
        };
        const auto holdsTheLock = [](ProgramRun &run) {
            return AsyncTest::waitUntil([&] { return run.standardError().contains(QStringLiteral("holds the instance lock")); });
        };
        first.start({}, onBus(firstBus));
        QVERIFY2(holdsTheLock(first), qPrintable(first.standardError()));

        ProgramRun second;
        second.start({}, onBus(secondBus));
        const std::optional<int> code = second.waitForExit();
        QVERIFY2(code.has_value(), "the second copy kept running");
        QCOMPARE(*code, 0);
        // In the product's name, as every other line the program writes for the user.
        QVERIFY2(second.standardError().contains(Brand::name() + QStringLiteral(" is already running for this user")),
                 qPrintable(second.standardError()));
        QCOMPARE(first.process().state(), QProcess::Running);

        first.process().kill();
        QVERIFY(first.waitForExit().has_value());
        ProgramRun third;
        third.start({}, onBus(secondBus));
        QVERIFY2(holdsTheLock(third), qPrintable(third.standardError()));
    }

    void withoutDisplayOneLineAndFailure()
    {
        ProgramRun run;
        QProcessEnvironment env = run.environment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        run.start({}, env);
        const std::optional<int> code = run.waitForExit();
        QVERIFY(code.has_value());
        QVERIFY(*code != 0);
        QCOMPARE(run.standardError(), QStringLiteral("Fexlo needs a graphical desktop: no display found (DISPLAY is not set).\n"));
    }
};

FEXLO_TEST_X11(ProgramStartTest)
#include "ProgramStartTest.moc"
