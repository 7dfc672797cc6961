#include "tests/app/qa/ServiceStandIn.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/support/ScopedUmask.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>

namespace {

// Files planted at the fixed names in the shared temporary folder that earlier builds
// wrote to: a plain file and links to a file of the test's. The modes must leave them be.
// Another run on the same machine may hold a name already, and plants and removes its own:
// each run watches only the names it made itself (made atomically, so that two runs never
// both take one) and its own file behind the links. A name another live run holds is
// waited for; one left by a run that has ended is taken over; a name that can't be had
// makes the check fail, so that it never passes having watched nothing.
class PlantedFiles
{
public:
    explicit PlantedFiles(const QString &victimFolder)
        : m_victim(victimFolder + QStringLiteral("/victim-%1.txt").arg(QCoreApplication::applicationPid()))
    {
        QFile victim(m_victim);
        victim.open(QIODevice::WriteOnly);
        victim.write("planted");
        victim.close();
        plant(QStringLiteral("/tmp/fexlo-panel-timing.txt"), false);
        plant(QStringLiteral("/tmp/fexlo-bench-mac.md"), true);
        plant(QStringLiteral("/tmp/fexlo-bench-linux.md"), true);
    }
    ~PlantedFiles()
    {
        for (auto it = m_planted.cbegin(); it != m_planted.cend(); ++it)
            QFile::remove(it.key());
    }

    // The names that could not be planted, and who holds them; empty when all are watched.
    QString unwatched() const { return m_unwatched.join(QStringLiteral("; ")); }

    // Every fixed name was planted by this run and is as it was, and so is the file behind
    // the links.
    bool untouched() const
    {
        if (!m_unwatched.isEmpty())
            return false;
        for (auto it = m_planted.cbegin(); it != m_planted.cend(); ++it) {
            if (state(it.key()) != it.value())
                return false;
        }
        QFile victim(m_victim);
        return victim.open(QIODevice::ReadOnly) && victim.readAll() == "planted";
    }

private:
    void plant(const QString &path, bool asLink)
    {
        const bool made = AsyncTest::waitUntil([&] {
            if (tryPlant(path, asLink))
                return true;
            // Left behind by a run that ended before it could remove it.
            const qint64 owner = planter(path);
            if (owner > 0 && !alive(owner))
                QFile::remove(path);
            return tryPlant(path, asLink);
        }, std::chrono::seconds(60));
        if (made)
            m_planted.insert(path, state(path));
        else
            m_unwatched.append(path + QStringLiteral(" is held by ") + (planter(path) > 0 ? QStringLiteral("test run %1").arg(planter(path)) : state(path)));
    }
    bool tryPlant(const QString &path, bool asLink) const
    {
        if (asLink)
            return QFile::link(m_victim, path); // fails when the name is taken
        QFile file(path);
        const bool made = file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
                          && file.write("planted " + QByteArray::number(QCoreApplication::applicationPid())) > 0;
        file.close();
        return made;
    }
    // The test process that planted a name: from the file's text or its link's target;
    // 0 when the name is no planted one.
    static qint64 planter(const QString &path)
    {
        static const QRegularExpression victim(QStringLiteral("/victim-(\\d+)\\.txt$"));
        const QFileInfo info(path);
        if (info.isSymLink())
            return victim.match(info.symLinkTarget()).captured(1).toLongLong();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = file.read(64);
        return text.startsWith("planted ") ? text.mid(8).toLongLong() : 0;
    }
    static bool alive(qint64 pid) { return ::kill(pid_t(pid), 0) == 0 || errno == EPERM; }
    static QString state(const QString &path)
    {
        const QFileInfo info(path);
        if (info.isSymLink())
            return QStringLiteral("link to ") + info.symLinkTarget();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("absent");
        return QStringLiteral("file ") + QString::fromUtf8(file.readAll().toHex()) + QLatin1Char(' ')
            + info.lastModified().toString(Qt::ISODateWithMs);
    }

    QString m_victim;
    QMap<QString, QString> m_planted; // name: its state once planted
    QStringList m_unwatched;
};

// A program run whose runtime and cache folders are its own.
struct QARun
{
    ProgramRun run;
    QTemporaryDir scratch;
    QString runtime = scratch.filePath(QStringLiteral("runtime"));
    QString output;

    QARun() { QDir().mkpath(runtime); QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = run.environment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), scratch.filePath(QStringLiteral("cache")));
        return env;
    }
    void setServer(const QUrl &base)
    {
        QSettings standard(run.settingsFile(), QSettings::IniFormat);
        standard.setValue(QStringLiteral("baseURL"), base.toString());
    }
    std::optional<int> start(const QStringList &arguments, std::chrono::seconds limit)
    {
        run.start(arguments, environment());
        const std::optional<int> code = run.waitForExit(limit);
        output = QString::fromUtf8(run.process().readAllStandardOutput());
        return code;
    }
    QString file(const QString &name) const
    {
        QFile file(runtime + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace

// The measurement modes as the program runs them on a desktop, with the test as the
// service where one is needed.
class QAModesProgramTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void measurePanelPrintsItsThreeLinesAndWritesTheTimingFile()
    {
        const ScopedUmask commonMask(022);
        QARun qa;
        const PlantedFiles planted(qa.scratch.path());
        QVERIFY2(planted.unwatched().isEmpty(), qPrintable(planted.unwatched()));
        const std::optional<int> code = qa.start({QStringLiteral("--measure-panel"), QStringLiteral("5")}, std::chrono::seconds(90));
        QVERIFY2(code.has_value(), qPrintable(qa.run.standardError()));
        QCOMPARE(*code, 0);

        const QStringList lines = qa.output.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.last(), QString());
        const QString number = QStringLiteral("\\d+\\.\\d");
        QVERIFY2(QRegularExpression(QStringLiteral("^panel-open cold %1 ms · warm median %1 ms · p95 %1 ms \\(n=5\\)$").arg(number))
                     .match(lines[0]).hasMatch(), qPrintable(lines[0]));
        QVERIFY2(QRegularExpression(QStringLiteral("^work before orderFront: cold %1 ms · warm median %1 ms · p95 %1 ms$").arg(number))
                     .match(lines[1]).hasMatch(), qPrintable(lines[1]));
        QVERIFY2(QRegularExpression(QStringLiteral("^samples: %1( %1){5}$").arg(number)).match(lines[2]).hasMatch(),
                 qPrintable(lines[2]));
        QVERIFY2(!lines[0].contains(QStringLiteral("cold 0.0 ms")), "the cold opening took no time");

        QCOMPARE(qa.file(QStringLiteral("fexlo-panel-timing.txt")), lines[0].mid(11) + QLatin1Char('\n') + lines[2] + QLatin1Char('\n'));
        QVERIFY(qa.run.standardError().contains(QStringLiteral("Quendix: wrote ") + qa.runtime + QStringLiteral("/fexlo-panel-timing.txt")));
        QCOMPARE(QFileInfo(qa.runtime + QStringLiteral("/fexlo-panel-timing.txt")).permissions() & 0x0077,
                 QFileDevice::Permissions());
        QVERIFY(planted.untouched());
    }

    // While a pause is on, opening the panel does nothing: the measurement says so and
    // stops instead of waiting for a frame that never comes.
    void measurePanelGivesUpOnAFrameThatNeverComes()
    {
        QARun qa;
        QSettings scratch(QFileInfo(qa.run.settingsFile()).path() + QStringLiteral("/app.fexlo.qa.ini"), QSettings::IniFormat);
        scratch.setValue(QStringLiteral("pausedUntil"), QStringLiteral("2099-01-01T00:00:00Z"));
        scratch.sync();
        const std::optional<int> code = qa.start({QStringLiteral("--measure-panel"), QStringLiteral("1")}, std::chrono::seconds(60));
        QVERIFY2(code.has_value(), qPrintable(qa.run.standardError()));
        QCOMPARE(*code, 1);
        QCOMPARE(qa.output, QString());
        QVERIFY(qa.run.standardError().contains(
            QStringLiteral("Quendix: --measure-panel stopped: opening 1 reached no first frame within 5 s")));
        QCOMPARE(QDir(qa.runtime).entryList(QDir::Files), QStringList());
    }

    // The pictures and the folders made for them are the user's alone, whatever the mask.
    void panelFramesWritesEightPictures()
    {
        const ScopedUmask commonMask(022);
        QARun qa;
        qa.run.process().setWorkingDirectory(qa.scratch.path());
        const std::optional<int> code = qa.start({QStringLiteral("--panel-frames"), QStringLiteral("frames/new")}, std::chrono::seconds(60));
        QVERIFY2(code.has_value(), qPrintable(qa.run.standardError()));
        QCOMPARE(*code, 0);
        QCOMPARE(qa.output, QString());
        const QDir frames(qa.scratch.filePath(QStringLiteral("frames/new")));
        QStringList expected;
        for (const char *shot : {"linux-1-first-open", "linux-2-reading-fixing"}) {
            for (const char *offset : {"0000", "0100", "0300", "1000"})
                expected.append(QStringLiteral("%1-%2ms.png").arg(QLatin1String(shot), QLatin1String(offset)));
        }
        QCOMPARE(frames.entryList(QDir::Files, QDir::Name), expected);
        for (const QString &folder : {QStringLiteral("frames"), QStringLiteral("frames/new")})
            QCOMPARE(QFileInfo(qa.scratch.filePath(folder)).permissions() & 0x0077, QFileDevice::Permissions());
        for (const QString &name : expected) {
            QCOMPARE(QFileInfo(frames.filePath(name)).permissions() & 0x0077, QFileDevice::Permissions());
            const QImage image(frames.filePath(name));
            QVERIFY2(!image.isNull() && image.width() > 100 && image.height() > 40, qPrintable(name));
        }
    }

    void benchPrintsAndWritesItsReport()
    {
        LoopbackHttpServer service;
        ServiceStandIn::serve(service);
        QARun qa;
        const PlantedFiles planted(qa.scratch.path());
        QVERIFY2(planted.unwatched().isEmpty(), qPrintable(planted.unwatched()));
        qa.setServer(service.baseUrl());
        const QString audio = qa.scratch.filePath(QStringLiteral("audio"));
        QDir().mkpath(audio);
        QFile wav(audio + QStringLiteral("/hello.m4a"));
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.write(ServiceStandIn::silentWav());
        wav.close();

        const std::optional<int> code = qa.start({QStringLiteral("--bench"), QStringLiteral("2"), QStringLiteral("--bench-cases"),
                                                  QStringLiteral("text,hello-en,nothing-en"), QStringLiteral("--bench-audio"), audio},
                                                 std::chrono::seconds(120));
        QVERIFY2(code.has_value(), qPrintable(qa.run.standardError()));
        QCOMPARE(*code, 0);

        const QString report = qa.file(QStringLiteral("fexlo-bench-linux.md"));
        QVERIFY2(report.startsWith(QStringLiteral("| run | n |")), qPrintable(report));
        QVERIFY(qa.output.endsWith(report));
        const QStringList runLines = qa.output.left(qa.output.size() - report.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(runLines.size(), 4);
        QVERIFY2(runLines[0].startsWith(QStringLiteral("text #1: upload 0 whisper 0 first ")), qPrintable(runLines[0]));
        QVERIFY2(runLines[3].startsWith(QStringLiteral("hello-en #2: upload ")), qPrintable(runLines[3]));
        QVERIFY2(runLines[3].contains(QStringLiteral(" whisper 40 ")), qPrintable(runLines[3]));
        QVERIFY(report.contains(QStringLiteral("\n| linux text | 2 | — | — | ")));
        QVERIFY(report.contains(QStringLiteral("\n| linux hello-en | 2 | ")));
        QVERIFY(report.endsWith(QStringLiteral("\n\nRuns:\n") + runLines.join(QLatin1Char('\n')) + QLatin1Char('\n')));
        QVERIFY(qa.run.standardError().contains(QStringLiteral("Quendix: wrote ") + qa.runtime + QStringLiteral("/fexlo-bench-linux.md")));
        QVERIFY(planted.untouched());
    }

    void benchWithTheServiceDownWritesNothing()
    {
        QARun qa;
        const PlantedFiles planted(qa.scratch.path());
        QVERIFY2(planted.unwatched().isEmpty(), qPrintable(planted.unwatched()));
        const std::optional<int> code = qa.start({QStringLiteral("--bench"), QStringLiteral("1")}, std::chrono::seconds(60));
        QVERIFY2(code.has_value(), qPrintable(qa.run.standardError()));
        QCOMPARE(*code, 0);
        QCOMPARE(qa.output, QStringLiteral("bench: server not reachable\n"));
        QCOMPARE(QDir(qa.runtime).entryList(QDir::Files), QStringList());
        QVERIFY(planted.untouched());
    }
};

FEXLO_TEST_X11(QAModesProgramTest)
#include "QAModesProgramTest.moc"
