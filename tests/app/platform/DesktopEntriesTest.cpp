#include "app/platform/DesktopEntries.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

// Application ids come from other programs' windows: they are names to look up among
// the desktop entries, never paths.
class DesktopEntriesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        qputenv("XDG_DATA_DIRS", m_data.filePath(QStringLiteral("none")).toUtf8());
        QDir(m_data.path()).mkpath(QStringLiteral("applications"));
        write(QStringLiteral("applications/org.example.Editor.desktop"),
              "[Desktop Entry]\nName=Text Editor\nIcon=accessories-text-editor\n[Desktop Action new]\nName=New\n");
        write(QStringLiteral("applications/xterm.desktop"), "[Desktop Entry]\nIcon=/usr/share/pixmaps/xterm.png\nName=XTerm\n");
        // An entry outside the applications folder that a crafted id would reach.
        write(QStringLiteral("secret.desktop"), "[Desktop Entry]\nName=Outside\n");
    }

    void find_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("by its id") << "org.example.Editor" << "Text Editor" << "accessories-text-editor";
        QTest::newRow("a window class in capitals") << "XTerm" << "XTerm" << "/usr/share/pixmaps/xterm.png";
        QTest::newRow("no entry") << "org.example.Missing" << "" << "";
        QTest::newRow("parent folder") << "../secret" << "" << "";
        QTest::newRow("a path") << "/etc/passwd" << "" << "";
        QTest::newRow("a slash inside") << "applications/xterm" << "" << "";
        QTest::newRow("dot-dot inside") << "x..y" << "" << "";
        QTest::newRow("hidden name") << ".xterm" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("a space") << "x term" << "" << "";
    }
    void find()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        const auto entry = DesktopEntries::find(id);
        QCOMPARE(entry.has_value(), !name.isEmpty());
        if (entry) {
            QCOMPARE(entry->name, name);
            QCOMPARE(entry->icon, icon);
        }
    }

private:
    void write(const QString &relative, const QByteArray &content)
    {
        QFile file(m_data.filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

FEXLO_TEST(DesktopEntriesTest)
#include "DesktopEntriesTest.moc"
