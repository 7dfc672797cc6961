#include "app/store/CheckEvent.h"
#include "app/store/MistakeRecord.h"
#include "app/store/ModelContainer.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/app/platform/DesktopWaits.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/app/shell/TrayWatcher.h"
#include "tests/support/TestRegistry.h"

#include <QDBusMessage>


using namespace DesktopHelpers;

namespace {

const QString profileTitle = QStringLiteral("Mistake Profile");
const QString popoverTitle = QStringLiteral("Quendix");
const QString checked = QStringLiteral("She goes to school every day.");
const QString translatePlaceholder = QStringLiteral("Text to translate and explain");
const QString checkedEarlier = QStringLiteral("They were at home all evening.");

} // namespace

// The profile in the running program, opened from the tray's popover over a store with
// two checks made today and a mistake of the week: the overview first, then the other
// pages by their sidebar rows; from Today, "Try Again from Memory" after a use of
// translate mode.
class ProfileProgramTest : public QObject
{
    Q_OBJECT

    QDBusConnection bus = QDBusConnection::sessionBus();
    TrayWatcher watcher;
    ProgramRun program;
    QString item;
    bool stepFailed = false;

    // The newest "window text" line for a window title, or the newest panel line.
    QString windowText(const QString &title)
    {
        return program.newestObserved(title.isEmpty() ? QStringLiteral("panel text: ")
                                                      : QStringLiteral("window text: ") + title + QStringLiteral(" | "));
    }
    // Waits for what the window draws. The limit only ends a wait that would never end: a
    // machine under a full build's load can take many seconds to open a window.
    bool waitForText(const QString &title, const QString &text)
    {
        return AsyncTest::waitUntil([&] { return windowText(title).contains(text); }, std::chrono::seconds(60));
    }
    QString failure(const QString &title)
    {
        return title + QStringLiteral(": ") + windowText(title) + QLatin1Char('\n') + program.standardError().right(3000);
    }
    // The profile's window once the desktop shows it: what it draws is told before the
    // window is mapped, so a window found by its text may not be on screen yet.
    QString profileWindow()
    {
        QString window;
        AsyncTest::waitUntil([&] {
            window = windowsNamed(profileTitle).value(0);
            return !window.isEmpty();
        }, std::chrono::seconds(60));
        return window;
    }
    void press(const QString &keys) { xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}); }
    void click(const QString &window, int x, int y, int button = 1)
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y)});
        xdotool({QStringLiteral("click"), QString::number(button)});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(bus.isConnected());
        QVERIFY(watcher.install(bus));
        QProcessEnvironment env = program.environment();
        const QString storePath = env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/Fexlo/store.sqlite");
        QDir().mkpath(QFileInfo(storePath).path());
        {
            auto container = makeModelContainer(false, storePath);
            const auto addCheck = [&](qint64 secondsAgo, const QString &original, const QString &corrected) {
                auto event = std::make_shared<CheckEvent>(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo),
                                                          InputMode::check, QStringLiteral("Mail"));
                event->original = original;
                event->corrected = corrected;
                container->mainContext().insert(event);
            };
            addCheck(60, QStringLiteral("She go to school every day."), checked);
            addCheck(90, QStringLiteral("They was at home all evening."), checkedEarlier);
            // A mistake of the past week, for a category page.
            container->mainContext().insert(std::make_shared<MistakeRecord>(
                QStringLiteral("Yesterday I go home."), QStringLiteral("Yesterday I went home."),
                Mistake(QStringLiteral("go"), QStringLiteral("went"), QStringLiteral("tense.past-simple"), QString(),
                        QStringLiteral("Past tense for yesterday.")),
                QStringLiteral("Mail"), std::nullopt, false, QDateTime::currentDateTimeUtc().addDays(-2)));
            QVERIFY(container->mainContext().save());
        }
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ai.tessolt.fexlo.mac.observe.debug=true"));
        program.start({}, env);
        QVERIFY2(AsyncTest::waitUntil([this] { return !watcher.items().isEmpty(); }, std::chrono::seconds(20)),
                 qPrintable(program.standardError()));
        QVERIFY2(AsyncTest::waitUntil([&] {
            return program.standardError().contains(QLatin1String("watchdog started:"));
        }, std::chrono::seconds(20)), qPrintable(program.standardError()));
        item = watcher.items().first();
    }
    void init()
    {
        if (stepFailed)
            QSKIP("an earlier step failed");
    }
    void cleanup() { stepFailed = stepFailed || QTest::currentTestFailed(); }
    void cleanupTestCase()
    {
        if (program.process().state() != QProcess::NotRunning)
            program.process().kill();
    }

    // Translate mode once, closed with Escape: the panel's last layout is translate's.
    void translateIsUsedOnce()
    {
        press(QStringLiteral("ctrl+shift+d"));
        QVERIFY2(AsyncTest::waitUntil([&] { return windowText({}).contains(translatePlaceholder); },
                                      std::chrono::seconds(15)),
                 qPrintable(failure({})));
        press(QStringLiteral("Escape"));
        QVERIFY2(AsyncTest::waitUntil([&] { return program.newestPanelLine() == QLatin1String("panel hidden"); },
                                      std::chrono::seconds(15)),
                 qPrintable(failure({})));
    }

    void theProfileOpensFromThePopover()
    {
        QDBusMessage activate = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                               QStringLiteral("org.kde.StatusNotifierItem"),
                                                               QStringLiteral("Activate"));
        activate.setArguments({10, 10});
        bus.call(activate, QDBus::Block, 15000);
        QVERIFY2(waitForText(popoverTitle, QStringLiteral("Mistake Profile")), qPrintable(failure(popoverTitle)));
        // Ctrl+P belongs to the popover: it must have the keyboard first.
        QVERIFY2(waitForKeyboardHeldElsewhere(std::chrono::seconds(60)), qPrintable(failure(popoverTitle)));
        press(QStringLiteral("ctrl+p"));
        QVERIFY2(waitForText(profileTitle, QStringLiteral("How you start your messages")), qPrintable(failure(profileTitle)));
        QVERIFY(windowText(profileTitle).contains(QStringLiteral("Today | 2")));
    }

    void everyPageIsVisited()
    {
        const QString window = profileWindow();
        QVERIFY(!window.isEmpty());
        // The sidebar's rows, 30 pixels apart from the top: Today, Overview, Chunk bank.
        click(window, 60, 84);
        QVERIFY2(AsyncTest::waitUntil([&] {
            return !windowText(profileTitle).contains(QStringLiteral("How you start your messages"));
        }, std::chrono::seconds(15)), qPrintable(failure(profileTitle)));
        // The category rows follow under "Last 30 days".
        QVERIFY(windowText(profileTitle).contains(QStringLiteral("Last 30 days | Past simple | 1")));
        click(window, 60, 149);
        QVERIFY2(waitForText(profileTitle, QStringLiteral("Yesterday I go went home.")), qPrintable(failure(profileTitle)));
        click(window, 60, 24);
        QVERIFY2(waitForText(profileTitle, checked), qPrintable(failure(profileTitle)));
    }

    // The newest row's menu: "Try Again from Memory" opens the panel in fix mode, retrying
    // that row's sentence, although translate was the panel's last mode.
    void tryAgainOpensTheFixPanelInRetry()
    {
        const QString window = profileWindow();
        QVERIFY(!window.isEmpty());
        // Today's first row, below the page's title bar, right of the sidebar.
        click(window, 420, 80, 3);
        QVERIFY2(waitForText(profileTitle, QStringLiteral("Try Again from Memory")), qPrintable(failure(profileTitle)));
        // The menu has the keyboard: its second entry.
        press(QStringLiteral("Down"));
        press(QStringLiteral("Down"));
        press(QStringLiteral("space"));
        // The fix layout's retry, its field holding the row's sentence as it was written.
        QVERIFY2(AsyncTest::waitUntil([&] {
            return program.newestPanelLine().startsWith(QLatin1String("panel text: She go to school every day. | "))
                && program.newestPanelLine().contains(QLatin1String("Write it again from memory"));
        }, std::chrono::seconds(15)),
                 qPrintable(failure({})));
        QVERIFY2(!program.newestPanelLine().contains(translatePlaceholder), qPrintable(program.newestPanelLine()));
        QVERIFY2(!program.newestPanelLine().contains(QLatin1String("They was")), qPrintable(program.newestPanelLine()));
    }
};

FEXLO_TEST_X11(ProfileProgramTest)
#include "ProfileProgramTest.moc"
