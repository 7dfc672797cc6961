/*
 * Checks how DesktopEntries turns a window's id or a process's command line into a desktop entry,
 * against a temporary tree of entry files and small programs. initTestCase points XDG_DATA_HOME,
 * XDG_DATA_DIRS and PATH into that tree before it writes the entries, and cleanupTestCase puts the
 * saved values back. The find and forCommand rows compare the name of the entry found, an empty
 * name standing for no entry. The last two slots change the folders between two lookups, so their
 * order of steps matters: look up and miss, install, look up again.
 */
#include "app/platform/DesktopEntries.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

// Application ids come from other programs' windows: they are names to look up among
// the desktop entries, never paths. A window's class or a process's command line finds
// its entry as a desktop would, whatever the entry's file is called.
class DesktopEntriesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // The environment as it was, in the order data home, data dirs, PATH; cleanupTestCase restores
    // by the same indexes.
    QByteArray m_saved[3];

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        m_saved[0] = qgetenv("XDG_DATA_HOME");
        m_saved[1] = qgetenv("XDG_DATA_DIRS");
        m_saved[2] = qgetenv("PATH");
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        // The system folder lies inside the user's data folder but outside its "applications", so
        // the two sets of entries stay apart.
        qputenv("XDG_DATA_DIRS", m_data.filePath(QStringLiteral("system")).toUtf8());
        // In front of the real PATH, so the test's own programs are met first and the rest can
        // still be found.
        qputenv("PATH", m_data.filePath(QStringLiteral("bin")).toUtf8() + ':' + m_saved[2]);
        // write() creates no folders, so these must exist first; mkpath also makes the parents,
        // here system/applications.
        for (const char *folder : {"applications", "system/applications/editors", "bin"})
            QDir(m_data.path()).mkpath(QLatin1String(folder));
        // The user's folder.
        write(QStringLiteral("applications/org.example.Editor.desktop"),
              "[Desktop Entry]\nName=Text Editor\nIcon=accessories-text-editor\n[Desktop Action new]\nName=New\n");
        write(QStringLiteral("applications/xterm.desktop"), "[Desktop Entry]\nIcon=/usr/share/pixmaps/xterm.png\nName=XTerm\n");
        // Same id as the system's entry below: the user's Hidden=true must mask that one, both by
        // id and by its command "gone".
        write(QStringLiteral("applications/org.example.Gone.desktop"), "[Desktop Entry]\nName=Gone\nHidden=true\n");
        // The system's folder.
        write(QStringLiteral("system/applications/org.example.Gone.desktop"), "[Desktop Entry]\nName=Gone\nExec=gone\n");
        // The action group has its own Name and Exec, which must not replace those of the main
        // group.
        write(QStringLiteral("system/applications/org.xfce.mousepad.desktop"),
              "[Desktop Entry]\nName=Mousepad\nExec=mousepad %U\nIcon=org.xfce.mousepad\n"
              "[Desktop Action preferences]\nName=Preferences\nExec=mousepad --preferences\n");
        // A second entry for the same program, told from the first only by its fixed argument.
        write(QStringLiteral("system/applications/org.xfce.mousepad-settings.desktop"),
              "[Desktop Entry]\nName=Mousepad Settings\nExec=mousepad --preferences\n");
        // Neither the file name nor the command contains "Ux-Terminal", so only StartupWMClass can
        // lead that id here.
        write(QStringLiteral("system/applications/debian-uxterm.desktop"),
              "[Desktop Entry]\nName=UXTerm\nExec=uxterm\nStartupWMClass=Ux-Terminal\n");
        // In a subfolder, so its id joins folder and file with a dash: editors-vendor. Its program
        // comes after the env settings.
        write(QStringLiteral("system/applications/editors/vendor.desktop"),
              "[Desktop Entry]\nName=Vendor\nExec=env LANG=C GDK_BACKEND=x11 /opt/vendor/bin/vendor-editor --new-window %F\n");
        // Shares class and command with org.example.Quiet and comes before it by file name, so
        // taking the first match by name would give the wrong entry.
        write(QStringLiteral("system/applications/a-quiet-helper.desktop"),
              "[Desktop Entry]\nName=Quiet Helper\nExec=quietd\nStartupWMClass=Quiet\nNoDisplay=true\n");
        write(QStringLiteral("system/applications/org.example.Quiet.desktop"),
              "[Desktop Entry]\nName=Quiet\nExec=quietd\nStartupWMClass=Quiet\n");
        write(QStringLiteral("system/applications/org.example.Tool.desktop"),
              "[Desktop Entry]\nName=Tool\nExec=tool\nNoDisplay=true\n");
        write(QStringLiteral("system/applications/link.desktop"), "[Desktop Entry]\nType=Link\nName=Link\nURL=x\n");
        write(QStringLiteral("system/applications/padtool.desktop"), "[Desktop Entry]\nName=Pad Tool\nExec=padtool\n");
        // Its program is left out of bin until findsAProgramInstalledLater writes it.
        write(QStringLiteral("system/applications/notyet.desktop"), "[Desktop Entry]\nName=Not Yet\nExec=notyet\n");
        write(QStringLiteral("system/applications/scripted.desktop"),
              "[Desktop Entry]\nName=Scripted\nExec=" + m_data.filePath(QStringLiteral("bin/scripted")).toUtf8() + " %f\n");
        for (const char *program : {"bin/padtool", "bin/scripted"}) {
            write(QLatin1String(program), "#!/bin/sh\n");
            // A file counts as a program in PATH only when it is executable.
            QFile(m_data.filePath(QLatin1String(program))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        // An entry outside the applications folder that a crafted id would reach.
        write(QStringLiteral("secret.desktop"), "[Desktop Entry]\nName=Outside\n");
    }
    void cleanupTestCase()
    {
        qputenv("XDG_DATA_HOME", m_saved[0]);
        qputenv("XDG_DATA_DIRS", m_saved[1]);
        qputenv("PATH", m_saved[2]);
    }

    void find_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("by its id") << "org.example.Editor" << "Text Editor" << "accessories-text-editor";
        QTest::newRow("a window class in capitals") << "XTerm" << "XTerm" << "/usr/share/pixmaps/xterm.png";
        QTest::newRow("the last part of a reverse-DNS id") << "Mousepad" << "Mousepad" << "org.xfce.mousepad";
        // An entry without an Icon line is found with an empty icon.
        QTest::newRow("the window class an entry names") << "Ux-Terminal" << "UXTerm" << "";
        QTest::newRow("the program of the entry's command") << "vendor-editor" << "Vendor" << "";
        QTest::newRow("an entry in a subfolder by its id") << "editors-vendor" << "Vendor" << "";
        QTest::newRow("shown before NoDisplay") << "Quiet" << "Quiet" << "";
        QTest::newRow("NoDisplay is still the application's") << "org.example.Tool" << "Tool" << "";
        // From here on an empty name means that no entry may be found, and the icon is not
        // compared.
        QTest::newRow("hidden in the user's folder") << "org.example.Gone" << "" << "";
        QTest::newRow("hidden entry's command") << "gone" << "" << "";
        QTest::newRow("not an application") << "link" << "" << "";
        QTest::newRow("no entry") << "org.example.Missing" << "" << "";
        // From the applications folder this path would lead to secret.desktop, which does exist.
        QTest::newRow("parent folder") << "../secret" << "" << "";
        QTest::newRow("a path") << "/etc/passwd" << "" << "";
        // Taken as a path from the data folder, this would name the real xterm.desktop.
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
        QCOMPARE(entry ? entry->name : QString(), name);
        if (entry)
            QCOMPARE(entry->icon, icon);
    }

    void forCommand_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("name");
        const QString padtool = m_data.filePath(QStringLiteral("bin/padtool"));
        const QString script = m_data.filePath(QStringLiteral("bin/scripted"));
        QTest::newRow("program name, a file argument")
            << "/usr/bin/mousepad" << QStringList{"mousepad", "notes.txt"} << "Mousepad";
        // Both Mousepad entries run this program; the one whose fixed --preferences is among the
        // arguments wins over the one with none.
        QTest::newRow("the entry whose fixed argument is there")
            << "/usr/bin/mousepad" << QStringList{"mousepad", "--preferences"} << "Mousepad Settings";
        QTest::newRow("full path and env prefix, executable unreadable")
            << "" << QStringList{"/opt/vendor/bin/vendor-editor", "--new-window", "a.txt"} << "Vendor";
        // The Vendor entry's command has --new-window, so the program alone is not enough.
        QTest::newRow("a fixed argument missing") << "" << QStringList{"/opt/vendor/bin/vendor-editor"} << "";
        // The process's own first argument matches nothing, so the entry is found only by
        // resolving its "padtool" in PATH to this executable.
        QTest::newRow("the executable found in PATH") << padtool << QStringList{"renamed-itself"} << "Pad Tool";
        // The executable is the interpreter; the script's path among the arguments is what the
        // entry's Exec names.
        QTest::newRow("a script under its interpreter")
            << "/usr/bin/python3" << QStringList{"python3", script, "x"} << "Scripted";
        QTest::newRow("shown before NoDisplay") << "" << QStringList{"quietd"} << "Quiet";
        QTest::newRow("hidden entry") << "/usr/bin/gone" << QStringList{"gone"} << "";
        // Here "mousepad" is only an argument of another program and must not bring up Mousepad.
        QTest::newRow("no entry runs it") << "/usr/bin/other" << QStringList{"other", "mousepad"} << "";
        QTest::newRow("nothing known") << "" << QStringList{} << "";
    }
    void forCommand()
    {
        QFETCH(QString, executable);
        QFETCH(QStringList, arguments);
        QFETCH(QString, name);
        const auto entry = DesktopEntries::forCommand(executable, arguments);
        QCOMPARE(entry ? entry->name : QString(), name);
    }

    // A changed folder is read again: an entry installed later is found.
    void readsAgainWhenAFolderChanges()
    {
        // This miss makes the folders be read before the new entry exists; without it the later
        // lookup could pass on a first read.
        QVERIFY(!DesktopEntries::find(QStringLiteral("latecomer")));
        QTemporaryDir later;
        QVERIFY(QDir(later.path()).mkpath(QStringLiteral("applications")));
        QFile file(later.filePath(QStringLiteral("applications/org.example.Latecomer.desktop")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nName=Latecomer\nExec=latecomer\n");
        file.close();
        qputenv("XDG_DATA_DIRS", m_data.filePath(QStringLiteral("system")).toUtf8() + ':' + later.path().toUtf8());
        const auto entry = DesktopEntries::find(QStringLiteral("latecomer"));
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the variable naming a folder that is deleted with "later".
        qputenv("XDG_DATA_DIRS", m_data.filePath(QStringLiteral("system")).toUtf8());
        QCOMPARE(entry ? entry->name : QString(), QStringLiteral("Latecomer"));
    }

    // Where an entry's program is looked up in PATH is remembered, but not past a change of
    // the applications folders: a program installed later is found with its entry.
    void findsAProgramInstalledLater()
    {
        const QString program = m_data.filePath(QStringLiteral("bin/notyet"));
        // The entry is there but its program is not, and "renamed" matches no entry, so this
        // lookup misses and may be remembered.
        QVERIFY(!DesktopEntries::forCommand(program, {QStringLiteral("renamed")}));
        write(QStringLiteral("bin/notyet"), "#!/bin/sh\n");
        QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // This unrelated entry is written only to change an applications folder; a new file in bin
        // alone does not touch one.
        write(QStringLiteral("applications/org.example.NotYetHelper.desktop"), "[Desktop Entry]\nName=Helper\n");
        const auto entry = DesktopEntries::forCommand(program, {QStringLiteral("renamed")});
        QCOMPARE(entry ? entry->name : QString(), QStringLiteral("Not Yet"));
    }

private:
    // The folder must already exist. A failed open fails the test but returns only from this
    // helper; the content is flushed when the file object goes out of scope.
    void write(const QString &relative, const QByteArray &content)
    {
        QFile file(m_data.filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

FEXLO_TEST(DesktopEntriesTest)
#include "DesktopEntriesTest.moc"
