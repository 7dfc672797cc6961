#include "app/panel/PanelGeometry.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/app/shell/QuietBus.h"
#include "tests/support/TestRegistry.h"

#include <QGuiApplication>
#include <QScreen>

using namespace DesktopHelpers;
using namespace std::chrono_literals;

namespace {

// Where the X server has a window: its position on the root and its size.
std::optional<QRect> geometryOf(const QString &window)
{
    const QString shell = QString::fromUtf8(run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                                            QStringLiteral("--shell"), window}));
    QMap<QString, int> values;
    for (const QString &line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList pair = line.split(QLatin1Char('='));
        if (pair.size() == 2)
            values.insert(pair[0], pair[1].toInt());
    }
    if (!values.contains(QStringLiteral("X")) || !values.contains(QStringLiteral("HEIGHT")))
        return std::nullopt;
    return QRect(values[QStringLiteral("X")], values[QStringLiteral("Y")], values[QStringLiteral("WIDTH")],
                 values[QStringLiteral("HEIGHT")]);
}

} // namespace

// The panel opened again and again in the running program, by both shortcuts: every time, the window manager shows it where the panel's
// placement puts it on the screen's visible area (centred, its top a quarter of the way
// down), never where the window manager would place a window of its own accord.
class PanelPlacementProgramTest : public QObject
{
    Q_OBJECT

    QuietBus bus;
    ProgramRun program;

    QString panelWindow()
    {
        QString window;
        AsyncTest::waitUntil([&] {
            window = windowsNamed(QStringLiteral("Fexlo")).value(0);
            return !window.isEmpty();
        }, 30s);
        return window;
    }

    // Waits for the panel to stand still where it belongs; the frame it has when the wait ends.
    static bool placedWell(const QString &window, QRect &seen)
    {
        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        int still = 0;
        return AsyncTest::waitUntil([&] {
            const std::optional<QRect> now = geometryOf(window);
            if (!now)
                return false;
            const QRect expected = PanelGeometry::frame(visible, now->height());
            still = *now == seen && now->topLeft() == expected.topLeft() ? still + 1 : 0;
            seen = *now;
            return still >= 3;
        }, 20s);
    }

    void start()
    {
        {
            QSettings standard(program.settingsFile(), QSettings::IniFormat);
            standard.setValue(QStringLiteral("globalShortcuts/checkText"), QStringLiteral("Ctrl+Alt+Y"));
        }
        QProcessEnvironment env = program.environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        program.start({}, env);
        QVERIFY2(AsyncTest::waitUntil([&] {
            return program.standardError().contains(QLatin1String("watchdog started:"));
        }, 30s), qPrintable(program.standardError()));
    }

private Q_SLOTS:
    void everyOpeningIsPlaced()
    {
        start();
        if (QTest::currentTestFailed())
            return;
        // Translate mode's shortcut most of all, where the panel was found in the corner.
        const QStringList keys{QStringLiteral("ctrl+shift+d"), QStringLiteral("ctrl+shift+d"), QStringLiteral("ctrl+alt+y"),
                               QStringLiteral("ctrl+shift+d"), QStringLiteral("ctrl+shift+d"), QStringLiteral("ctrl+alt+y"),
                               QStringLiteral("ctrl+shift+d"), QStringLiteral("ctrl+shift+d")};
        for (int opening = 0; opening < keys.size(); ++opening) {
            xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys[opening]});
            const QString window = panelWindow();
            QVERIFY2(!window.isEmpty(), qPrintable(program.standardError().right(3000)));
            QRect seen;
            QVERIFY2(placedWell(window, seen), qPrintable(QStringLiteral("opening %1 (%2): panel at %3,%4 %5x%6")
                                                              .arg(opening)
                                                              .arg(keys[opening])
                                                              .arg(seen.x())
                                                              .arg(seen.y())
                                                              .arg(seen.width())
                                                              .arg(seen.height())
                                                          + QLatin1Char('\n') + program.standardError().right(3000)));
            xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Escape")});
            QVERIFY(AsyncTest::waitUntil([] { return windowsNamed(QStringLiteral("Fexlo")).isEmpty(); }, 15s));
        }
    }
};

FEXLO_TEST_X11(PanelPlacementProgramTest)
#include "PanelPlacementProgramTest.moc"
