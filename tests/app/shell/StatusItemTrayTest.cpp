/*
 * Runs the program as a process of its own, with a tray watcher on the session bus, and drives its
 * tray item by D-Bus messages. initTestCase installs the watcher, starts the program and keeps the
 * item's bus name, to which call() sends every request. labels() and click() both read the menu
 * afresh through menu(), and toolTip() reads the item's property. The slots share the one running
 * program and run in the order they are declared, so each finds the state the last one left, and
 * the quit test has to stay at the end.
 */
#include "tests/app/shell/ProgramRun.h"
#include "tests/app/shell/TrayWatcher.h"
#include "tests/support/TestRegistry.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QRegularExpression>

namespace {

const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

struct MenuEntry
{
    // The number the program gave this entry; click() sends it back to say which entry is meant.
    int id = 0;
    QString label; // "-" for a separator
};

// Reads one node of the layout: a structure of id, properties and an array of children. Each child
// is a variant holding a structure of the same shape, hence the recursion. Entries are appended
// parent first, so the list keeps the order on screen and a submenu's entries would follow their
// parent in the same flat list. The root is read but not listed, as it is the menu itself.
void readLayout(const QDBusArgument &argument, QList<MenuEntry> &entries, bool isRoot)
{
    int id = 0;
    QVariantMap properties;
    // A D-Bus argument is read strictly front to back: the id and properties must be taken before
    // the array of children can be opened, and each begin needs its end.
    argument.beginStructure();
    argument >> id >> properties;
    if (!isRoot) {
        const bool separator = properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
        QString label = properties.value(QStringLiteral("label")).toString();
        // An underscore marks the access key in such a label; without it the tests can compare
        // plain text.
        label.remove(QLatin1Char('_'));
        entries.append({id, separator ? QStringLiteral("-") : label});
    }
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        readLayout(qvariant_cast<QDBusArgument>(child.variant()), entries, false);
    }
    argument.endArray();
    argument.endStructure();
}

} // namespace

// The program's tray item read and used over D-Bus, as a tray host would: its tooltip,
// its menu's entries, and every entry clicked.
class StatusItemTrayTest : public QObject
{
    Q_OBJECT

    QDBusConnection bus = QDBusConnection::sessionBus();
    TrayWatcher watcher;
    ProgramRun program;
    QString item;

    // Waits up to 15 seconds. A timeout or an error comes back as a message that is not a
    // ReplyMessage, so the type has to be checked before the arguments are read.
    QDBusMessage call(const QString &path, const QString &interface, const QString &method, const QVariantList &args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(item, path, interface, method);
        message.setArguments(args);
        return bus.call(message, QDBus::Block, 15000);
    }

    // The menu as a host shows it: announced, then laid out.
    QList<MenuEntry> menu()
    {
        call(QStringLiteral("/MenuBar"), menuInterface, QStringLiteral("AboutToShow"), {0});
        // Asks for the whole tree: from the root, which is id 0, to any depth, which is -1, with
        // all properties, which is the empty list. The reply holds a revision first and the root
        // node second.
        const QDBusMessage reply = call(QStringLiteral("/MenuBar"), menuInterface, QStringLiteral("GetLayout"),
                                        {0, -1, QStringList()});
        // Stays empty when the call fails, so that labels() is empty too and click() returns
        // false.
        QList<MenuEntry> entries;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
            return entries;
        readLayout(qvariant_cast<QDBusArgument>(reply.arguments().at(1)), entries, true);
        return entries;
    }

    QStringList labels()
    {
        QStringList list;
        for (const MenuEntry &entry : menu())
            list.append(entry.label);
        return list;
    }

    // Clicks the first entry whose label starts with the given text, so one with a changing end is
    // still found: "Server: " matches whatever the probe has said. True means that the program
    // answered the event, not that its effect has happened; the tests look for that themselves.
    bool click(const QString &labelStart)
    {
        for (const MenuEntry &entry : menu()) {
            if (entry.label.startsWith(labelStart)) {
                // The types must match what the method expects: the event's data travels as a
                // variant, hence the wrapping, and the time stamp is unsigned, hence 0u.
                const QDBusMessage reply = call(QStringLiteral("/MenuBar"), menuInterface, QStringLiteral("Event"),
                                                {entry.id, QStringLiteral("clicked"),
                                                 QVariant::fromValue(QDBusVariant(0)), 0u});
                return reply.type() == QDBusMessage::ReplyMessage;
            }
        }
        return false;
    }

    QString toolTip()
    {
        const QDBusMessage reply = call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {itemInterface, QStringLiteral("ToolTip")});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        // The Get call answers with a variant, so that layer comes off before the structure inside
        // can be read.
        const QDBusArgument tip = qvariant_cast<QDBusArgument>(qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant());
        QString iconName, title, description;
        tip.beginStructure();
        tip >> iconName;
        tip.beginArray();
        // The icon's pictures lie between its name and the title. They are not used, but have to
        // be read past to reach the title.
        while (!tip.atEnd()) {
            int width = 0, height = 0;
            QByteArray pixels;
            tip.beginStructure();
            tip >> width >> height >> pixels;
            tip.endStructure();
        }
        tip.endArray();
        tip >> title >> description;
        tip.endStructure();
        return title;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(bus.isConnected());
        // The watcher comes before the program, so that it is there when the program registers its
        // item.
        QVERIFY(watcher.install(bus));
        program.start({QStringLiteral("--in-memory")});
        // A sanitizer build started beside many other tests takes its time to register.
        QVERIFY2(AsyncTest::waitUntil([this] { return !watcher.items().isEmpty(); }, std::chrono::seconds(40)),
                 qPrintable(program.standardError()));
        item = watcher.items().first();
    }

    void cleanupTestCase()
    {
        // After a successful quit there is nothing to do; this ends a program that a failed test
        // left running.
        if (program.process().state() != QProcess::NotRunning)
            program.process().kill();
    }

    void itemNamesTheProduct()
    {
        QCOMPARE(toolTip(), QStringLiteral("Quendix"));
        // Only that the property can be read is checked, not its value.
        const QDBusMessage menuPath = call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("Get"), {itemInterface, QStringLiteral("Menu")});
        QCOMPARE(menuPath.type(), QDBusMessage::ReplyMessage);
    }

    void menuListsTheEntriesInOrder()
    {
        QStringList got = labels();
        QCOMPARE(got.size(), 10);
        // The server entry's text follows the router's probe; its frame is fixed.
        const QString server = got.at(7);
        QVERIFY2(server.startsWith(QStringLiteral("Server: ")) && server.endsWith(QStringLiteral(" — Check Again")),
                 qPrintable(server));
        // With the changing entry replaced by a fixed word, the whole list can be compared in one
        // step.
        got[7] = QStringLiteral("server");
        const QStringList expected{QStringLiteral("Check My English"), QStringLiteral("Say It in English…"),
                                   QStringLiteral("Today's Drill"),    QStringLiteral("Mistake Profile"),
                                   QStringLiteral("-"),                QStringLiteral("Pause Quendix for 1 Hour"),
                                   QStringLiteral("Settings…"),        QStringLiteral("server"),
                                   QStringLiteral("-"),                QStringLiteral("Quit Quendix")};
        QCOMPARE(got, expected);
        // The closed server of the settings is found offline.
        QTRY_COMPARE_WITH_TIMEOUT(labels().value(7), QStringLiteral("Server: offline · local answers — Check Again"), 10000);
    }

    void pauseAndResume()
    {
        QVERIFY(click(QStringLiteral("Pause Quendix for 1 Hour")));
        QTRY_COMPARE_WITH_TIMEOUT(toolTip(), QStringLiteral("Quendix is paused"), 15000);
        // Pause and resume take turns at index 5, so one of the two labels is there at a time and
        // the positions of the others don't move.
        const QString resume = labels().value(5);
        QVERIFY2(QRegularExpression(QStringLiteral("^Resume Quendix \\(paused until .+\\)$")).match(resume).hasMatch(),
                 qPrintable(resume));
        QVERIFY(!labels().contains(QStringLiteral("Pause Quendix for 1 Hour")));

        QVERIFY(click(QStringLiteral("Resume Quendix")));
        QTRY_COMPARE_WITH_TIMEOUT(toolTip(), QStringLiteral("Quendix"), 15000);
        QCOMPARE(labels().value(5), QStringLiteral("Pause Quendix for 1 Hour"));
    }

    void entriesOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::newRow("drill") << "Today's Drill" << "Today's Drill";
        QTest::newRow("profile") << "Mistake Profile" << "Mistake Profile";
        QTest::newRow("settings") << "Settings…" << "Quendix Settings";
        QTest::newRow("check") << "Check My English" << "Fexlo";
        QTest::newRow("say it") << "Say It in English…" << "Fexlo";
    }
    void entriesOpenTheirWindows()
    {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        QVERIFY(click(entry));
        QVERIFY2(AsyncTest::waitUntil([&] { return visibleWindowsNamed(window) == 1; }, std::chrono::seconds(15)),
                 qPrintable(program.standardError()));
        // Choosing it again brings the same window forward instead of a second one.
        QVERIFY(click(entry));
        // A second window would need a moment to appear. Waiting for a count of 1 would prove
        // nothing here, since the first window already makes it 1.
        QTest::qWait(200);
        QVERIFY2(visibleWindowsNamed(window) == 1, qPrintable(program.standardError()));
    }

    void serverEntryChecksAgain()
    {
        QVERIFY(click(QStringLiteral("Server: ")));
        QTRY_COMPARE_WITH_TIMEOUT(labels().value(7), QStringLiteral("Server: offline · local answers — Check Again"), 10000);
    }

    void leftClickTogglesThePopover()
    {
        // Starts from no popover, so that the first Activate is seen to open it and the second to
        // close it.
        QCOMPARE(visibleWindowsNamed(QStringLiteral("Quendix")), 0);
        call(QStringLiteral("/StatusNotifierItem"), itemInterface, QStringLiteral("Activate"), {10, 10});
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsNamed(QStringLiteral("Quendix")), 1, 15000);
        call(QStringLiteral("/StatusNotifierItem"), itemInterface, QStringLiteral("Activate"), {10, 10});
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsNamed(QStringLiteral("Quendix")), 0, 15000);
    }

    void quitEndsTheProgram()
    {
        // The click succeeds only if the program still answers the event before it exits.
        QVERIFY(click(QStringLiteral("Quit Quendix")));
        const std::optional<int> code = program.waitForExit();
        QVERIFY2(code.has_value(), "still running after Quit");
        QVERIFY2(*code == 0, qPrintable(program.standardError()));
    }
};

FEXLO_TEST_X11(StatusItemTrayTest)
#include "StatusItemTrayTest.moc"
