/*
 * Drives the autostart entry from both sides: XdgAutostart::execValue for the text of one value,
 * and LaunchAtLogin for writing, removing and reading back the file that an XdgAutostart item
 * stands for. Each test that touches the file makes a TempSettings first, and writtenAndRemoved
 * shows that the item's path lies in that folder. Failures are looked for in the log, so a
 * LogCapture has to exist before the call that is to fail.
 */
#include "app/platform/XdgAutostart.h"
#include "app/services/LaunchAtLogin.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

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
        // Two layers of escaping meet here: quoting puts one backslash before the quote, the
        // backtick and the dollar, and the entry file's string rules double it. The semicolon
        // needs none inside quotes.
        QTest::newRow("shell characters") << "/tmp/a\"b`c$d;e" << "\"/tmp/a\\\\\"b\\\\`c\\\\$d;e\"";
        // One backslash becomes two by quoting and four by the file's string rules.
        QTest::newRow("backslash") << "/tmp/a\\b" << "\"/tmp/a\\\\\\\\b\"";
        QTest::newRow("field code") << "/tmp/100%u" << "\"/tmp/100%%u\"";
        // Breaks and tabs are escaped by the string rules alone, so they get a single backslash,
        // and the path stays on its line.
        QTest::newRow("line break") << "/tmp/a\nExec=/tmp/evil" << "\"/tmp/a\\nExec=/tmp/evil\"";
        QTest::newRow("carriage return") << "/tmp/a\rb" << "\"/tmp/a\\rb\"";
        QTest::newRow("tab") << "/tmp/a\tb" << "\"/tmp/a\\tb\"";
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

    // A line break in the path stays inside the one Exec value.
    void writtenEntryKeepsItsLines_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("exec");
        QTest::newRow("path with a line break") << "/tmp/x\nExec=/tmp/evil" << "Fexlo" << "\"/tmp/x\\nExec=/tmp/evil\"";
        QTest::newRow("name with a line break") << "/usr/bin/fexlo" << "Fe\nExec=/tmp/evil" << "\"/usr/bin/fexlo\"";
        QTest::newRow("percent") << "/opt/100% sure/fexlo" << "Fexlo" << "\"/opt/100%% sure/fexlo\"";
    }
    void writtenEntryKeepsItsLines()
    {
        QFETCH(QString, program);
        QFETCH(QString, name);
        QFETCH(QString, exec);
        TempSettings temp;
        XdgAutostart item(QStringLiteral("fexlo"), name, program);
        LaunchAtLogin::setLaunchAtLogin(true, item);
        QFile file(item.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file ends in a line break, which would give an empty last piece. Without that piece
        // the five lines are the header and four keys; a raw break in the path or the name would
        // make a sixth.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        // The pattern is anchored, so a second Exec= inside the value is not counted, whereas one
        // at the start of a line would be.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^Exec="))), QStringList{QStringLiteral("Exec=") + exec});
    }

    void controlCharacterIsRefusedWithoutAFile()
    {
        TempSettings temp;
        // A line break, carriage return or tab is written as an escape; this control character is
        // refused instead, with one log line and no file.
        XdgAutostart item(QStringLiteral("fexlo"), QStringLiteral("Fexlo"), QStringLiteral("/tmp/a\x01b"));
        LogCapture log;
        LaunchAtLogin::setLaunchAtLogin(true, item);
        QCOMPARE(log.texts().size(), 1);
        QVERIFY(log.texts().first().contains(QStringLiteral("control character")));
        QVERIFY(!QFile::exists(item.filePath()));
    }

    void thisProgramsEntryShowsTheProductName()
    {
        TempSettings temp;
        // The item comes from the program's own factory, not from names given by the test, so this
        // checks the name it is set up with.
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
        // Closed before the state is asked for, so that the text has left QFile's buffer.
        file.close();
        QCOMPARE(LaunchAtLogin::currentState(item), LaunchAtLogin::State::off);
    }

    void refusedWriteLeavesTheStateAndSaysSo()
    {
        TempSettings temp;
        // A file of that name stops the folder from being made whatever rights the test runs with,
        // root included.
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
