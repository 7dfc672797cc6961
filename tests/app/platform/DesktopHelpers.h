#pragma once

#include "tests/support/AsyncTest.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>

#include <chrono>
#include <memory>

// Other X clients for the desktop tests, run so that our own event loop keeps turning
// (after a restore we own the clipboard, and a reader waits for our answer).
namespace DesktopHelpers {

using namespace std::chrono_literals;

// A helper program whose standard output is read line by line.
class Helper
{
public:
    Helper(const QString &program, const QStringList &arguments)
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            m_output += m_process.readAllStandardOutput();
            for (qsizetype end = m_output.indexOf('\n', m_lineStart); end >= 0; end = m_output.indexOf('\n', m_lineStart)) {
                m_lines.append(QString::fromUtf8(m_output.mid(m_lineStart, end - m_lineStart)));
                m_lineStart = end + 1;
            }
        });
        m_process.start();
    }
    ~Helper() { stop(); }

    // The first line starting with `prefix` (waiting for it), or a null string.
    QString waitForLine(const QString &prefix, std::chrono::milliseconds limit = 10s)
    {
        QString found;
        AsyncTest::waitUntil([&] {
            for (const QString &line : std::as_const(m_lines)) {
                if (line.startsWith(prefix)) {
                    found = line;
                    return true;
                }
            }
            return false;
        }, limit);
        return found;
    }
    const QStringList &lines() const { return m_lines; }
    // Everything it wrote so far, byte for byte.
    const QByteArray &output() const { return m_output; }
    void write(const QByteArray &bytes) { m_process.write(bytes); }
    qint32 pid() const { return qint32(m_process.processId()); }
    // Closes its input (the helpers then exit) and waits for the end; kills it after 5 s.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!AsyncTest::waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, 5s)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_output;
    qsizetype m_lineStart = 0;
    QStringList m_lines;
};

// Runs a command to its end (at most 10 s) with the event loop turning; its output.
inline QByteArray run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!AsyncTest::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10s)) {
        process.kill();
        process.waitForFinished(2000);
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// One target of the CLIPBOARD selection as another client reads it.
inline QByteArray clipboardTarget(const QString &target)
{
    return run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                         QStringLiteral("-t"), target});
}

inline void xdotool(const QStringList &arguments)
{
    run(QStringLiteral("xdotool"), arguments);
}

// The visible top-level windows whose title is exactly `title`.
inline QStringList windowsNamed(const QString &title)
{
    // POSIX regular expressions: escape only their special characters.
    QString pattern;
    for (const QChar c : title) {
        if (QStringLiteral(".[]()*+?{}|^$\\").contains(c))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    const QByteArray found = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                             QStringLiteral("--name"), QLatin1Char('^') + pattern + QLatin1Char('$')});
    return QString::fromUtf8(found).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Where a window is on the screen, and its size.
inline QRect windowFrame(const QString &window)
{
    const QString shape = QString::fromUtf8(
        run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}));
    const auto value = [&](const QString &name) {
        return QRegularExpression(QLatin1Char('^') + name + QStringLiteral("=(-?\\d+)$"), QRegularExpression::MultilineOption)
            .match(shape)
            .captured(1)
            .toInt();
    };
    return {value(QStringLiteral("X")), value(QStringLiteral("Y")), value(QStringLiteral("WIDTH")),
            value(QStringLiteral("HEIGHT"))};
}

// A window's size as the X server has it.
inline QSize windowSize(const QString &window)
{
    return windowFrame(window).size();
}

// The desktop as it is now, kept as <name>.png in $FEXLO_RENDER_DIR when that is set, for
// a person to look at.
inline void keepDesktop(const QString &name)
{
    const QString dir = qEnvironmentVariable("FEXLO_RENDER_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // A panel's content eases in, and a terminal draws what it was sent a moment later.
    AsyncTest::waitUntil([] { return false; }, 400ms);
    run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QDir(dir).filePath(name + QStringLiteral(".png"))});
}

// The arguments of every Notify that python3-dbusmock's notification daemon received, in
// order (app name, replaces id, icon, summary, body, actions, hints, timeout).
inline QList<QVariantList> notifyCalls(const QDBusConnection &bus)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetMethodCalls"));
    call.setArguments({QStringLiteral("Notify")});
    const QDBusMessage reply = QDBusConnection(bus).call(call, QDBus::Block, 5000);
    QList<QVariantList> calls;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return calls;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        quint64 time = 0;
        QVariantList arguments;
        list.beginStructure();
        list >> time >> arguments;
        list.endStructure();
        calls.append(arguments);
    }
    list.endArray();
    return calls;
}

} // namespace DesktopHelpers
