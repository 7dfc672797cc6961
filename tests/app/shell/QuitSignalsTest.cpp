#include "app/shell/QuitSignals.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/support/TestRegistry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <csignal>

// SIGTERM, SIGINT and SIGHUP end the program through its event loop with exit status 0;
// a SIGHUP ignored at the start (nohup) stays ignored, and the earlier handlers come back.
class QuitSignalsTest : public QObject
{
    Q_OBJECT

    static void quitSignalRows()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

private Q_SLOTS:
    // In this process: the signal becomes one call on the event loop, never in the handler.
    void signalCallsQuitOnTheEventLoop_data() { quitSignalRows(); }
    void signalCallsQuitOnTheEventLoop()
    {
        QFETCH(int, signal);
        int quits = 0;
        {
            QuitSignals quitSignals([&quits] { ++quits; });
            QCOMPARE(::raise(signal), 0);
            QCOMPARE(quits, 0);
            QVERIFY(AsyncTest::waitUntil([&] { return quits == 1; }));
        }
        QCOMPARE(quits, 1);
    }

    void anIgnoredHangupStaysIgnored()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        struct sigaction before = {};
        QCOMPARE(::sigaction(SIGHUP, &ignore, &before), 0);
        struct sigaction during = {};
        {
            QuitSignals quitSignals([] {});
            QCOMPARE(::sigaction(SIGHUP, nullptr, &during), 0);
            QVERIFY(during.sa_handler == SIG_IGN);
        }
        QCOMPARE(::sigaction(SIGHUP, &before, &during), 0);
        QVERIFY(during.sa_handler == SIG_IGN);
    }

    // The whole program with a store on disk: it ends in order and says it did.
    void programEndsCleanly_data() { quitSignalRows(); }
    void programEndsCleanly()
    {
        QFETCH(int, signal);
        ProgramRun run;
        run.start({});
        const auto owned = [] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("ai.tessolt.fexlo.mac"));
        };
        QVERIFY2(AsyncTest::waitUntil(owned), qPrintable(run.standardError()));
        QCOMPARE(::kill(pid_t(run.process().processId()), signal), 0);
        const std::optional<int> code = run.waitForExit();
        QVERIFY2(code.has_value(), "the program kept running");
        QCOMPARE(*code, 0);
        QVERIFY(AsyncTest::waitUntil([&] { return !owned(); }));
    }
};

FEXLO_TEST_X11(QuitSignalsTest)
#include "QuitSignalsTest.moc"
