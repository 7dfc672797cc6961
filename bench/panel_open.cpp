// Time from the check shortcut to the panel's first frame in the real program, and the
// program's memory after start. Needs an X server with a window manager; run it as
//   tests/support/with-x11.sh build/dev/bench/bench_panel_open
// The shortcut is pressed through XTest (xdotool). Each time is the program's own
// measurement from its shortcut handler to the panel window's first swapped frame
// ("panel open <ms> ms"); the key's delivery to the handler (about 0.5 ms) is not in it.
// Cold: the first opening after a start (a new process each time). Warm: later openings
// in one process, the panel closed by the shortcut in between.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QTemporaryDir>

#include <optional>

namespace {

constexpr int waitMs = 20000;

// One start of the program with a scratch home: settings of a user past onboarding, a
// closed server (the offline client), the check shortcut on Ctrl+Alt+Y, an in-memory store.
class Program
{
public:
    Program()
    {
        QSettings standard(m_home.path() + QStringLiteral("/config/ai.tessolt.fexlo.mac.ini"), QSettings::IniFormat);
        standard.setValue(QStringLiteral("baseURL"), QStringLiteral("http://127.0.0.1:9/"));
        standard.setValue(QStringLiteral("onboardingDone"), true);
        standard.setValue(QStringLiteral("aiConsentAsked"), true);
        standard.setValue(QStringLiteral("globalShortcuts/checkText"), QStringLiteral("Ctrl+Alt+Y"));
        standard.sync();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ai.tessolt.fexlo.mac.observe.debug=true"));
        m_process.setProcessEnvironment(env);
        m_process.setReadChannel(QProcess::StandardError);
        m_process.start(QStringLiteral(FEXLO_APP_BINARY), {QStringLiteral("--in-memory")});
    }
    ~Program()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Reads the log until a line contains `text`; the line, or nothing after the limit.
    std::optional<QString> waitFor(const QString &text)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < waitMs) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.contains(text))
                    return line;
            }
            if (m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            m_process.waitForReadyRead(100);
        }
        return std::nullopt;
    }
    bool ready() { return waitFor(QStringLiteral("watchdog started: checkText=ok")).has_value(); }

    // Presses the shortcut; the program's "panel open" time in seconds.
    std::optional<double> open()
    {
        pressShortcut();
        const std::optional<QString> line = waitFor(QStringLiteral("panel open "));
        if (!line)
            return std::nullopt;
        static const QRegularExpression ms(QStringLiteral("panel open ([0-9.]+) ms"));
        const QRegularExpressionMatch match = ms.match(*line);
        return match.hasMatch() ? std::optional<double>(match.captured(1).toDouble() / 1000) : std::nullopt;
    }
    bool close()
    {
        pressShortcut();
        return waitFor(QStringLiteral("panel hidden")).has_value();
    }

    // Resident memory in bytes (VmRSS).
    double residentBytes() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() * 1024;
        }
        return 0;
    }

private:
    static void pressShortcut()
    {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+y")});
    }

    QTemporaryDir m_home;
    QProcess m_process;
};

void BM_PanelOpenCold(benchmark::State &state)
{
    double rss = 0;
    int starts = 0;
    for (auto _ : state) {
        Program program;
        if (!program.ready()) {
            state.SkipWithError("the program did not start with its shortcut");
            return;
        }
        // Idle after start: the panel is built and rendered once, unmapped.
        QThread::msleep(500);
        rss += program.residentBytes();
        ++starts;
        const std::optional<double> seconds = program.open();
        if (!seconds) {
            state.SkipWithError("the panel did not open");
            return;
        }
        state.SetIterationTime(*seconds);
    }
    state.counters["rss_after_start_MB"] = starts ? rss / starts / (1024 * 1024) : 0;
}
BENCHMARK(BM_PanelOpenCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PanelOpenWarm(benchmark::State &state)
{
    Program program;
    if (!program.ready() || !program.open() || !program.close()) {
        state.SkipWithError("the program did not open its panel");
        return;
    }
    for (auto _ : state) {
        const std::optional<double> seconds = program.open();
        if (!seconds || !program.close()) {
            state.SkipWithError("the panel did not open and close");
            return;
        }
        state.SetIterationTime(*seconds);
    }
    state.counters["rss_after_openings_MB"] = program.residentBytes() / (1024 * 1024);
}
BENCHMARK(BM_PanelOpenWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
