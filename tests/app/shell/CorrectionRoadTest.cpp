#include "app/shell/ObservationLog.h"
#include "core/models/TranslateStub.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/app/platform/DesktopWaits.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/app/shell/QuietBus.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace DesktopHelpers;
using Answer = LoopbackHttpServer::Answer;

namespace {

const QString typed = QStringLiteral("Yesterday I go home");
const QString liveFix = QStringLiteral("Yesterday I went home.");
const QString turkish = QStringLiteral("Haftaya kısaca görüşelim, bu işte ilerleme sağlayabilir miyiz?");
const QString liveTranslation = QStringLiteral("Let's meet briefly next week: can we make progress on this?");
const QString offlineNote = QStringLiteral("Offline — this is a local answer");
const QStringList userTargets{QStringLiteral("text/plain"), QStringLiteral("text/html"), QStringLiteral("image/png")};

QList<QByteArray> readTargets()
{
    QList<QByteArray> bytes;
    for (const QString &target : userTargets)
        bytes.append(clipboardTarget(target));
    return bytes;
}

// The loopback stand-in of the service: healthy, no account, and a correction that
// arrives word by word. It knows one mistake, "I go home"; a text without it comes back
// as it was, with nothing to fix.
void serveCorrections(LoopbackHttpServer &server)
{
    server.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.path == "/health")
            return Answer::json(200, R"({"ok":true})");
        if (request.path == "/correct") {
            const QString text = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("text")).toString();
            const QString corrected = QString(text).replace(QStringLiteral("I go home"), QStringLiteral("I went home."));
            Answer answer = Answer::events();
            const QStringList words = corrected.split(QLatin1Char(' '));
            for (qsizetype at = 0; at < words.size(); ++at) {
                const QString word = (at ? QStringLiteral(" ") : QString()) + words.at(at);
                answer.write(QByteArray("event: delta\ndata: ") + QJsonDocument(QJsonObject{{"text", word}}).toJson(QJsonDocument::Compact)
                             + "\n\n");
                answer.pause(std::chrono::milliseconds(120));
            }
            QJsonObject result{{"corrected", corrected}, {"mode", "check"}};
            if (corrected != text) {
                result.insert(QStringLiteral("mistake"),
                              QJsonObject{{"wrong", "I go"}, {"fix", "I went"}, {"category", "verb_tense"},
                                          {"explanation", "Dün için geçmiş zaman: went."}});
            }
            answer.write("event: result\ndata: " + QJsonDocument(result).toJson(QJsonDocument::Compact) + "\n\n");
            answer.write("event: saved\ndata: {\"mistake_id\":41}\n\n");
            answer.write("event: done\ndata: {\"ms\":600,\"ttft_ms\":90,\"run_id\":\"run-e2e\"}\n\n");
            return answer;
        }
        if (request.path == "/translate") {
            const QJsonObject result{{"translation", liveTranslation},
                                     {"direction", "to_english"},
                                     {"tone", "casual"},
                                     {"idioms", QJsonArray{QJsonObject{{"phrase", "ilerleme sağlamak"},
                                                                       {"meaning", "to make progress"}}}}};
            return Answer::json(200, QJsonDocument(result).toJson(QJsonDocument::Compact));
        }
        return Answer::json(404, R"({"error":"not_found"})");
    });
}

// Every word of `text` appears in `line`, in order (other words may come between; the
// panel's lines show line breaks as spaces).
bool showsInOrder(const QString &line, const QString &text)
{
    qsizetype at = 0;
    for (const QString &word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        at = line.indexOf(word, at);
        if (at < 0)
            return false;
        at += word.size();
    }
    return true;
}

// What the check is sent: the selection without its surrounding white space.
QString checked(const QString &selection)
{
    return selection.trimmed();
}

// A text the observation log wrote on one line, as it was.
QString fromObserved(const QString &written)
{
    QString text;
    for (qsizetype at = 0; at < written.size(); ++at) {
        const QChar c = written.at(at);
        if (c != QLatin1Char('\\') || at + 1 == written.size()) {
            text += c;
            continue;
        }
        const QChar next = written.at(++at);
        text += next == QLatin1Char('n') ? QChar(u'\n') : next == QLatin1Char('r') ? QChar(u'\r') : next;
    }
    return text;
}

} // namespace

// The whole correction road in the real program on a desktop: text selected in another
// application, the check shortcut pressed, the answer streamed into the panel, Ctrl+Return
// pasting it back over the selection with the user's clipboard put back, and the check
// kept in the store. The program reports what its panel draws and what its store keeps
// through its observation log.
class CorrectionRoadTest : public QObject
{
    Q_OBJECT

    ProgramRun *m_program = nullptr;

    QStringList observed() { return m_program->observed(); }
    bool waitForObserved(const std::function<bool(const QString &)> &matches)
    {
        return AsyncTest::waitUntil([&] {
            const QStringList lines = observed();
            return std::any_of(lines.cbegin(), lines.cend(), matches);
        }, std::chrono::seconds(20));
    }

private Q_SLOTS:
    // In a GTK entry, which selects its text when it takes the focus; and in a GTK
    // text view (zenity's editable text window) with all of it selected by Ctrl+A, so
    // that the selection ends in a line break. `after` is the editor's text after the
    // paste (for the offline client: the fix it stored).
    void selectionIsCheckedAndReplaced_data()
    {
        QTest::addColumn<bool>("textView");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("after");
        QTest::newRow("GTK entry, offline client") << false << false << typed << QString();
        QTest::newRow("GTK entry, live client on loopback") << false << true << typed << liveFix;
        QTest::newRow("GTK text view, lines ending in a line break")
            << true << true << QStringLiteral("Dear Ann,\nYesterday I go home\n")
            << QStringLiteral("Dear Ann,\nYesterday I went home.\n");
        // "Looks good. Nothing to fix.": Replace leaves the text as it was, byte for byte.
        QTest::newRow("GTK text view, nothing to fix")
            << true << true << QStringLiteral("Dear Ann,\nYesterday I went home.\n")
            << QStringLiteral("Dear Ann,\nYesterday I went home.\n");
    }
    void selectionIsCheckedAndReplaced()
    {
        QFETCH(bool, textView);
        QFETCH(bool, live);
        QFETCH(QString, selected);
        QFETCH(QString, after);
        const bool nothingToFix = checked(after) == checked(selected);
        LoopbackHttpServer server;
        serveCorrections(server);
        QuietBus bus;
        QVERIFY(!bus.address().isEmpty());

        ProgramRun program;
        m_program = &program;
        {
            QSettings standard(program.settingsFile(), QSettings::IniFormat);
            standard.setValue(QStringLiteral("globalShortcuts/checkText"), QStringLiteral("Ctrl+Alt+Y"));
            if (live) {
                standard.setValue(QStringLiteral("baseURL"), server.baseUrl().toString());
                standard.setValue(QStringLiteral("aiConsentVersion"), 1);
            }
        }

        // The user's clipboard, which the road borrows and gives back.
        Helper owner(QStringLiteral(FEXLO_TEST_FIELD), {QStringLiteral("--clipboard-owner")});
        QVERIFY(!owner.waitForLine(QStringLiteral("ready")).isNull());
        const QList<QByteArray> before = readTargets();
        for (const QByteArray &bytes : before)
            QVERIFY(!bytes.isEmpty());

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString textFile = scratch.filePath(QStringLiteral("note.txt"));
        if (textView) {
            QFile file(textFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(selected.toUtf8());
        }
        const QStringList editorArguments = textView
            ? QStringList{QStringLiteral("--text-info"), QStringLiteral("--editable"), QStringLiteral("--title=Note"),
                          QStringLiteral("--filename=") + textFile}
            : QStringList{QStringLiteral("--entry"), QStringLiteral("--title=Note"), QStringLiteral("--text=Note"),
                          QStringLiteral("--entry-text=") + selected};
        Helper editor(QStringLiteral("zenity"), editorArguments);
        VERIFY_IN_FRONT(editor.pid());
        if (textView) {
            // All of it selected, the closing line break too.
            QVERIFY2(AsyncTest::waitUntil([&] {
                xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
                return run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary"),
                                                     QStringLiteral("-t"), QStringLiteral("UTF8_STRING")})
                    == selected.toUtf8();
            }, std::chrono::seconds(15)), "the text view's text was never selected");
        }

        QProcessEnvironment env = program.environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ai.tessolt.fexlo.mac.observe.debug=true"));
        program.start({QStringLiteral("--in-memory")}, env);
        QVERIFY2(AsyncTest::waitUntil([&] {
            return program.standardError().contains(QLatin1String("watchdog started: checkText=ok"));
        }, std::chrono::seconds(20)), qPrintable(program.standardError()));
        if (live) {
            // The router found the stand-in healthy and went on to ask for the account.
            QVERIFY2(AsyncTest::waitUntil([&] {
                const auto &requests = server.requests();
                return std::any_of(requests.cbegin(), requests.cend(), [](const auto &r) { return r.path == "/me"; });
            }, std::chrono::seconds(20)), qPrintable(program.standardError()));
        }

        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+y")});

        // The answer in the panel, once done: the offline helper's own fix, or the service's.
        QVERIFY2(waitForObserved([](const QString &line) { return line.startsWith(QLatin1String("store: checks=1 ")); }),
                 qPrintable(observed().join(QLatin1Char('\n')) + program.standardError()));
        const QString stored = observed().filter(QStringLiteral("store: checks=1 ")).first();
        const QString fixed =
            fromObserved(stored.section(QStringLiteral(" corrected="), 1).section(QStringLiteral(" source="), 0, 0));
        if (after.isEmpty())
            after = fixed;
        // The finished answer fades in over the stream's last look, which holds the same
        // words: the result's own lines come with later frames than the text.
        QString done;
        QVERIFY2(waitForObserved([&](const QString &line) {
            if (!line.startsWith(QLatin1String("panel text:")) || !line.contains(QLatin1String(" | Copy | "))
                || !showsInOrder(line, fixed))
                return false;
            if (nothingToFix && !line.contains(QLatin1String("Looks good. Nothing to fix.")))
                return false;
            if (!live && !line.contains(offlineNote))
                return false;
            done = line;
            return true;
        }), qPrintable(observed().join(QLatin1Char('\n'))));
        QVERIFY2(stored.startsWith(QStringLiteral("store: checks=1 original=") + ObservationLog::oneLine(checked(selected))
                                   + QStringLiteral(" corrected=")),
                 qPrintable(stored));
        QVERIFY2(stored.endsWith(QStringLiteral(" source=Zenity")), qPrintable(stored));
        QVERIFY2(!fixed.isEmpty(), qPrintable(stored));
        QCOMPARE(fixed, checked(after));
        QCOMPARE(fixed == checked(selected), nothingToFix);
        // The result view draws the change over the original: every word of the fix, in order.
        QVERIFY2(showsInOrder(done, fixed), qPrintable(done));
        QCOMPARE(done.contains(offlineNote), !live);
        QCOMPARE(done.contains(QStringLiteral("Looks good. Nothing to fix.")), nothingToFix);

        // It streamed: before the answer, the panel drew part of it with the typing cursor.
        const QStringList lines = observed();
        const QString firstWord = fixed.section(QLatin1Char(' '), 0, 0);
        const bool streamed = std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) {
            // (With nothing to fix the original, shown above the answer, reads as the fix.)
            return line.startsWith(QLatin1String("panel text:")) && line.contains(QStringLiteral("▍"))
                && line.contains(firstWord) && (nothingToFix || !line.contains(fixed.simplified()));
        });
        QVERIFY2(streamed, qPrintable(lines.join(QLatin1Char('\n'))));
        if (live) {
            const auto &requests = server.requests();
            const auto correct = std::find_if(requests.cbegin(), requests.cend(), [](const auto &r) { return r.path == "/correct"; });
            QVERIFY(correct != requests.cend());
            QCOMPARE(QJsonDocument::fromJson(correct->body).object().value(QStringLiteral("text")).toString(), checked(selected));
        }

        // Ctrl+Return: the panel closes, the fix replaces the selection, the clipboard comes back.
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")});
        QVERIFY2(waitForObserved([](const QString &line) { return line == QLatin1String("panel hidden"); }),
                 qPrintable(program.standardError()));
        // The fix goes through the clipboard for the paste, then the user's contents return.
        // The whole selection was replaced, so the paste is the editor's whole text.
        QVERIFY2(AsyncTest::waitUntil([&] { return clipboardTarget(QStringLiteral("text/plain")) == after.toUtf8(); },
                                      std::chrono::seconds(10)),
                 qPrintable(QStringLiteral("the fix never reached the clipboard\n") + program.standardError()));
        QVERIFY2(AsyncTest::waitUntil([&] { return readTargets() == before; }, std::chrono::seconds(10)),
                 qPrintable(QStringLiteral("the user's clipboard was not put back\n") + program.standardError()));
        // The editor's OK: the entry's default, the text view's next focus.
        if (textView)
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Tab")});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY2(AsyncTest::waitUntil([&] { return editor.process().state() == QProcess::NotRunning; }, std::chrono::seconds(10)),
                 "the editor did not close");
        QCOMPARE(editor.process().exitCode(), 0);
        // zenity writes the entry's text with a line break, and the text view's as it is.
        QCOMPARE(editor.output(), textView ? after.toUtf8() : after.toUtf8() + '\n');
        QCOMPARE(readTargets(), before);
        m_program = nullptr;
    }

    // The translate road: text selected in another application, the translate shortcut
    // pressed, the answer shown in the panel; Tab goes to fix mode with the text and back
    // without a new request; Ctrl+Return copies the translation and closes the panel.
    void selectionIsTranslated_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("offline client, its sample") << false;
        QTest::newRow("live client on loopback") << true;
    }
    void selectionIsTranslated()
    {
        QFETCH(bool, live);
        LoopbackHttpServer server;
        serveCorrections(server);
        QuietBus bus;
        QVERIFY(!bus.address().isEmpty());

        ProgramRun program;
        m_program = &program;
        {
            QSettings standard(program.settingsFile(), QSettings::IniFormat);
            standard.setValue(QStringLiteral("globalShortcuts/checkText"), QStringLiteral("Ctrl+Alt+Y"));
            if (live) {
                standard.setValue(QStringLiteral("baseURL"), server.baseUrl().toString());
                standard.setValue(QStringLiteral("aiConsentVersion"), 1);
            }
        }
        // Offline, only the built-in sample sentence translates.
        const QString selected = live ? turkish : TranslateStub::sample();
        const QString marker = live ? QStringLiteral("next week") : QStringLiteral("touch base");

        Helper entry(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--title=Note"),
                                                QStringLiteral("--text=Note"), QStringLiteral("--entry-text=") + selected});
        VERIFY_IN_FRONT(entry.pid());

        QProcessEnvironment env = program.environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ai.tessolt.fexlo.mac.observe.debug=true"));
        program.start({QStringLiteral("--in-memory")}, env);
        QVERIFY2(AsyncTest::waitUntil([&] {
            return program.standardError().contains(QLatin1String("translateText=ok"));
        }, std::chrono::seconds(20)), qPrintable(program.standardError()));
        if (live) {
            QVERIFY2(AsyncTest::waitUntil([&] {
                const auto &requests = server.requests();
                return std::any_of(requests.cbegin(), requests.cend(), [](const auto &r) { return r.path == "/me"; });
            }, std::chrono::seconds(20)), qPrintable(program.standardError()));
        }

        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+d")});
        // The answer eases in over the loading look, which the first frames of the finished
        // panel still show: the answer is read once that has gone.
        QString shown;
        QVERIFY2(waitForObserved([&](const QString &line) {
            if (!line.startsWith(QLatin1String("panel text:")) || !line.contains(QLatin1String("Copy & Close"))
                || line.contains(QStringLiteral("Translating…")))
                return false;
            shown = line;
            return true;
        }), qPrintable(program.standardError()));
        QVERIFY2(shown.contains(marker), qPrintable(shown));
        if (live) {
            QVERIFY2(shown.contains(liveTranslation), qPrintable(shown));
            const auto &requests = server.requests();
            const auto sent = std::find_if(requests.cbegin(), requests.cend(), [](const auto &r) { return r.path == "/translate"; });
            QVERIFY(sent != requests.cend());
            QCOMPARE(QJsonDocument::fromJson(sent->body).object().value(QStringLiteral("text")).toString(), turkish);
        }
        const auto translateRequests = [&] {
            const auto &requests = server.requests();
            return std::count_if(requests.cbegin(), requests.cend(), [](const auto &r) { return r.path == "/translate"; });
        };
        QCOMPARE(translateRequests(), live ? 1 : 0);

        // Tab: the fix layout with the same text; Tab again: the same answer, no new request.
        // Each wait reads only the frames drawn after its key: the translate panel's own
        // loading frame also shows the text without "Copy & Close". The program logs a
        // frame only when it differs from the one before, and the fix layout in between
        // makes the translation's frame a new one.
        const auto waitForObservedAfter = [&](qsizetype from, const std::function<bool(const QString &)> &matches) {
            return AsyncTest::waitUntil([&] {
                const QStringList lines = observed().mid(from);
                return std::any_of(lines.cbegin(), lines.cend(), matches);
            }, std::chrono::seconds(20));
        };
        const qsizetype beforeFix = observed().size();
        xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        QVERIFY2(waitForObservedAfter(beforeFix, [&](const QString &line) {
            return line.startsWith(QLatin1String("panel text:")) && line.contains(selected)
                && line.contains(QStringLiteral("Press ↩ to fix it at your level.")) && !line.contains(QLatin1String("Copy & Close"));
        }), qPrintable(observed().join(QLatin1Char('\n'))));
        const qsizetype beforeBack = observed().size();
        xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        QVERIFY2(waitForObservedAfter(beforeBack, [&](const QString &line) {
            return line.startsWith(QLatin1String("panel text:")) && line.contains(QLatin1String("Copy & Close"))
                && line.contains(marker);
        }), qPrintable(observed().join(QLatin1Char('\n'))));
        QCOMPARE(translateRequests(), live ? 1 : 0);

        // Ctrl+Return: the translation on the clipboard and the panel closed.
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")});
        QVERIFY2(waitForObserved([](const QString &line) { return line == QLatin1String("panel hidden"); }),
                 qPrintable(program.standardError()));
        const QByteArray copied = clipboardTarget(QStringLiteral("text/plain"));
        if (live)
            QCOMPARE(QString::fromUtf8(copied), liveTranslation);
        else
            QVERIFY2(shown.contains(QString::fromUtf8(copied)) && !copied.isEmpty(),
                     qPrintable(QString::fromUtf8(copied) + QStringLiteral(" not in: ") + shown));
        m_program = nullptr;
    }
};

FEXLO_TEST_X11(CorrectionRoadTest)
#include "CorrectionRoadTest.moc"
