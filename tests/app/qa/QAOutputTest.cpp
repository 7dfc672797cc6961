/*
 * Checks where a QA report path leads, that a report is written whole or its failure logged, and
 * that reports and pictures end up readable by their owner alone. The tests work on real files in
 * temporary folders and compare the bytes, modes and log lines left behind. The environment and
 * the file-creation mask belong to the whole process, so the tests change them through scoped
 * objects, which keeps one data row from affecting the next.
 */
#include "app/qa/QAOutput.h"
#include "app/qa/ScreenshotMode.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedUmask.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Sets an environment variable for the life of the object.
class ScopedVariable
{
public:
    // The previous value is read in the initialiser list, before the body overwrites it. An unset
    // variable is kept as nullopt, apart from one set to an empty string, so the destructor can
    // restore either state exactly.
    ScopedVariable(const char *name, std::optional<QByteArray> value)
        : m_name(name)
        , m_previous(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedVariable() { set(m_previous); }

private:
    void set(const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *m_name;
    std::optional<QByteArray> m_previous;
};

// Masks off the file type and keeps the permission, set-id and sticky bits. A failed stat gives
// 07777, which equals none of the modes expected below, so a missing file fails the comparison.
mode_t modeOf(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(07777);
}

// The marker text keeps a file that can't be opened distinct from an empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Qt Test calls each _data slot first, then runs the slot of the same name once per row.
class QAOutputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportsGoToTheUsersOwnFolder_data()
    {
        QTest::addColumn<QString>("runtime"); // "<temp>" is a folder of this user's
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected"); // "<temp>/..." or "<cache>/..."
        QTest::newRow("runtime folder") << "<temp>" << "" << "<temp>/fexlo-panel-timing.txt";
        // An empty runtime here means the variable is unset, not set to an empty string.
        QTest::newRow("no runtime folder") << "" << "" << "<cache>/fexlo-panel-timing.txt";
        QTest::newRow("relative runtime folder") << "run" << "" << "<cache>/fexlo-panel-timing.txt";
        QTest::newRow("missing runtime folder") << "/nonexistent/run" << "" << "<cache>/fexlo-panel-timing.txt";
        // The runtime folder is usable in this row too, so the row shows that a chosen path wins
        // over it.
        QTest::newRow("chosen path") << "<temp>" << "<temp>/mine/timing.txt" << "<temp>/mine/timing.txt";
    }
    void reportsGoToTheUsersOwnFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QTemporaryDir temp;
        QTemporaryDir cacheHome;
        // Declared after the temporary folders, so the variables are restored before the folders
        // they point to are removed.
        const ScopedVariable cache("XDG_CACHE_HOME", cacheHome.path().toUtf8());
        runtime.replace("<temp>", temp.path());
        const ScopedVariable runtimeDir("XDG_RUNTIME_DIR",
                                        runtime.isEmpty() ? std::nullopt : std::optional<QByteArray>(runtime.toUtf8()));
        QVERIFY(QAOutput::cacheFolder().startsWith(cacheHome.path() + "/"));
        // The expected path is built from cacheFolder() itself, so the check just above is what
        // ties that folder to the redirected cache.
        expected.replace("<temp>", temp.path()).replace("<cache>", QAOutput::cacheFolder());
        QCOMPARE(QAOutput::reportPath(QStringLiteral("fexlo-panel-timing.txt"), chosen.replace("<temp>", temp.path())),
                 expected);
        QCOMPARE(QAOutput::benchAudioFolder(), QAOutput::cacheFolder() + "/fexlo-bench");
    }

    void writesWholeFilesAndSaysWhere_data()
    {
        QTest::addColumn<QString>("target"); // under a scratch folder
        QTest::addColumn<bool>("written");
        QTest::newRow("new file in a new folder") << "a/b/report.md" << true;
        QTest::newRow("earlier file replaced") << "existing.md" << true;
        QTest::newRow("folder in the way") << "blocker/report.md" << false;
    }
    void writesWholeFilesAndSaysWhere()
    {
        QFETCH(QString, target);
        QFETCH(bool, written);
        QTemporaryDir dir;
        QFile existing(dir.filePath("existing.md"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        // At 55 bytes this outlasts the 17 bytes of the new report, so overwriting without
        // truncating would leave a tail for the comparison to catch.
        existing.write("an earlier, longer report that must not survive in part");
        existing.close();
        // A plain file where the target needs a folder makes the write fail whatever rights the
        // test runs with.
        QFile blocker(dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        const QString path = dir.filePath(target);
        LogCapture log;
        QCOMPARE(QAOutput::writeReport(path, QStringLiteral("| run |\nRuns: é\n")), written);
        const QStringList lines = log.texts();
        // Success and failure must each log exactly one line.
        QCOMPARE(lines.size(), 1);
        if (written) {
            QCOMPARE(contents(path), QByteArray("| run |\nRuns: \xc3\xa9\n"));
            QCOMPARE(lines.first(), "Quendix: wrote " + path);
        } else {
            QVERIFY2(lines.first().startsWith("Quendix: could not write " + path + ": "), qPrintable(lines.first()));
        }
    }

    // Reports and pictures are the user's alone, whatever the process's file-creation mask
    // allows, also where they replace an earlier file open to others; the folders made on
    // the way are too, and a folder that was there keeps its mode.
    void writtenFilesAreTheUsersAlone_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("target"); // under a scratch folder
        QTest::addColumn<QStringList>("madeFolders");
        QTest::newRow("report in new folders") << "report" << "a/b/report.md" << QStringList{"a", "a/b"};
        QTest::newRow("report over an open one") << "report" << "open/report.md" << QStringList{};
        QTest::newRow("picture in a new folder") << "picture" << "shots/scene.png" << QStringList{"shots"};
        QTest::newRow("picture over an open one") << "picture" << "open/scene.png" << QStringList{};
    }
    void writtenFilesAreTheUsersAlone()
    {
        QFETCH(QString, writer);
        QFETCH(QString, target);
        QFETCH(QStringList, madeFolders);
        // With this mask a plainly created file gets 0666 & ~022 = 0644, so the 0600 expected
        // below can't come from the mask.
        const ScopedUmask commonMask(022);
        QTemporaryDir dir;
        const QString open = dir.filePath(QStringLiteral("open"));
        QVERIFY(QDir().mkdir(open));
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 0755) == 0);
        for (const char *name : {"report.md", "scene.png"}) {
            QFile earlier(open + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
            earlier.close();
            QCOMPARE(modeOf(earlier.fileName()), mode_t(0644));
        }

        const QString path = dir.filePath(target);
        LogCapture log;
        if (writer == QLatin1String("report")) {
            QVERIFY(QAOutput::writeReport(path, QStringLiteral("| run |\n")));
        } else {
            QImage image(4, 4, QImage::Format_ARGB32);
            image.fill(Qt::red);
            // For shots/scene.png this passes the name "scene" and the shots folder; reading the
            // picture back at path shows that the extension was added.
            const QFileInfo file(path);
            QCOMPARE(ScreenshotMode::writeShot(image, file.completeBaseName(), file.path()),
                     QStringLiteral("screenshot %1 -> ok (offscreen)").arg(file.completeBaseName()));
            QCOMPARE(QImage(path).pixel(0, 0), QColor(Qt::red).rgb());
        }
        QCOMPARE(modeOf(path), mode_t(0600));
        // Each new level is checked, so for a/b/report.md both a and a/b must be 0700, not just
        // the innermost.
        for (const QString &folder : madeFolders)
            QCOMPARE(modeOf(dir.filePath(folder)), mode_t(0700));
        QCOMPARE(modeOf(open), mode_t(0755));
    }
};

FEXLO_TEST(QAOutputTest)
#include "QAOutputTest.moc"
