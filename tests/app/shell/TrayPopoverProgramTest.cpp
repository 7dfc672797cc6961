#include "tests/app/platform/DesktopHelpers.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/support/TestRegistry.h"

using namespace DesktopHelpers;
using namespace std::chrono_literals;

namespace {

const QString popoverTitle = QStringLiteral("Quendix");

QStringList lines(const QByteArray &output)
{
    return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The tray popover in the running program on a private desktop with an XEmbed tray
// (trayer, reserving its strip of the screen) along one edge, as openbox users have it:
// a click on the icon opens the popover beside the icon, whole inside the screen and
// clear of the icon, a second click on the icon closes it, and a third opens it again; a
// right click while it is open opens the menu instead.
class TrayPopoverProgramTest : public QObject
{
    Q_OBJECT

    // The icon's frame on the screen: the small visible window of the program's that the
    // tray holds.
    static QRect iconFrame(qint64 pid)
    {
        for (const QString &window : lines(run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                           QStringLiteral("--pid"), QString::number(pid)}))) {
            const QRect frame = windowFrame(window);
            if (frame.width() > 0 && frame.width() <= 64 && frame.height() > 0 && frame.height() <= 64)
                return frame;
        }
        return {};
    }
    // The popover's frame once it has stopped moving; empty while it is not shown.
    static QRect popoverFrame()
    {
        QRect last;
        AsyncTest::waitUntil([&] {
            const QStringList windows = windowsNamed(popoverTitle);
            const QRect now = windows.size() == 1 ? windowFrame(windows.first()) : QRect();
            const bool settled = !now.isEmpty() && now == last;
            last = now;
            return settled;
        }, 5s);
        return last;
    }
    // The program's menu once it is up: a visible window of its own, neither the icon nor
    // the popover; empty while there is none.
    static QRect menuFrame(qint64 pid)
    {
        const QStringList popovers = windowsNamed(popoverTitle);
        for (const QString &window : lines(run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                           QStringLiteral("--pid"), QString::number(pid)}))) {
            const QRect frame = windowFrame(window);
            if (!popovers.contains(window) && frame.height() > 100)
                return frame;
        }
        return {};
    }
    static void click(const QPoint &point, int button = 1)
    {
        xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()), QStringLiteral("click"),
                 QString::number(button)});
    }
    // Starts a tray along `edge`, and the program in it; the icon's frame.
    static QRect startInTray(const QString &edge, std::unique_ptr<Helper> &tray, ProgramRun &program)
    {
        tray = std::make_unique<Helper>(
            QStringLiteral("trayer"),
            QStringList{QStringLiteral("--edge"), edge, QStringLiteral("--align"), QStringLiteral("right"),
                        QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24"),
                        QStringLiteral("--SetDockType"), QStringLiteral("true"), QStringLiteral("--SetPartialStrut"),
                        QStringLiteral("true")});
        if (!AsyncTest::waitUntil([] {
                return !run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("trayer")})
                            .trimmed()
                            .isEmpty();
            }, 10s))
            return {};
        program.start({QStringLiteral("--in-memory")});
        if (!AsyncTest::waitUntil([&] { return !iconFrame(program.process().processId()).isEmpty(); }, 30s))
            return {};
        // The tray may still be laying itself out.
        AsyncTest::waitUntil([] { return false; }, 500ms);
        return iconFrame(program.process().processId());
    }
    static void stop(std::unique_ptr<Helper> &tray, ProgramRun &program)
    {
        program.process().kill();
        program.process().waitForFinished(5000);
        tray->process().kill();
        tray->process().waitForFinished(5000);
    }
    static QRect screen()
    {
        const QStringList size = QString::fromUtf8(run(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}))
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return size.size() == 2 ? QRect(0, 0, size[0].toInt(), size[1].toInt()) : QRect();
    }

private Q_SLOTS:
    void clicksOnTheIcon_data()
    {
        QTest::addColumn<QString>("edge");
        QTest::newRow("bottom") << "bottom";
        QTest::newRow("top") << "top";
        QTest::newRow("left") << "left";
        QTest::newRow("right") << "right";
    }
    void clicksOnTheIcon()
    {
        QFETCH(QString, edge);
        std::unique_ptr<Helper> tray;
        ProgramRun program;
        const QRect icon = startInTray(edge, tray, program);
        QVERIFY2(!icon.isEmpty(), qPrintable(program.standardError()));

        click(icon.center());
        const QRect popover = popoverFrame();
        keepDesktop(QStringLiteral("tray-popover-") + edge);
        const QString where = QStringLiteral("popover %1,%2 %3x%4, icon %5,%6 %7x%8")
                                  .arg(popover.x()).arg(popover.y()).arg(popover.width()).arg(popover.height())
                                  .arg(icon.x()).arg(icon.y()).arg(icon.width()).arg(icon.height());
        QVERIFY2(!popover.isEmpty(), qPrintable(program.standardError().right(3000)));
        QVERIFY2(screen().contains(popover), qPrintable(where));
        QVERIFY2(!popover.intersects(icon), qPrintable(where));
        if (edge == QLatin1String("bottom"))
            QVERIFY2(popover.bottom() < icon.top(), qPrintable(where));
        else if (edge == QLatin1String("top"))
            QVERIFY2(popover.top() > icon.bottom(), qPrintable(where));
        else if (edge == QLatin1String("left"))
            QVERIFY2(popover.left() > icon.right(), qPrintable(where));
        else
            QVERIFY2(popover.right() < icon.left(), qPrintable(where));

        // The second click closes it, for good.
        click(icon.center());
        QVERIFY(AsyncTest::waitUntil([] { return windowsNamed(popoverTitle).isEmpty(); }, 5s));
        AsyncTest::waitUntil([] { return false; }, 1s);
        QVERIFY(windowsNamed(popoverTitle).isEmpty());
        // The third opens it again.
        click(icon.center());
        QVERIFY(!popoverFrame().isEmpty());

        stop(tray, program);
    }

    // A right click on the icon while the popover is open closes the popover and opens
    // the menu at once; the next left click opens the popover again.
    void rightClickWhileOpenShowsTheMenu()
    {
        std::unique_ptr<Helper> tray;
        ProgramRun program;
        const QRect icon = startInTray(QStringLiteral("bottom"), tray, program);
        QVERIFY2(!icon.isEmpty(), qPrintable(program.standardError()));
        const qint64 pid = program.process().processId();
        click(icon.center());
        QVERIFY(!popoverFrame().isEmpty());

        click(icon.center(), 3);
        QRect menu;
        QVERIFY2(AsyncTest::waitUntil([&] { return !(menu = menuFrame(pid)).isEmpty(); }, 5s),
                 qPrintable(program.standardError().right(3000)));
        keepDesktop(QStringLiteral("tray-menu-over-popover"));
        QVERIFY(windowsNamed(popoverTitle).isEmpty());

        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY(AsyncTest::waitUntil([&] { return menuFrame(pid).isEmpty(); }, 5s));
        click(icon.center());
        QVERIFY(!popoverFrame().isEmpty());
        QVERIFY(menuFrame(pid).isEmpty());
        stop(tray, program);
    }
};

FEXLO_TEST_X11(TrayPopoverProgramTest)
#include "TrayPopoverProgramTest.moc"
