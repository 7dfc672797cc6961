#include "app/windows/QuickWindowHost.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QTest>

// A host with rounded corners (the tray popover's) as a pop-up and as an ordinary window,
// rendered offscreen: the pop-up's corners are transparent outside the outline, cut away
// by its mask; the window's corners are the view's own colour, since a transparent pixel
// there is drawn black on a desktop without a compositor.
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
        QTest::addColumn<bool>("popup");
        QTest::addColumn<bool>("squareFromTheStart"); // made a window before it first shows
        QTest::newRow("pop-up") << true << false;
        QTest::newRow("window") << false << true;
        QTest::newRow("pop-up, then window") << false << false;
    }
    void corners()
    {
        QFETCH(bool, popup);
        QFETCH(bool, squareFromTheStart);
        QQmlEngine engine;
        QuickWindowHost host(engine, QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("RoundedView.qml"))),
                             std::make_unique<QObject>(), QStringLiteral("Rounded"));
        host.setWindowFlags(squareFromTheStart ? Qt::Window : Qt::Popup | Qt::FramelessWindowHint);
        host.setCornerRadius(12);
        if (!squareFromTheStart) {
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            if (!popup) {
                host.hide();
                host.setWindowFlags(Qt::Window);
            }
        }
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_VERIFY(host.quickWidget()->grabFramebuffer().size() == QSize(120, 90));
        const QImage image = host.quickWidget()->grabFramebuffer();
        const QColor inside(0x33, 0x66, 0x99);
        QCOMPARE(image.pixelColor(60, 45), inside);
        for (const QPoint corner : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 89), QPoint(119, 89)}) {
            if (popup)
                QCOMPARE(image.pixelColor(corner).alpha(), 0);
            else
                QCOMPARE(image.pixelColor(corner), inside);
        }
        QCOMPARE(host.mask().isEmpty(), !popup);
    }
};

FEXLO_TEST(QuickWindowHostTest)
#include "QuickWindowHostTest.moc"
