#include "app/shell/NoTrayNotice.h"
#include "core/system/StatusMenuItem.h"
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
// content as an ordinary window, with the status menu as its menu bar.
class NoTrayProgramTest : public QObject
{
    Q_OBJECT

    QDBusConnection bus = QDBusConnection::sessionBus();
    std::unique_ptr<Helper> daemon;
    ProgramRun program;

    // Opens the status menu from the window's menu bar (its one title, at the top left);
    // the entries it shows, or none when it did not open.
    QStringList openMenu()
    {
        const QByteArray window = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                   QStringLiteral("--name"), QStringLiteral("^Quendix$")})
                                      .trimmed();
        if (window.isEmpty() || window.contains('\n'))
            return {};
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromLatin1(window), QStringLiteral("20"),
                 QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("1")});
        QString shown;
        AsyncTest::waitUntil([&] {
            shown = program.newestObserved(QStringLiteral("menu: "));
            return !shown.isEmpty() && program.newestObserved(QStringLiteral("menu")) != QLatin1String(" hidden");
        });
        QStringList entries = shown.split(QStringLiteral(" | "));
        if (!entries.isEmpty())
            entries.removeLast(); // the highlighted one
        return entries;
    }

    // Moves the open menu's highlight down to `entry`.
    bool highlight(const QString &entry)
    {
        const QString wanted = QStringLiteral(" | active: ") + entry;
        for (int step = 0; step < 12; ++step) {
            const QString before = program.newestObserved(QStringLiteral("menu: "));
            if (before.endsWith(wanted))
                return true;
            xdotool({QStringLiteral("key"), QStringLiteral("Down")});
            AsyncTest::waitUntil([&] { return program.newestObserved(QStringLiteral("menu: ")) != before; });
        }
        return program.newestObserved(QStringLiteral("menu: ")).endsWith(wanted);
    }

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
        QProcessEnvironment env = program.environment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"),
                   env.value(QStringLiteral("QT_LOGGING_RULES")) + QStringLiteral(";ai.tessolt.fexlo.mac.observe.debug=true"));
        program.start({QStringLiteral("--in-memory")}, env);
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

    // The window's menu bar holds the status menu, every entry of it, and an entry the
    // popover has no row for works from there: the pause.
    void theWindowOffersTheWholeStatusMenu()
    {
        const QStringList entries = openMenu();
        QVERIFY2(!entries.isEmpty(), qPrintable(program.standardError()));
        QList<StatusMenuItem> items = StatusMenuItem::items(PauseState(), ServerStatus::checking(), 0, QDateTime());
        items.removeIf([](const StatusMenuItem &item) { return item.kind() == StatusMenuItem::Kind::separator; });
        QCOMPARE(entries.size(), items.size());
        for (qsizetype at = 0; at < entries.size(); ++at) {
            // The server's state is the program's own: only the entry's action is known.
            if (items.at(at).kind() == StatusMenuItem::Kind::server)
                QVERIFY2(entries.at(at).endsWith(QStringLiteral(" — Check Again")), qPrintable(entries.at(at)));
            else
                QCOMPARE(entries.at(at), items.at(at).title({}));
        }

        const QString pause = StatusMenuItem::pause().title({});
        QVERIFY2(highlight(pause), qPrintable(program.observed().join(QLatin1Char('\n'))));
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY(AsyncTest::waitUntil([&] { return program.newestObserved(QStringLiteral("menu")) == QLatin1String(" hidden"); }));

        // Paused: the menu offers to resume instead.
        const QStringList paused = openMenu();
        QVERIFY2(!paused.contains(pause), qPrintable(paused.join(QLatin1Char('\n'))));
        QVERIFY2(std::any_of(paused.cbegin(), paused.cend(),
                             [](const QString &entry) { return entry.startsWith(QLatin1String("Resume Quendix (paused until ")); }),
                 qPrintable(paused.join(QLatin1Char('\n'))));
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY(AsyncTest::waitUntil([&] { return program.newestObserved(QStringLiteral("menu")) == QLatin1String(" hidden"); }));
    }
};

FEXLO_TEST_X11(NoTrayProgramTest)
#include "NoTrayProgramTest.moc"
