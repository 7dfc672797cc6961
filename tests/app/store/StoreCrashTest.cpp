/*
 * Starts a helper program on a store, kills it at a chosen moment, then reopens the store and the
 * settings file to judge what survived. The helper's printed lines are the clock: a test waits for
 * a line before it sleeps and kills. The erase tests share one seeded store, made and timed once
 * in initTestCase, and each works on a copy of it. The other two tests start from stores of their
 * own. What counts is read from disk after the helper has ended.
 */
#include "app/services/Preferences.h"
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <thread>

// The program is killed while it works on the store: the reopened store must be intact
// and hold every check that was committed before the kill, and an erase is all or
// nothing.
class StoreCrashTest : public QObject
{
    Q_OBJECT

    static constexpr qint64 seededMistakes = 5000;
    // Lies outside the seeded ids 1 to 5000, so finding it again shows that new ids were added to
    // the remembered set and did not replace it.
    static constexpr qint64 earlierDeletedID = 900001;

    // A store of synced mistakes (server ids 1...seededMistakes), each with a chunk and a
    // check event, and settings that already remember one deleted id.
    static void seedErase(const QString &store, const QString &settings)
    {
        {
            QString error;
            // The container lives only in this inner block, so the store is closed before its
            // files are copied or a helper opens them.
            auto container = ModelContainer::open(store, &error);
            QVERIFY2(container, qPrintable(error));
            ModelContext &context = container->mainContext();
            const QDateTime day(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
            const Calendar utc(QTimeZone::utc());
            for (qint64 n = 1; n <= seededMistakes; ++n) {
                const Mistake mistake(QStringLiteral("wrong %1").arg(n), QStringLiteral("fix"),
                                      QStringLiteral("grammar"), QString(), QString());
                context.insert(std::make_shared<MistakeRecord>(QStringLiteral("check %1").arg(n),
                                                               QStringLiteral("fixed"), mistake, std::nullopt, n,
                                                               false, day, utc));
                context.insert(std::make_shared<ChunkRecord>(
                    Chunk(QStringLiteral("phrase %1").arg(n), QString(), QString(), QString()), std::nullopt, day,
                    utc));
                context.insert(std::make_shared<CheckEvent>(day, InputMode::check, std::nullopt));
            }
            // One save covers all 15000 records, three for each n.
            QVERIFY(context.save());
        }
        QSettings ini(settings, QSettings::IniFormat);
        ini.setValue(QStringLiteral("deletedRemoteMistakeIDs"), QVariantList{earlierDeletedID});
        // Writes the file now, so that the status checked next tells whether the write worked;
        // left to the destructor, a failure would go unseen.
        ini.sync();
        QCOMPARE(ini.status(), QSettings::NoError);
    }

    enum class Outcome { nothingErased, allErasedAndRemembered, broken };

    // Sorts what is on disk after a kill into one of the three outcomes by comparing the record
    // counts with the seeded ones and then the remembered ids. `detail` gets the counts, or the
    // error when the store doesn't open, for the test's message.
    static Outcome outcomeOf(const QString &store, const QString &settings, QString *detail)
    {
        QString error;
        auto container = ModelContainer::open(store, &error);
        if (!container) {
            *detail = error;
            return Outcome::broken;
        }
        ModelContext &context = container->mainContext();
        const qint64 mistakes = context.fetchAll<MistakeRecord>().size();
        const qint64 chunks = context.fetchAll<ChunkRecord>().size();
        const qint64 events = context.fetchAll<CheckEvent>().size();
        // A new QSettings on the same path shows what the helper got into the file, not what it
        // held in memory when it was killed.
        const QSet<qint64> remembered =
            Preferences(std::make_shared<QSettings>(settings, QSettings::IniFormat), [] { return QStringList(); })
                .deletedRemoteMistakeIDs();
        *detail = QStringLiteral("%1 mistakes, %2 chunks, %3 events, %4 ids remembered")
                      .arg(mistakes)
                      .arg(chunks)
                      .arg(events)
                      .arg(remembered.size());
        // Comes before the counts because this id must survive in both sound outcomes: losing it
        // is broken even if no record is gone.
        if (!remembered.contains(earlierDeletedID))
            return Outcome::broken;
        // The remembered ids 1 to 5000 are not looked at here. An erase killed after it wrote the
        // ids but before it deleted anything leaves all records and 5001 ids, and that is sound.
        if (mistakes == seededMistakes && chunks == seededMistakes && events == seededMistakes)
            return Outcome::nothingErased;
        // Anything between full and empty is a torn erase, for example 0 mistakes with 5000
        // chunks, or 4999 mistakes.
        if (mistakes != 0 || chunks != 0 || events != 0)
            return Outcome::broken;
        // With the store empty, each id has to be remembered: 5001 ids pass, but if only id 17 is
        // missing, a sync could bring that mistake back.
        for (qint64 id = 1; id <= seededMistakes; ++id) {
            if (!remembered.contains(id))
                return Outcome::broken;
        }
        return Outcome::allErasedAndRemembered;
    }

    // Starts the helper's erase on a fresh seeded store and waits for `line` ("erasing"
    // or "erased"); the helper is then running.
    static bool startErase(QProcess &child, const QString &store, const QString &settings, const QByteArray &line)
    {
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(FEXLO_STORE_KILL_HELPER), {QStringLiteral("erase"), store, settings});
        if (!child.waitForStarted())
            return false;
        QByteArray output;
        // Output can arrive in pieces, so it is collected and searched as a whole. The wait also
        // ends when the helper exits, which makes an early crash fail at once and not after a
        // minute.
        AsyncTest::waitUntil([&] {
            output += child.readAllStandardOutput();
            return output.contains(line + '\n') || child.state() == QProcess::NotRunning;
        }, std::chrono::seconds(60));
        // Both parts are needed: a helper that printed the line and then exited could no longer be
        // killed at work.
        return output.contains(line + '\n') && child.state() == QProcess::Running;
    }

    // How long one erase takes here and now, so that the kills fall inside it whatever
    // the machine's load.
    std::chrono::microseconds m_eraseTime{0};
    // The seeded store and settings, made once: each erase starts from a copy (seeding
    // costs more than the erase it is killed in).
    QTemporaryDir m_seeded;

    // Copies each file in the seeded folder, so anything the store keeps beside its main file
    // comes along. An empty folder counts as a failure, since all_of alone would be true for it.
    // QFile::copy doesn't overwrite, so `to` has to be a fresh folder.
    bool copySeeded(const QTemporaryDir &to) const
    {
        const QDir from(m_seeded.path());
        const QStringList files = from.entryList(QDir::Files);
        return !files.isEmpty() && std::all_of(files.cbegin(), files.cend(), [&](const QString &file) {
            return QFile::copy(from.filePath(file), to.filePath(file));
        });
    }

private Q_SLOTS:
    // Qt Test runs this once before the tests and skips them all if it fails, so they can rely on
    // the seed and on m_eraseTime.
    void initTestCase()
    {
        QVERIFY(m_seeded.isValid());
        seedErase(m_seeded.filePath(QStringLiteral("store.sqlite")), m_seeded.filePath(QStringLiteral("settings.ini")));
        // A failed QVERIFY inside seedErase returns only from seedErase, so the failure has to be
        // asked for here to stop the set-up.
        if (QTest::currentTestFailed())
            return;
        QTemporaryDir dir;
        QVERIFY(copySeeded(dir));
        const QString store = dir.filePath(QStringLiteral("store.sqlite"));
        const QString settings = dir.filePath(QStringLiteral("settings.ini"));
        QProcess child;
        QVERIFY(startErase(child, store, settings, "erasing"));
        // Timing starts once "erasing" has been seen, the same point from which the tests count
        // their delay before the kill.
        QElapsedTimer timer;
        timer.start();
        QByteArray output;
        QVERIFY(AsyncTest::waitUntil([&] {
            output += child.readAllStandardOutput();
            return output.contains("erased\n");
        }, std::chrono::seconds(60)));
        // Nanoseconds to microseconds: 240000000 ns become 240000 µs. The finer unit keeps a short
        // erase from being rounded to nothing when a percentage is taken.
        m_eraseTime = std::chrono::microseconds(timer.nsecsElapsed() / 1000);
        child.kill();
        child.waitForFinished();
        qInfo("one erase of %lld mistakes takes about %lld ms", seededMistakes,
              static_cast<long long>(m_eraseTime.count() / 1000));
    }

    // Killed before the erase, at points spread over it, and right after it returned
    // (the settings would otherwise be written later by the event loop): the next start
    // finds either everything kept, or nothing and every erased id remembered, so a sync
    // never brings an erased mistake back.
    void killedWhileErasingErasesAllOrNothing_data()
    {
        QTest::addColumn<int>("percent"); // of one erase's time after "erasing"; -1: after "erased"
        QTest::addColumn<int>("expected"); // an Outcome, or -1 for either sound one
        QTest::newRow("before the erase starts") << 0 << -1;
        // The percentages refer to the time measured in initTestCase, and this erase may run
        // faster or slower. No row can therefore promise which of the two sound outcomes it meets.
        for (int percent : {10, 25, 40, 55, 70, 80, 90, 95, 100})
            QTest::addRow("%d%% into the erase", percent) << percent << -1;
        // The one row with a fixed result: once "erased" is printed the call has returned, so
        // finding the records kept would be a failure too.
        QTest::newRow("right after it returned") << -1 << int(Outcome::allErasedAndRemembered);
    }
    void killedWhileErasingErasesAllOrNothing()
    {
        QFETCH(int, percent);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QVERIFY(copySeeded(dir));
        const QString store = dir.filePath(QStringLiteral("store.sqlite"));
        const QString settings = dir.filePath(QStringLiteral("settings.ini"));

        QProcess child;
        QVERIFY(startErase(child, store, settings, percent < 0 ? "erased" : "erasing"));
        // Multiplies before dividing because these are integers: 25 percent of 300000 µs is 75000
        // µs. For 0 the kill follows the line at once.
        if (percent > 0)
            std::this_thread::sleep_for(m_eraseTime * percent / 100);
        child.kill();
        // The store may be reopened only after the helper has really ended and no longer holds the
        // files.
        QVERIFY(child.waitForFinished());
        // An untouched store would pass as nothingErased, so a helper that printed "refused" has
        // to fail the test here.
        QVERIFY(!child.readAllStandardOutput().contains("refused"));

        QString detail;
        const Outcome outcome = outcomeOf(store, settings, &detail);
        qInfo("killed %s: %s", QTest::currentDataTag(), qPrintable(detail));
        QVERIFY2(outcome != Outcome::broken, qPrintable(detail));
        if (expected >= 0)
            QCOMPARE(int(outcome), expected);
    }

    // Killed at moments spread over taking a synced mistake (server id 7) out of the
    // drill, and right after it returned: the next start finds the mistake still stored
    // or its id among the deleted ones, so no sync brings it back.
    void killedWhileTakingOutBringsNothingBack_data()
    {
        QTest::addColumn<int>("delayMs"); // after "taking out"; -1: after "taken out"
        for (int delay : {0, 1, 2, 3, 5, 8, 12, 20, 30, 40})
            QTest::addRow("%d ms in", delay) << delay;
        QTest::newRow("right after it returned") << -1;
    }
    void killedWhileTakingOutBringsNothingBack()
    {
        QFETCH(int, delayMs);
        constexpr qint64 serverID = 7;
        // Each delay is tried four times, since a single kill may miss the short moment between
        // writing the id and deleting the mistake. With 11 rows that makes 44 runs.
        constexpr int kills = 4;
        int broughtBack = 0;
        int takenOut = 0;
        for (int kill = 0; kill < kills; ++kill) {
            QTemporaryDir dir;
            const QString store = dir.filePath(QStringLiteral("store.sqlite"));
            const QString settings = dir.filePath(QStringLiteral("settings.ini"));
            {
                auto container = ModelContainer::open(store);
                QVERIFY(container);
                const Mistake mistake(QStringLiteral("I goed"), QStringLiteral("I went"), QStringLiteral("verb_tense"),
                                      QStringLiteral("tr"), QStringLiteral("en"));
                container->mainContext().insert(std::make_shared<MistakeRecord>(
                    QStringLiteral("I goed home."), QStringLiteral("I went home."), mistake, QStringLiteral("Mail"),
                    serverID, false, QDateTime::currentDateTimeUtc()));
                QVERIFY(container->mainContext().save());
                // No sync is needed: the destructor at the end of this block writes the file
                // before the helper starts.
                QSettings ini(settings, QSettings::IniFormat);
                ini.setValue(QStringLiteral("deletedRemoteMistakeIDs"), QVariantList{earlierDeletedID});
            }
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start(QStringLiteral(FEXLO_STORE_KILL_HELPER), {QStringLiteral("takeout"), store, settings});
            QVERIFY(child.waitForStarted());
            // The newline is part of the match, so a half-received line doesn't count.
            const QByteArray line = delayMs < 0 ? "taken out\n" : "taking out\n";
            QByteArray output;
            QVERIFY(AsyncTest::waitUntil([&] {
                output += child.readAllStandardOutput();
                return output.contains(line) || child.state() == QProcess::NotRunning;
            }, std::chrono::seconds(60)));
            QCOMPARE(child.state(), QProcess::Running);
            if (delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            child.kill();
            QVERIFY(child.waitForFinished());
            QVERIFY(!(output + child.readAllStandardOutput()).contains("refused"));

            auto container = ModelContainer::open(store);
            QVERIFY(container);
            // The store was given a single mistake, so any mistake found is that one.
            const bool stored = !allMistakes(container->mainContext()).isEmpty();
            const QSet<qint64> remembered =
                Preferences(std::make_shared<QSettings>(settings, QSettings::IniFormat), [] { return QStringList(); })
                    .deletedRemoteMistakeIDs();
            QVERIFY(remembered.contains(earlierDeletedID));
            takenOut += stored ? 0 : 1;
            // Only a mistake that is gone and whose id is unknown counts as brought back. Gone
            // with {900001, 7} remembered is fine, gone with only {900001} is not, and a mistake
            // still stored is fine either way.
            broughtBack += !stored && !remembered.contains(serverID) ? 1 : 0;
        }
        qInfo("killed %s: %d of %d taken out, %d would come back at the next sync", QTest::currentDataTag(), takenOut,
              kills, broughtBack);
        // Checked after the loop, so all four kills are run and the summary is printed before a
        // failure ends the test.
        QCOMPARE(broughtBack, 0);
        if (delayMs < 0)
            QCOMPARE(takenOut, kills);
    }

    // The helper records checks one after another and prints "committed N" for them; the highest N
    // read is the least the reopened store must hold. The store may hold more, but each check in
    // it must be whole.
    void killedWhileRecordingLosesNoCommittedCheck()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(FEXLO_STORE_KILL_HELPER), {path});
        QVERIFY(child.waitForStarted());

        qint64 committed = 0;
        QByteArray pending;
        // Takes whole lines only and leaves the rest in `pending` for the next call: "committed
        // 12\ncommit" sets 12 and keeps "commit". The prefix with its space is ten characters
        // long, hence mid(10).
        auto readCommitted = [&] {
            pending += child.readAllStandardOutput();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                if (line.startsWith("committed "))
                    committed = line.mid(10).toLongLong();
            }
        };
        QVERIFY(AsyncTest::waitUntil([&] {
            readCommitted();
            return committed >= 300 || child.state() == QProcess::NotRunning;
        }, std::chrono::seconds(60)));
        QCOMPARE(child.state(), QProcess::Running);
        child.kill(); // SIGKILL, in the middle of a check
        QVERIFY(child.waitForFinished());
        // Lines still in the pipe at the kill speak of committed checks too, so they raise the
        // number the store is held to.
        readCommitted();

        auto container = makeModelContainer(false, path);
        // makeModelContainer can hand back a store in memory when the file can't be used, and that
        // would say nothing about the file.
        QVERIFY(!container->isInMemory());
        QSqlQuery check(container->mainContext().database());
        QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));

        ModelContext &context = container->mainContext();
        const auto events = context.fetchAll<CheckEvent>();
        QSet<QString> originals;
        for (const auto &event : events)
            originals.insert(event->original.value_or(QString()));
        // More events than announced are allowed, because the kill can fall between a commit and
        // the printing of its line.
        QVERIFY(events.size() >= committed);
        for (qint64 n = 1; n <= committed; ++n)
            QVERIFY2(originals.contains(QStringLiteral("check %1").arg(n)), qPrintable(QString::number(n)));
        // Each check is one transaction: the mistakes' sightings add up to the events.
        qint64 sightings = 0;
        for (const auto &record : allMistakes(context))
            sightings += record->seenCount;
        QCOMPARE(sightings, qint64(events.size()));
        // The same sum for chunks: a check cut in half would have stored its event without its
        // chunk's sighting, or the other way round.
        qint64 chunkSightings = 0;
        for (const auto &record : allChunks(context))
            chunkSightings += record->seenCount;
        QCOMPARE(chunkSightings, qint64(events.size()));
    }
};

FEXLO_TEST(StoreCrashTest)
#include "StoreCrashTest.moc"
