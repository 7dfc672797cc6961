#include "app/store/CheckEvent.h"
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/app/platform/DesktopWaits.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/app/shell/QuietBus.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>

using namespace DesktopHelpers;
using namespace std::chrono_literals;
using Answer = LoopbackHttpServer::Answer;

namespace {

// A sentence as selected, the service's fix, and its one mistake.
struct Sentence
{
    QString typed;
    QString fix;
    QString wrong;
    QString right;
};

const QList<Sentence> sentences{
    {QStringLiteral("Yesterday I go home"), QStringLiteral("Yesterday I went home."), QStringLiteral("go"),
     QStringLiteral("went")},
    {QStringLiteral("She go to school"), QStringLiteral("She goes to school."), QStringLiteral("go"),
     QStringLiteral("goes")},
    {QStringLiteral("They was late"), QStringLiteral("They were late."), QStringLiteral("was"), QStringLiteral("were")},
};

QByteArray event(const QByteArray &name, const QJsonObject &data)
{
    return "event: " + name + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

// The service on loopback: each known sentence comes back fixed, its first word at once
// and the rest after `answerAfter`.
void serve(LoopbackHttpServer &server, std::chrono::milliseconds answerAfter)
{
    server.setHandler([answerAfter](const LoopbackHttpServer::Request &request) {
        if (request.path == "/health")
            return Answer::json(200, R"({"ok":true})");
        if (request.path != "/correct")
            return Answer::json(404, R"({"error":"not_found"})");
        const QString text = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("text")).toString().trimmed();
        const auto known = std::find_if(sentences.cbegin(), sentences.cend(), [&](const Sentence &s) { return s.typed == text; });
        const Sentence sentence = known != sentences.cend() ? *known : Sentence{text, text, {}, {}};
        QJsonObject result{{"corrected", sentence.fix}, {"mode", "check"}};
        if (!sentence.wrong.isEmpty())
            result.insert(QStringLiteral("mistake"), QJsonObject{{"wrong", sentence.wrong}, {"fix", sentence.right},
                                                                 {"category", "verb_tense"},
                                                                 {"explanation", "The verb follows the subject."}});
        const QString first = sentence.fix.section(QLatin1Char(' '), 0, 0);
        return Answer::events()
            .write(event("delta", {{"text", first}}))
            .pause(answerAfter)
            .write(event("delta", {{"text", sentence.fix.mid(first.size())}}) + event("result", result)
                   + event("done", {{"ms", 300}, {"ttft_ms", 50}, {"run_id", "run-panel"}}));
    });
}

// Every word of `text` appears in `line`, in order (other words may come between).
bool showsInOrder(const QString &line, const QStringList &texts)
{
    qsizetype at = 0;
    for (const QString &text : texts) {
        at = line.indexOf(text, at);
        if (at < 0)
            return false;
        at += text.size();
    }
    return true;
}

QString selection(const QString &name)
{
    return QString::fromUtf8(run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), name}));
}

} // namespace

// The panel's own roads in the real program on a private desktop, against the service on
// loopback: the recent list under the empty input, the panel dragged by its background,
// a check of a terminal's selection pasted back the terminal's way, and a close while a
// slow application is still copying its selection. The program reports what its panel
// draws and what its store keeps through its observation log.
class PanelProgramTest : public QObject
{
    Q_OBJECT

    // The program with its service and session bus, for one test.
    struct Desk
    {
        LoopbackHttpServer server;
        QuietBus bus;
        ProgramRun program;
        QString storePath;
    };
    Desk *m_desk = nullptr;

    QStringList observed() { return m_desk->program.observed(); }
    // The newest panel line.
    QString panel()
    {
        const QStringList lines = observed().filter(QStringLiteral("panel text: "));
        return lines.isEmpty() ? QString() : lines.last();
    }
    bool waitForPanel(const std::function<bool(const QString &)> &matches)
    {
        return AsyncTest::waitUntil([&] { return matches(panel()); }, 20s);
    }
    qsizetype hiddenCount() { return observed().count(QStringLiteral("panel hidden")); }
    bool waitForHidden(qsizetype before)
    {
        return AsyncTest::waitUntil([&] { return hiddenCount() > before; }, 15s);
    }
    QString storeLine() { return m_desk->program.newestObserved(QStringLiteral("store: ")); }
    QString failure() { return panel() + QStringLiteral("\n---\n") + m_desk->program.standardError().right(4000); }
    qsizetype requests(const QByteArray &path)
    {
        const auto &all = m_desk->server.requests();
        return std::count_if(all.cbegin(), all.cend(), [&](const auto &r) { return r.path == path; });
    }
    qsizetype storedChecks()
    {
        auto container = makeModelContainer(false, m_desk->storePath);
        return allEvents(container->mainContext()).size();
    }

    static void press(const QString &keys) { xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}); }
    static void type(const QString &text) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}); }

    // Starts the program against the stand-in service, with Ctrl+Alt+Y as the check
    // shortcut and its observation log on; returns once it has asked for the account.
    void start(Desk &desk, std::chrono::milliseconds answerAfter = 100ms)
    {
        m_desk = &desk;
        serve(desk.server, answerAfter);
        QVERIFY(!desk.bus.address().isEmpty());
        {
            QSettings standard(desk.program.settingsFile(), QSettings::IniFormat);
            standard.setValue(QStringLiteral("globalShortcuts/checkText"), QStringLiteral("Ctrl+Alt+Y"));
            standard.setValue(QStringLiteral("baseURL"), desk.server.baseUrl().toString());
            standard.setValue(QStringLiteral("aiConsentVersion"), 1);
        }
        QProcessEnvironment env = desk.program.environment();
        desk.storePath = env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/Fexlo/store.sqlite");
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), desk.bus.address());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ai.tessolt.fexlo.mac.observe.debug=true"));
        desk.program.start({}, env);
        QVERIFY2(AsyncTest::waitUntil([&] {
            return desk.program.standardError().contains(QLatin1String("watchdog started: checkText=ok"));
        }, 20s), qPrintable(desk.program.standardError()));
        QVERIFY2(AsyncTest::waitUntil([&] { return requests("/me") > 0; }, 20s), qPrintable(desk.program.standardError()));
    }

    // The panel's window, once it is on screen.
    static QString panelWindow()
    {
        QString window;
        AsyncTest::waitUntil([&] {
            window = windowsNamed(QStringLiteral("Fexlo")).value(0);
            return !window.isEmpty();
        }, 15s);
        return window;
    }

    // What runs in the terminal: it prints the sentence the user selects, then logs each
    // line it reads; an interrupt (a Ctrl+C typed into the terminal) is logged too and
    // does not end it.
    static QString terminalScript()
    {
        return QStringLiteral("log=\"$1\"\n"
                              "trap 'echo interrupted >> \"$log\"' INT\n"
                              "echo '%1'\n"
                              "echo ready >> \"$log\"\n"
                              "while :; do\n"
                              "  if IFS= read -r line; then printf 'got:%s\\n' \"$line\" >> \"$log\"; fi\n"
                              "done\n")
            .arg(sentences.first().typed);
    }

    static QStringList logLines(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    // Three checks, then the panel over no other window: the empty input shows them newest
    // first; Down moves the selection, Return copies the selected fix, and Ctrl+R shows
    // that check again to be written from memory, graded against its own fix.
    void recentListAfterThreeChecks()
    {
        Desk desk;
        start(desk);
        if (QTest::currentTestFailed())
            return;

        for (qsizetype i = 0; i < sentences.size(); ++i) {
            const Sentence &sentence = sentences.at(i);
            // A GTK entry selects its text when it takes the focus, and offers it as PRIMARY.
            Helper entry(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--title=Note"),
                                                    QStringLiteral("--text=Note"), QStringLiteral("--entry-text=") + sentence.typed});
            VERIFY_IN_FRONT(entry.pid());
            QVERIFY2(AsyncTest::waitUntil([&] { return selection(QStringLiteral("primary")) == sentence.typed; }, 10s),
                     qPrintable(selection(QStringLiteral("primary"))));
            QVERIFY(waitForPromptSelection());
            const qsizetype hidden = hiddenCount();
            press(QStringLiteral("ctrl+alt+y"));
            QVERIFY2(AsyncTest::waitUntil([&] {
                return storeLine() == QStringLiteral("checks=%1 original=%2 corrected=%3 source=Zenity")
                                          .arg(i + 1)
                                          .arg(sentence.typed, sentence.fix);
            }, 20s), qPrintable(storeLine() + failure()));
            QVERIFY2(waitForPanel([&](const QString &line) { return line.contains(QLatin1String(" | Copy | ")); }),
                     qPrintable(failure()));
            press(QStringLiteral("Escape"));
            QVERIFY2(waitForHidden(hidden), qPrintable(failure()));
            entry.process().kill();
            entry.process().waitForFinished(5000);
        }

        // With no other window in front there is no selection to read: the empty input.
        // The pointer rests in a corner, away from the rows (hovering one selects it).
        xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
        press(QStringLiteral("ctrl+alt+y"));
        const auto listed = [&](const QString &line) {
            return showsInOrder(line, {QStringLiteral("Recent"), sentences[2].fix, sentences[1].fix, sentences[0].fix});
        };
        QVERIFY2(waitForPanel(listed), qPrintable(failure()));
        // No row is selected yet: each shows its age.
        QVERIFY2(!panel().contains(QLatin1String(" | Copy | ")), qPrintable(panel()));

        const auto selected = [&](const Sentence &sentence) {
            return [&](const QString &line) {
                return listed(line) && line.contains(sentence.fix + QStringLiteral(" | Copy | "))
                    && line.count(QStringLiteral(" | Copy | ")) == 1;
            };
        };
        press(QStringLiteral("Down"));
        QVERIFY2(waitForPanel(selected(sentences[2])), qPrintable(failure()));
        press(QStringLiteral("Down"));
        QVERIFY2(waitForPanel(selected(sentences[1])), qPrintable(failure()));
        keepDesktop(QStringLiteral("desktop-recent-list"));

        // Return copies the selected row's fix; the row says so and the panel stays.
        press(QStringLiteral("Return"));
        QString copied;
        QVERIFY2(AsyncTest::waitUntil([&] {
            copied = selection(QStringLiteral("clipboard"));
            return copied == sentences[1].fix;
        }, 10s), qPrintable(copied + QLatin1Char('\n') + failure()));
        QVERIFY2(waitForPanel([&](const QString &line) {
            return line.contains(sentences[1].fix + QStringLiteral(" | Copied | "));
        }), qPrintable(failure()));

        // Ctrl+R: that check again, to be rewritten from memory. A rewrite with the old
        // mistake misses the word its own fix put in.
        press(QStringLiteral("ctrl+r"));
        QVERIFY2(waitForPanel([](const QString &line) { return line.startsWith(QLatin1String("panel text: Write it again from memory")); }),
                 qPrintable(failure()));
        type(QStringLiteral("She go to school."));
        press(QStringLiteral("Return"));
        QVERIFY2(waitForPanel([&](const QString &line) { return line.contains(QStringLiteral("missed: goes")); }),
                 qPrintable(failure()));
        QVERIFY2(storeLine().startsWith(QLatin1String("checks=3 ")), qPrintable(storeLine()));
        m_desk = nullptr;
    }

    // The panel dragged by its background follows the pointer, and stays where it was
    // dropped while its content grows.
    void panelDraggedByItsBackgroundStays()
    {
        Desk desk;
        start(desk);
        if (QTest::currentTestFailed())
            return;
        press(QStringLiteral("ctrl+alt+y"));
        QVERIFY2(waitForPanel([](const QString &line) { return !line.isEmpty(); }), qPrintable(failure()));
        const QString window = panelWindow();
        QVERIFY2(!window.isEmpty(), qPrintable(failure()));
        QRect shown;
        QVERIFY(AsyncTest::waitUntil([&] {
            shown = windowFrame(window);
            return shown.width() > 100 && shown.height() > 20;
        }));

        // An empty spot: the margin left of the mark, in the header row.
        const QPoint grab = shown.topLeft() + QPoint(6, 24);
        const QPoint by(-150, -120);
        xdotool({QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y())});
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = grab + by * step / 4;
            xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        }
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        const QPoint dropped = shown.topLeft() + by;
        QVERIFY2(AsyncTest::waitUntil([&] { return windowFrame(window).topLeft() == dropped; }, 10s),
                 qPrintable(QStringLiteral("shown at %1,%2, now at %3,%4")
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(windowFrame(window).x())
                                .arg(windowFrame(window).y())));

        // A check makes the panel taller; its top-left corner stays where it was dropped.
        type(sentences[0].typed);
        press(QStringLiteral("Return"));
        QVERIFY2(waitForPanel([&](const QString &line) { return line.contains(QLatin1String(" | Copy | ")); }),
                 qPrintable(failure()));
        QRect grown;
        QVERIFY2(AsyncTest::waitUntil([&] {
            grown = windowFrame(window);
            return grown.height() > shown.height();
        }, 10s), qPrintable(failure()));
        QCOMPARE(grown.topLeft(), dropped);
        QCOMPARE(grown.width(), shown.width());
        m_desk = nullptr;
    }

    // A terminal's selection is read from PRIMARY: the program inside is never sent a
    // Ctrl+C. The fix goes back with the terminal's own paste key (xterm pastes PRIMARY
    // with Shift+Insert, which holds the fix for the paste and then its old text again;
    // lxterminal pastes the clipboard with Ctrl+Shift+V). On a desktop like a user's, a
    // tray host's dock stands above the terminal and a notification daemon runs.
    void terminalSelectionIsReadAndPastedBack_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<bool>("userDesktop");
        QTest::newRow("xterm") << "xterm" << false;
        QTest::newRow("lxterminal") << "lxterminal" << false;
        QTest::newRow("xterm, tray and notifications") << "xterm" << true;
        QTest::newRow("lxterminal, tray and notifications") << "lxterminal" << true;
    }
    void terminalSelectionIsReadAndPastedBack()
    {
        QFETCH(QString, terminal);
        QFETCH(bool, userDesktop);
        Desk desk;
        std::unique_ptr<Helper> tray;
        std::unique_ptr<Helper> notifications;
        if (userDesktop) {
            tray = std::make_unique<Helper>(QStringLiteral("trayer"),
                                            QStringList{QStringLiteral("--edge"), QStringLiteral("bottom"),
                                                        QStringLiteral("--align"), QStringLiteral("right")});
            notifications = std::make_unique<Helper>(
                QStringLiteral("env"),
                QStringList{QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + desk.bus.address(), QStringLiteral("dunst")});
            QVERIFY(AsyncTest::waitUntil([] {
                return !run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                        QStringLiteral("--class"), QStringLiteral("trayer")})
                            .trimmed()
                            .isEmpty();
            }, 15s));
        }
        const auto endHelpers = qScopeGuard([&] {
            for (Helper *helper : {tray.get(), notifications.get()}) {
                if (helper)
                    helper->process().kill();
            }
        });
        start(desk);
        if (QTest::currentTestFailed())
            return;
        // The user's clipboard, which the paste borrows and gives back.
        Helper owner(QStringLiteral(FEXLO_TEST_FIELD), {QStringLiteral("--clipboard-owner")});
        QVERIFY(!owner.waitForLine(QStringLiteral("ready")).isNull());
        const QByteArray userClipboard = clipboardTarget(QStringLiteral("text/plain"));
        QVERIFY(!userClipboard.isEmpty());

        QTemporaryDir scratch;
        const QString script = scratch.filePath(QStringLiteral("reader.sh"));
        const QString log = scratch.filePath(QStringLiteral("reader.log"));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(terminalScript().toUtf8());
        }
        const QString title = QStringLiteral("Reader");
        const QStringList arguments = terminal == QLatin1String("xterm")
            ? QStringList{QStringLiteral("-T"), title, QStringLiteral("-geometry"), QStringLiteral("80x12+40+40"),
                          QStringLiteral("-e"), QStringLiteral("sh"), script, log}
            : QStringList{QStringLiteral("--no-remote"), QStringLiteral("--title=") + title,
                          QStringLiteral("--geometry=80x12"), QStringLiteral("--command=sh ") + script + QLatin1Char(' ') + log};
        Helper term(terminal, arguments);
        QVERIFY2(AsyncTest::waitUntil([&] { return logLines(log).contains(QStringLiteral("ready")); }, 20s),
                 qPrintable(logLines(log).join(QLatin1Char('\n'))));
        QString window;
        QVERIFY(AsyncTest::waitUntil([&] {
            window = windowsNamed(title).value(0);
            return !window.isEmpty();
        }, 15s));

        // The user selects the printed line with a triple click, which takes its line
        // break along. Where the first line lies depends on the terminal's font and frame:
        // look for it from the top (a second round if a slow moment split the clicks).
        const QString sentence = sentences.first().typed;
        const QString selected = sentence + QLatin1Char('\n');
        bool picked = false;
        for (int round = 0; round < 2 && !picked; ++round) {
            for (int y = 4; y < 120 && !picked; y += 6) {
                xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("40"),
                         QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"),
                         QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
                picked = AsyncTest::waitUntil([&] { return selection(QStringLiteral("primary")) == selected; }, 1s);
            }
        }
        QVERIFY2(picked, qPrintable(selection(QStringLiteral("primary"))));
        VERIFY_IN_FRONT(qint32(term.process().processId()));
        QVERIFY(waitForPromptSelection());

        press(QStringLiteral("ctrl+alt+y"));
        const QString fix = sentences.first().fix;
        QVERIFY2(waitForPanel([&](const QString &line) {
            return line.contains(QLatin1String(" | Copy | ")) && showsInOrder(line, fix.split(QLatin1Char(' ')));
        }), qPrintable(failure()));
        QCOMPARE(requests("/correct"), 1);
        keepDesktop(QStringLiteral("desktop-terminal-%1-1-checked").arg(terminal));
        // The selection was read without a copy: nothing reached the program inside.
        QVERIFY2(!logLines(log).contains(QStringLiteral("interrupted")), qPrintable(logLines(log).join(QLatin1Char('\n'))));

        // Ctrl+Return: the panel closes and the fix arrives at the terminal's input.
        const qsizetype hidden = hiddenCount();
        press(QStringLiteral("ctrl+Return"));
        QVERIFY2(waitForHidden(hidden), qPrintable(failure()));
        // The selection holds what it held before the paste, the clipboard the user's contents.
        QVERIFY2(AsyncTest::waitUntil([&] { return selection(QStringLiteral("primary")) == selected; }, 10s),
                 qPrintable(selection(QStringLiteral("primary"))));
        QVERIFY2(AsyncTest::waitUntil([&] { return clipboardTarget(QStringLiteral("text/plain")) == userClipboard; }, 10s),
                 clipboardTarget(QStringLiteral("text/plain")).constData());
        keepDesktop(QStringLiteral("desktop-terminal-%1-2-pasted").arg(terminal));
        // The fix waits at the prompt without the selected line's break: nothing ran that
        // the user did not submit. Return submits it.
        QVERIFY2(!logLines(log).contains(QStringLiteral("got:") + fix), qPrintable(logLines(log).join(QLatin1Char('\n'))));
        press(QStringLiteral("Return"));
        QVERIFY2(AsyncTest::waitUntil([&] { return logLines(log).contains(QStringLiteral("got:") + fix); }, 15s),
                 qPrintable(logLines(log).join(QLatin1Char('\n')) + failure()));
        QVERIFY2(!logLines(log).contains(QStringLiteral("interrupted")), qPrintable(logLines(log).join(QLatin1Char('\n'))));
        m_desk = nullptr;
    }

    // An application slow to copy its selection, and the panel closed while the program
    // waits for that copy: the check ends there. Nothing is asked of the service, nothing
    // is stored, and the panel shows nothing more, although the copy arrives afterwards.
    void closingDuringASlowReadLeavesTheStore()
    {
        Desk desk;
        start(desk);
        if (QTest::currentTestFailed())
            return;
        Helper field(QStringLiteral(FEXLO_TEST_FIELD), {QStringLiteral("--text"), sentences.first().typed,
                                                        QStringLiteral("--no-primary"), QStringLiteral("--copy-on-command")});
        QVERIFY(!field.waitForLine(QStringLiteral("ready"), 20s).isNull());
        VERIFY_IN_FRONT(field.pid());

        // On a busy machine the field can take the focus back later than the program waits
        // for it before the copy; the program then offers the empty input. The shortcut
        // closes that panel, and the next one tries again.
        bool asked = false;
        for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
            const qsizetype seen = observed().size();
            const auto gaveUp = [&] {
                const QStringList lines = observed().mid(seen);
                return std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
                    return line.startsWith(QLatin1String("panel text: Write in English or "));
                });
            };
            press(QStringLiteral("ctrl+alt+y"));
            AsyncTest::waitUntil([&] { return field.lines().contains(QStringLiteral("copy asked")) || gaveUp(); }, 20s);
            asked = field.lines().contains(QStringLiteral("copy asked"));
            if (!asked) {
                const qsizetype before = hiddenCount();
                press(QStringLiteral("ctrl+alt+y"));
                QVERIFY2(waitForHidden(before), qPrintable(failure()));
                QVERIFY(waitForFront(field.pid()).isEmpty());
            }
        }
        QVERIFY2(asked, qPrintable(failure()));
        // The program now waits for the copy. Held still, it finds on waking what came
        // meanwhile in the order it came: the close first (the check shortcut again, which
        // the program holds whatever has the focus; an Escape would go to the field, which
        // has the focus for its copy), then the copied text.
        const pid_t program = pid_t(desk.program.process().processId());
        QCOMPARE(::kill(program, SIGSTOP), 0);
        const QString panelAtClose = panel();
        const qsizetype hidden = hiddenCount();
        press(QStringLiteral("ctrl+alt+y"));
        field.write("copy\n");
        const bool copied = !field.waitForLine(QStringLiteral("copied")).isNull();
        QCOMPARE(::kill(program, SIGCONT), 0);
        QVERIFY2(copied, qPrintable(failure()));
        QVERIFY2(waitForHidden(hidden), qPrintable(failure()));
        const qsizetype linesAtClose = observed().size();

        // A check started from the copied text would be answered within this time.
        QTest::qWait(2000);
        const QStringList after = observed().mid(linesAtClose);
        QVERIFY2(after.filter(QStringLiteral("panel text: ")).isEmpty(), qPrintable(after.join(QLatin1Char('\n'))));
        QVERIFY2(after.filter(QStringLiteral("store: ")).isEmpty(), qPrintable(after.join(QLatin1Char('\n'))));
        QCOMPARE(requests("/correct"), 0);
        QCOMPARE(storedChecks(), 0);
        QCOMPARE(visibleWindowsNamed(QStringLiteral("Fexlo")), 0);
        // For the log: the panel still read when the program was held (a read that had
        // already given up would leave this test nothing to prove).
        qInfo("panel at the close: %s", qPrintable(panelAtClose));
        m_desk = nullptr;
    }
};

FEXLO_TEST_X11(PanelProgramTest)
#include "PanelProgramTest.moc"
