#include "app/ui/Theme.h"
#include "app/windows/LearningWindows.h"
#include "tests/app/shell/AppModelFixture.h"
#include "tests/support/EdgePixels.h"
#include "tests/support/TestRegistry.h"

#include <QPainter>
#include <QQmlEngine>
#include <QScreen>
#include <QTest>

// The tray popover as an X server without a compositor shows it (Xvfb and openbox), as
// the tray's pop-up and as the decorated window of a desktop without a tray, in each
// appearance. Its window is translucent, and such a server shows a translucent pixel's
// colour without blending it with what lies below: an edge pixel the view leaves
// translucent is a dark line on the screen. Each pixel of the outermost rows and
// columns (between the corners' arcs when rounded) shows the outline over the fill.
class PopoverOnScreenX11Test : public QObject
{
    Q_OBJECT

    // The outline's colour laid over the fill, as painted.
    static QColor outlineOverFill()
    {
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(Theme::instance()->windowBackground());
        QPainter(&pixel).fillRect(pixel.rect(), Theme::instance()->separator());
        return pixel.pixelColor(0, 0);
    }

    // The first pixel of the screen's picture whose colour is off by more than a step
    // per channel, or nothing.
    static QString edgeFault(const QImage &shown, int arc, const QColor &want)
    {
        for (const QPoint at : edgePixels(shown.size(), arc)) {
            const QColor got = shown.pixelColor(at);
            if (std::abs(got.red() - want.red()) > 1 || std::abs(got.green() - want.green()) > 1
                || std::abs(got.blue() - want.blue()) > 1)
                return QStringLiteral("%1 at %2,%3 (want %4)").arg(got.name()).arg(at.x()).arg(at.y()).arg(want.name());
        }
        return {};
    }

private Q_SLOTS:
    void cleanupTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("system")); }

    void edgesShowTheOutline_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<Qt::WindowFlags>("form");
        QTest::addColumn<int>("arc"); // the corners' radius, 0 when square
        for (const char *appearance : {"light", "dark"}) {
            QTest::addRow("%s pop-up", appearance)
                << QString::fromLatin1(appearance) << (Qt::Popup | Qt::FramelessWindowHint) << int(Theme::popoverRadius);
            QTest::addRow("%s window", appearance) << QString::fromLatin1(appearance) << Qt::WindowFlags(Qt::Window) << 0;
        }
    }
    void edgesShowTheOutline()
    {
        QFETCH(QString, appearance);
        QFETCH(Qt::WindowFlags, form);
        QFETCH(int, arc);
        Theme::instance()->setAppearanceName(appearance);
        AppModelFixture app;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        std::unique_ptr<QWidget> window = LearningWindows::popover(
            engine, app.model->container().mainContext(), app.model->prefs(), app.model->router(), app.clock, {});
        window->setWindowFlags(form);
        window->move(200, 150);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        const QColor want = outlineOverFill();
        const auto shown = [&] {
            const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
            return window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        };
        // The frame reaches the server a moment after the window is exposed.
        QTRY_VERIFY2(edgeFault(shown(), arc, want).isEmpty(), qPrintable(edgeFault(shown(), arc, want)));
    }
};

FEXLO_TEST_X11(PopoverOnScreenX11Test)
#include "PopoverOnScreenX11Test.moc"
