#include "app/windows/QuickWindowHost.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QTest>

// A host with rounded corners (the tray popover's) in each of its forms, shown by an X
// server (Xvfb, openbox), where the mask matters: without a frame (a pop-up, or a
// frameless window) its corners are transparent outside the outline, cut away by its
// mask; as a decorated window its corners are the view's own colour, since a transparent
// pixel there is drawn black on a desktop without a compositor.
class QuickWindowHostTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile view(m_dir.filePath(QStringLiteral("RoundedView.qml")));
        QVERIFY(view.open(QIODevice::WriteOnly));
        view.write("import QtQuick\n"
                   "Rectangle {\n"
                   "    required property QtObject model\n"
                   "    implicitWidth: 120\n"
                   "    implicitHeight: 90\n"
                   "    radius: 12\n"
                   "    color: \"#336699\"\n"
                   "}\n");
    }

    void corners_data()
    {
        QTest::addColumn<Qt::WindowFlags>("shownFirst"); // empty: not shown before
        QTest::addColumn<Qt::WindowFlags>("form");
        QTest::addColumn<bool>("rounded");
        const Qt::WindowFlags popup = Qt::Popup | Qt::FramelessWindowHint;
        const Qt::WindowFlags frameless = Qt::Window | Qt::FramelessWindowHint;
        QTest::newRow("pop-up") << Qt::WindowFlags() << popup << true;
        QTest::newRow("window") << Qt::WindowFlags() << Qt::WindowFlags(Qt::Window) << false;
        QTest::newRow("pop-up, then window") << popup << Qt::WindowFlags(Qt::Window) << false;
        QTest::newRow("window, then pop-up") << Qt::WindowFlags(Qt::Window) << popup << true;
        // The popover drawn for a picture: a window of its own, without a frame.
        QTest::newRow("frameless window") << Qt::WindowFlags() << frameless << true;
    }
    void corners()
    {
        QFETCH(Qt::WindowFlags, shownFirst);
        QFETCH(Qt::WindowFlags, form);
        QFETCH(bool, rounded);
        QQmlEngine engine;
        QuickWindowHost host(engine, QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("RoundedView.qml"))),
                             std::make_unique<QObject>(), QStringLiteral("Rounded"));
        host.setCornerRadius(12);
        if (shownFirst) {
            host.setWindowFlags(shownFirst);
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            host.hide();
        }
        host.setWindowFlags(form);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_VERIFY(host.quickWidget()->grabFramebuffer().size() == QSize(120, 90));
        const QImage image = host.quickWidget()->grabFramebuffer();
        const QColor inside(0x33, 0x66, 0x99);
        QCOMPARE(image.pixelColor(60, 45), inside);
        for (const QPoint corner : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 89), QPoint(119, 89)}) {
            if (rounded)
                QCOMPARE(image.pixelColor(corner).alpha(), 0);
            else
                QCOMPARE(image.pixelColor(corner), inside);
        }
        QCOMPARE(host.mask().isEmpty(), !rounded);
    }
};

FEXLO_TEST_X11(QuickWindowHostTest)
#include "QuickWindowHostTest.moc"
