/*
 * Paints an AppIcon straight into an image, without a window, and checks the centre pixel for each
 * kind of application id. The desktop entries are files written once to a temporary folder that
 * the XDG variables point to: one with an existing icon, one whose icon file is absent. Each row
 * then sets the item's size and id, calls paint and reads the colour back.
 */
#include "app/panel/AppIcon.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

// The painted application icon: the icon its desktop entry names, else the generic
// rounded square; never a blank item.
class AppIconTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    QByteArray m_dataHome;
    QByteArray m_dataDirs;

    // The path is relative to the temporary folder, and its parent folder must already exist.
    void write(const QString &path, const QByteArray &text)
    {
        QFile file(m_data.filePath(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        m_dataHome = qgetenv("XDG_DATA_HOME");
        m_dataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        // A folder that does not exist, which keeps the machine's own desktop entries out of the
        // lookup.
        qputenv("XDG_DATA_DIRS", m_data.filePath(QStringLiteral("none")).toUtf8());
        QDir(m_data.path()).mkpath(QStringLiteral("applications"));
        QImage red(48, 48, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(m_data.filePath(QStringLiteral("red.png"))));
        write(QStringLiteral("applications/org.example.Red.desktop"),
              "[Desktop Entry]\nName=Red\nIcon=" + m_data.filePath(QStringLiteral("red.png")).toUtf8() + "\n");
        write(QStringLiteral("applications/org.example.Lost.desktop"),
              "[Desktop Entry]\nName=Lost\nIcon=" + m_data.filePath(QStringLiteral("missing.png")).toUtf8() + "\n");
    }
    void cleanupTestCase()
    {
        qputenv("XDG_DATA_HOME", m_dataHome);
        qputenv("XDG_DATA_DIRS", m_dataDirs);
    }

    void paintsTheEntryIconOrTheGenericOne_data()
    {
        QTest::addColumn<QString>("appID");
        QTest::addColumn<QColor>("centre");
        const QColor generic(128, 128, 128, 160);
        QTest::newRow("the entry's icon") << "org.example.Red" << QColor(Qt::red);
        QTest::newRow("no application") << "" << generic;
        QTest::newRow("no entry") << "org.example.Missing" << generic;
        QTest::newRow("the entry's icon file is gone") << "org.example.Lost" << generic;
        // Joined to the applications folder, this id would lead back to the existing Red entry.
        // Grey rather than red shows that it is not followed as a path.
        QTest::newRow("an id that names a path") << "../applications/org.example.Red" << generic;
    }
    void paintsTheEntryIconOrTheGenericOne()
    {
        QFETCH(QString, appID);
        QFETCH(QColor, centre);
        AppIcon icon;
        icon.setSize(QSizeF(20, 20));
        icon.setAppID(appID);
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        // Starting from transparent makes a missing drawing visible: the centre would keep alpha
        // 0, far from the 160 of the generic square.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&image);
            icon.paint(&painter);
        }
        const QColor painted = image.pixelColor(10, 10);
        // The image stores premultiplied colours, which lose precision: 128 at alpha 160 is kept
        // as 80 and reads back as about 127.5, so an exact comparison could fail.
        QVERIFY2(std::abs(painted.red() - centre.red()) <= 2 && std::abs(painted.green() - centre.green()) <= 2
                     && std::abs(painted.blue() - centre.blue()) <= 2 && std::abs(painted.alpha() - centre.alpha()) <= 2,
                 qPrintable(painted.name(QColor::HexArgb)));
        // Scaled into the item's square, corner to corner for a full icon.
        if (centre == QColor(Qt::red))
            QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
    }
};

FEXLO_TEST(AppIconTest)
#include "AppIconTest.moc"
