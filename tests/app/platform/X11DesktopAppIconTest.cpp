/*
 * Plays a running application with one window and checks that X11DesktopApps finds its window icon
 * and its desktop entry by process number. Both tests rely on initTestCase, which waits until the
 * window is listed. The entry test points the XDG data variables at a temporary directory for each
 * row; the values found at the start are put back at the end.
 */
#include "app/platform/x11/X11DesktopApps.h"
#include "app/platform/x11/X11Display.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QWindow>

#include <limits>
#include <unistd.h>

// A running application's icon on X11: its desktop entry found from its process's
// command line or its window's class, else the icon its window carries itself. This test
// process is the application, with a window of its own.
class X11DesktopAppIconTest : public QObject
{
    Q_OBJECT

    QWindow m_window;
    QByteArray m_dataHome;
    QByteArray m_dataDirs;

    static QPixmap filled(int side, Qt::GlobalColor colour)
    {
        QPixmap pixmap(side, side);
        pixmap.fill(colour);
        return pixmap;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_dataHome = qgetenv("XDG_DATA_HOME");
        m_dataDirs = qgetenv("XDG_DATA_DIRS");
        QIcon icon;
        // One colour for each size, so the colour of a returned image tells which size it came
        // from.
        icon.addPixmap(filled(16, Qt::red));
        icon.addPixmap(filled(32, Qt::blue));
        m_window.setIcon(icon);
        m_window.resize(120, 80);
        m_window.show();
        X11DesktopApps desktop;
        QTRY_VERIFY_WITH_TIMEOUT(desktop.running(qint32(::getpid())), 20000);
    }
    void cleanupTestCase()
    {
        // A variable that was unset comes back empty, which the XDG rules treat alike.
        qputenv("XDG_DATA_HOME", m_dataHome);
        qputenv("XDG_DATA_DIRS", m_dataDirs);
    }

    void windowIcon_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("small") << 16 << QColor(Qt::red).rgb();
        // 24 has no exact match: the 32 picture is taken, not the 16 one enlarged.
        QTest::newRow("large") << 24 << QColor(Qt::blue).rgb();
    }
    void windowIcon()
    {
        QFETCH(int, side);
        QFETCH(QRgb, colour);
        X11DesktopApps desktop;
        const QImage image = desktop.windowIcon(qint32(::getpid()), side);
        QVERIFY(!image.isNull());
        QCOMPARE(image.pixel(image.width() / 2, image.height() / 2), colour);
        QVERIFY(desktop.windowIcon(std::numeric_limits<qint32>::max(), side).isNull());
    }

    void entryOf_data()
    {
        QTest::addColumn<QByteArray>("entry"); // "%program" and "%class" are filled in
        QTest::addColumn<QString>("name");
        QTest::newRow("none matches") << QByteArray("[Desktop Entry]\nName=Other\nExec=other-program\n") << "";
        // The path is quoted because it may hold spaces, and the field code %F must not stop the
        // match.
        QTest::newRow("its command runs this program")
            << QByteArray("[Desktop Entry]\nName=By Command\nExec=\"%program\" %F\n") << "By Command";
        QTest::newRow("its window class")
            << QByteArray("[Desktop Entry]\nName=By Class\nExec=elsewhere\nStartupWMClass=%class\n") << "By Class";
    }
    void entryOf()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, name);
        const auto klass = X11Display::property(m_window.winId(), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8);
        QVERIFY(klass);
        entry.replace("%program", QCoreApplication::applicationFilePath().toUtf8());
        // WM_CLASS holds two NUL-ended strings, instance then class: "a\0B\0" splits into a, B and
        // an empty rest, and index 1 is the class.
        entry.replace("%class", klass->split('\0').value(1));
        QTemporaryDir data;
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("applications")));
        QFile file(data.filePath(QStringLiteral("applications/org.example.Entry.desktop")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entry);
        file.close();
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        // This directory doesn't exist, which keeps the machine's installed entries out of the
        // search.
        qputenv("XDG_DATA_DIRS", data.filePath(QStringLiteral("none")).toUtf8());
        X11DesktopApps desktop;
        const auto found = desktop.entryOf(qint32(::getpid()));
        // No entry counts as an empty name, as the first row expects.
        QCOMPARE(found ? found->name : QString(), name);
    }
};

FEXLO_TEST_X11(X11DesktopAppIconTest)
#include "X11DesktopAppIconTest.moc"
