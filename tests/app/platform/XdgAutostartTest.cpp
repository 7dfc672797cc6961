#include "app/platform/XdgAutostart.h"
#include "app/services/LaunchAtLogin.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>

class XdgAutostartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void execValueQuotesThePath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/fexlo" << "\"/usr/bin/fexlo\"";
        QTest::newRow("space") << "/opt/My Apps/fexlo" << "\"/opt/My Apps/fexlo\"";
        QTest::newRow("shell characters") << "/tmp/a\"b`c$d;e" << "\"/tmp/a\\\\\"b\\\\`c\\\\$d;e\"";
        QTest::newRow("backslash") << "/tmp/a\\b" << "\"/tmp/a\\\\\\\\b\"";
        QTest::newRow("field code") << "/tmp/100%u" << "\"/tmp/100%%u\"";
    }
    void execValueQuotesThePath()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(XdgAutostart::execValue(program), exec);
    }

    void writtenAndRemoved()
    {
        TempSettings temp;
        XdgAutostart item(QStringLiteral("fexlo"), QStringLiteral("Fexlo"), QStringLiteral("/opt/My Apps/fexlo"));
        QCOMPARE(item.filePath(), temp.path() + QStringLiteral("/autostart/fexlo.desktop"));
        QCOMPARE(LaunchAtLogin::currentState(item), LaunchAtLogin::State::off);
        LaunchAtLogin::setLaunchAtLogin(true, item);
        QCOMPARE(LaunchAtLogin::currentState(item), LaunchAtLogin::State::on);
        QFile file(item.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral("[Desktop Entry]\nType=Application\nName=Fexlo\nExec=\"/opt/My Apps/fexlo\"\n"
                                "X-GNOME-Autostart-enabled=true\n"));
        LaunchAtLogin::setLaunchAtLogin(false, item);
        QVERIFY(!QFile::exists(item.filePath()));
        QCOMPARE(LaunchAtLogin::currentState(item), LaunchAtLogin::State::off);
        LaunchAtLogin::setLaunchAtLogin(false, item); // nothing to remove is no failure
    }

    void thisProgramsEntryShowsTheProductName()
    {
        TempSettings temp;
        XdgAutostart &item = XdgAutostart::forThisProgram();
        LaunchAtLogin::setLaunchAtLogin(true, item);
        QFile file(item.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QVERIFY(lines.contains(QStringLiteral("Name=Quendix")));
        LaunchAtLogin::setLaunchAtLogin(false, item);
    }

    void hiddenEntryCountsAsOff()
    {
        TempSettings temp;
        XdgAutostart item(QStringLiteral("fexlo"), QStringLiteral("Fexlo"), QStringLiteral("/usr/bin/fexlo"));
        QDir().mkpath(temp.path() + QStringLiteral("/autostart"));
        QFile file(item.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=fexlo\nHidden=true\n");
        file.close();
        QCOMPARE(LaunchAtLogin::currentState(item), LaunchAtLogin::State::off);
    }

    void refusedWriteLeavesTheStateAndSaysSo()
    {
        TempSettings temp;
        QFile blocker(temp.path() + QStringLiteral("/autostart")); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        XdgAutostart item(QStringLiteral("fexlo"), QStringLiteral("Fexlo"), QStringLiteral("/usr/bin/fexlo"));
        LogCapture log;
        LaunchAtLogin::setLaunchAtLogin(true, item);
        QCOMPARE(log.texts().size(), 1);
        QVERIFY(log.texts().first().startsWith(QStringLiteral("Quendix: launch at login change failed: ")));
        QCOMPARE(LaunchAtLogin::currentState(item), LaunchAtLogin::State::off);
    }
};

FEXLO_TEST(XdgAutostartTest)
#include "XdgAutostartTest.moc"
