/*
 * Checks the image provider that turns an application id and a process id into an icon. Each test
 * builds an address with AppIconProvider::source, strips the scheme and provider name, and hands
 * the rest to requestPixmap, then judges the result by the colour of its centre pixel. Desktop
 * entries are real files in a temporary folder that the XDG variables point to, while the icons of
 * running processes come from FakeDesktopApps. The folder must therefore be set up before any
 * address is asked for.
 */
#include "app/panel/AppIconProvider.h"
#include "app/platform/fake/FakeDesktopApps.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

// The views' icon source: a running source application's own icon first (its desktop
// entry's, else the one its window carries), then the icon of the stored application id,
// then the generic square.
class AppIconProviderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // The variables' values from before the tests, kept so that cleanupTestCase can put them back.
    QByteArray m_dataHome;
    QByteArray m_dataDirs;

    // Saves a 48 by 48 square of one colour in the temporary folder and returns its full path,
    // ready for an Icon line. The same name overwrites the earlier file. One flat colour per
    // source lets a single pixel tell which icon was chosen.
    QString iconFile(const QString &name, Qt::GlobalColor colour)
    {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = m_data.filePath(name);
        image.save(path);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        m_dataHome = qgetenv("XDG_DATA_HOME");
        m_dataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        // Points to a folder that is never created, so applications installed on the machine
        // cannot supply an entry or change the outcome.
        qputenv("XDG_DATA_DIRS", m_data.filePath(QStringLiteral("none")).toUtf8());
        // Opening a file for writing does not create its folder, so this has to come before the
        // entry is written.
        QDir(m_data.path()).mkpath(QStringLiteral("applications"));
        QFile file(m_data.filePath(QStringLiteral("applications/org.example.Red.desktop")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nName=Red\nExec=red\nIcon=" + iconFile(QStringLiteral("red.png"), Qt::red).toUtf8() + "\n");
    }
    void cleanupTestCase()
    {
        qputenv("XDG_DATA_HOME", m_dataHome);
        qputenv("XDG_DATA_DIRS", m_dataDirs);
    }

    // Each source has its own colour: blue for a process's entry, green for its window, red for
    // the stored id, grey for the generic square. Process 7 has both an entry and a window icon
    // and its id leads to red, so blue proves that the entry wins over the other two.
    void icon_data()
    {
        QTest::addColumn<QString>("appID");
        QTest::addColumn<qint32>("pid");
        QTest::addColumn<QColor>("centre");
        const QColor generic(128, 128, 128, 160);
        QTest::newRow("the process's entry") << "org.example.Red" << 7 << QColor(Qt::blue);
        QTest::newRow("its entry's icon is gone: its window's") << "org.example.Red" << 8 << QColor(Qt::green);
        QTest::newRow("only a window icon") << "" << 9 << QColor(Qt::green);
        QTest::newRow("the process has no icon: the id's") << "org.example.Red" << 10 << QColor(Qt::red);
        QTest::newRow("no process: the id's") << "org.example.Red" << 0 << QColor(Qt::red);
        // The slash must stay part of the id. Were the address split at it, the 7 could be taken
        // for the process and give blue, or the part before it for the id and give red; grey rules
        // out both.
        QTest::newRow("an id with a slash beside a pid") << "org.example.Red/7" << 10 << generic;
        QTest::newRow("nothing") << "" << 0 << generic;
    }
    void icon()
    {
        QFETCH(QString, appID);
        QFETCH(qint32, pid);
        QFETCH(QColor, centre);
        FakeDesktopApps apps;
        DesktopEntries::Entry blue;
        blue.icon = iconFile(QStringLiteral("blue.png"), Qt::blue);
        DesktopEntries::Entry lost;
        lost.icon = m_data.filePath(QStringLiteral("missing.png"));
        QImage green(32, 32, QImage::Format_ARGB32);
        green.fill(Qt::green);
        // Process 10 is left out of both maps on purpose, so its rows have to fall back on the id.
        apps.entries = {{7, blue}, {8, lost}};
        apps.windowIcons = {{7, green}, {8, green}, {9, green}};
        AppIconProvider provider(apps);
        const QString prefix = QStringLiteral("image://appicon/");
        // An image provider gets only the part of the address after its own prefix, so the test
        // cuts the prefix off as the QML engine would.
        const QString source = AppIconProvider::source(appID, pid);
        QVERIFY(source.startsWith(prefix));
        QSize size;
        const QImage image = provider.requestPixmap(source.mid(prefix.size()), &size, QSize(20, 20)).toImage();
        QCOMPARE(size, QSize(20, 20));
        const QColor painted = image.pixelColor(10, 10);
        // Two steps of leeway in each channel allow for rounding when the icon is scaled and its
        // colours are converted.
        QVERIFY2(std::abs(painted.red() - centre.red()) <= 2 && std::abs(painted.green() - centre.green()) <= 2
                     && std::abs(painted.blue() - centre.blue()) <= 2 && std::abs(painted.alpha() - centre.alpha()) <= 2,
                 qPrintable(painted.name(QColor::HexArgb)));
    }

    // The views keep a drawn icon by its address: an entry installed, changed or removed
    // while the program runs gives the application a new address, which draws the entry's
    // icon as it is now; an unchanged folder keeps the address, so the drawn icon is kept.
    void addressFollowsTheEntry_data()
    {
        QTest::addColumn<QByteArray>("before"); // the entry's Icon line; empty: no entry
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QColor>("drawn");
        const QColor generic(128, 128, 128, 160);
        QTest::newRow("installed") << QByteArray() << QByteArray("blue") << QColor(Qt::blue);
        QTest::newRow("its icon changed") << QByteArray("blue") << QByteArray("green") << QColor(Qt::green);
        QTest::newRow("removed") << QByteArray("green") << QByteArray() << generic;
        QTest::newRow("unchanged") << QByteArray("blue") << QByteArray("blue") << QColor(Qt::blue);
    }
    void addressFollowsTheEntry()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QColor, drawn);
        const QString path = m_data.filePath(QStringLiteral("applications/org.example.Late.desktop"));
        // As installers do: a new file put in place, which changes the folder.
        const auto install = [&](const QByteArray &icon) {
            // QFile::rename does not replace an existing file, so the old entry has to go first.
            // With an empty icon the removal is the whole job, which is how the "removed" row
            // works.
            QFile::remove(path);
            if (icon.isEmpty())
                return;
            const QString colour = QString::fromLatin1(icon);
            const QString iconPath = iconFile(colour + QStringLiteral(".png"), colour == QLatin1String("blue") ? Qt::blue : Qt::green);
            QFile file(path + QStringLiteral(".new"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Desktop Entry]\nName=Late\nExec=late\nIcon=" + iconPath.toUtf8() + "\n");
            // Closing writes out the buffered text, so the entry is complete by the time it
            // appears under its final name.
            file.close();
            QVERIFY(QFile::rename(file.fileName(), path));
        };
        // For the "installed" row this only clears the entry, so the first address is made while
        // there is none.
        install(before);
        const QString first = AppIconProvider::source(QStringLiteral("org.example.Late"), 0);
        QCOMPARE(AppIconProvider::source(QStringLiteral("org.example.Late"), 0), first);
        // The unchanged row must not install again: even with the same text, a new file would
        // change the folder and might change the address.
        if (before != after)
            install(after);
        const QString second = AppIconProvider::source(QStringLiteral("org.example.Late"), 0);
        QCOMPARE(second != first, before != after);

        // No processes are known here and the process id is 0, so only the desktop entry can
        // decide what is drawn.
        FakeDesktopApps apps;
        AppIconProvider provider(apps);
        const QString prefix = QStringLiteral("image://appicon/");
        QVERIFY(second.startsWith(prefix));
        const QColor painted = provider.requestPixmap(second.mid(prefix.size()), nullptr, QSize(20, 20)).toImage().pixelColor(10, 10);
        QVERIFY2(std::abs(painted.red() - drawn.red()) <= 2 && std::abs(painted.green() - drawn.green()) <= 2
                     && std::abs(painted.blue() - drawn.blue()) <= 2 && std::abs(painted.alpha() - drawn.alpha()) <= 2,
                 qPrintable(painted.name(QColor::HexArgb)));
        // The entry lives in the folder shared by all tests of the class, so it is not left behind
        // for them.
        QFile::remove(path);
    }
};

FEXLO_TEST(AppIconProviderTest)
#include "AppIconProviderTest.moc"
