/*
 * Checks when a store file is opened, when it is refused, and what the program then works on.
 * ModelContainer::open answers a refusal with null and a reason, while makeModelContainer falls
 * back to an in-memory store whose context carries that reason. Most refusal tests follow one
 * path: lay out a file or folder, record its bytes, mode or fingerprint, try to open it, and
 * compare. The fixtures change database files through a connection of their own and close it
 * first, so that what is compared afterwards was done by the opening. The rest covers the schema
 * version, failures while the store is in use, private file modes and text with SQL in it.
 */
#include "app/store/ModelContainer.h"
#include "app/store/MistakeRecord.h"
#include "app/store/StoreSchema.h"
#include "tests/app/store/StderrCapture.h"
#include "tests/support/ForeignFiles.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// A path that can't be opened as a file, such as a missing one or a folder, gives "<missing>".
// Comparing before with after thus works for these too, and a file that appears in between shows
// as a difference.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs statements on a database file through a connection of its own.
void runOn(const QString &path, const QStringList &statements)
{
    // The connection is named after the file, which keeps it apart from the default connection and
    // from those with other names.
    const QString name = QStringLiteral("fixture-") + QFileInfo(path).fileName();
    {
        // The handle lives in a block of its own because QSqlDatabase::removeDatabase may run only
        // when no copy of the connection is left; otherwise Qt warns that it is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString &statement : statements)
            QVERIFY2(QSqlQuery(db).exec(statement), qPrintable(statement));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// QFileInfo also reports what the current user may do, as separate flags. The mask drops those,
// leaving the nine owner, group and other bits that the tests compare with.
QFile::Permissions permissionsOf(const QString &path)
{
    return QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                            | QFile::WriteOther | QFile::ExeOther);
}

// Asks through the container's own connection, so the answer is what the store itself works with.
// A failure gives "<failed>", which matches no expected text and turns into 0 as a number.
QString pragmaValue(ModelContainer &container, const QString &statement)
{
    QSqlQuery query(container.mainContext().database());
    if (!query.exec(statement) || !query.next())
        return QStringLiteral("<failed>");
    return query.value(0).toString();
}

// A record with fixed date, texts and category, not yet in any context. Tests tell records apart
// by the wrong and fix texts passed in.
std::shared_ptr<MistakeRecord> mistake(const QString &wrong, const QString &fix)
{
    return std::make_shared<MistakeRecord>(QStringLiteral("original"), QStringLiteral("corrected"),
                                           Mistake(wrong, fix, QStringLiteral("grammar"), QString(), QString()),
                                           std::nullopt, std::nullopt, false,
                                           QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()),
                                           Calendar(QTimeZone::utc()));
}

// A mode such as 0644 as Qt's permission flags (owner, group, others).
QFile::Permissions permissionsFromOctal(int mode)
{
    QFile::Permissions permissions;
    // Ordered from the lowest bit up, so the index is the bit number. For 0644 the bits 8, 7, 5
    // and 2 are set, which gives read and write for the owner and read for the group and for
    // others.
    const QFile::Permission bits[] = {QFile::ExeOther, QFile::WriteOther, QFile::ReadOther,
                                      QFile::ExeGroup, QFile::WriteGroup, QFile::ReadGroup,
                                      QFile::ExeOwner, QFile::WriteOwner, QFile::ReadOwner};
    for (int bit = 0; bit < 9; ++bit) {
        if (mode & (1 << bit))
            permissions |= bits[bit];
    }
    return permissions;
}

// A store of ours, closed, with everything in the main file (no write-ahead log).
void makeOurStore(const QString &path, const QStringList &then = {})
{
    {
        // The container must be closed before runOn below, since SQLite can't leave write-ahead
        // logging while another connection has the database open.
        auto container = makeModelContainer(false, path);
        QVERIFY(!container->isInMemory());
        container->mainContext().insert(mistake(QStringLiteral("I goed"), QStringLiteral("I went")));
        QVERIFY(container->mainContext().save());
    }
    // Leaving write-ahead logging moves the log into the main file and removes the companions. The
    // extra statements run after that, so they leave no log behind either.
    runOn(path, QStringList{QStringLiteral("PRAGMA journal_mode = DELETE")} + then);
}

} // namespace

// Each test works in a temporary folder or in-memory stores of its own, so none depends on what
// another left behind.
class ModelContainerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileStoreUsesWalAndRecordsItsVersion()
    {
        QTemporaryDir dir;
        // The folder "nested" does not exist yet, so opening the store has to make it.
        const QString path = dir.filePath(QStringLiteral("nested/store.sqlite"));
        {
            auto container = makeModelContainer(false, path);
            QVERIFY(!container->isInMemory());
            QCOMPARE(pragmaValue(*container, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
            // The version is kept in the database file as the number 10000, which the next line
            // ties to the text "1.0.0".
            QCOMPARE(pragmaValue(*container, QStringLiteral("PRAGMA user_version")).toInt(), 10000);
            QCOMPARE(StoreSchema::versionText(StoreSchema::userVersion), QStringLiteral("1.0.0"));
            container->mainContext().insert(mistake(QStringLiteral("I goed"), QStringLiteral("I went")));
            QVERIFY(container->mainContext().save());
        }
        // The first container was closed at the end of its block, so the record can come only from
        // the file.
        auto reopened = makeModelContainer(false, path);
        const auto records = reopened->mainContext().fetchAll<MistakeRecord>();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first()->wrong, QStringLiteral("I goed"));
    }

    // Two in-memory containers exist side by side, and a record saved in the first must not show
    // up in the second.
    void inMemoryStoresAreSeparateAndForgotten()
    {
        auto first = makeModelContainer(true);
        auto second = makeModelContainer(true);
        QVERIFY(first->isInMemory());
        first->mainContext().insert(mistake(QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(first->mainContext().save());
        QCOMPARE(first->mainContext().fetchAll<MistakeRecord>().size(), 1);
        QCOMPARE(second->mainContext().fetchAll<MistakeRecord>().size(), 0);
    }

    void unusableStoreFallsBackToMemory_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder can't be made") << QStringLiteral("folder");
        QTest::newRow("not a database") << QStringLiteral("garbage");
        QTest::newRow("other schema version") << QStringLiteral("version");
        QTest::newRow("foreign tables, no version") << QStringLiteral("foreign");
        QTest::newRow("foreign tables with our version") << QStringLiteral("foreign-ours");
        QTest::newRow("our tables, one column other") << QStringLiteral("altered");
        QTest::newRow("damaged pages in the middle") << QStringLiteral("damaged");
    }

    void unusableStoreFallsBackToMemory()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("store.sqlite"));
        if (kind == QLatin1String("folder")) {
            // A plain file stands where the folder should be, so "file/store.sqlite" can't be
            // created under it.
            QFile blocker(dir.filePath(QStringLiteral("file")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            path = dir.filePath(QStringLiteral("file/store.sqlite"));
        } else if (kind == QLatin1String("garbage")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One page of the letter x lacks the header that a SQLite file starts with.
            file.write(QByteArray(4096, 'x'));
        } else if (kind == QLatin1String("foreign")) {
            // The version was never set and so is 0, as in a new database; the table is what shows
            // that the file is in use by something else.
            runOn(path, {QStringLiteral("CREATE TABLE notes (body TEXT)"), QStringLiteral("INSERT INTO notes VALUES ('mine')")});
        } else if (kind == QLatin1String("foreign-ours")) {
            // Here the version number matches, so the tables themselves have to be looked at.
            runOn(path, {QStringLiteral("CREATE TABLE notes (body TEXT)"), QStringLiteral("PRAGMA user_version = 10000")});
        } else if (kind == QLatin1String("altered")) {
            {
                auto container = makeModelContainer(false, path);
            }
            // Version and table names stay right and only the columns of CheckEvent differ, which
            // a check by table name alone would pass.
            runOn(path, {QStringLiteral("PRAGMA journal_mode = DELETE"), QStringLiteral("DROP TABLE CheckEvent"),
                         QStringLiteral("CREATE TABLE CheckEvent (date INTEGER)")});
        } else if (kind == QLatin1String("damaged")) {
            {
                auto container = makeModelContainer(false, path);
                // The repeated text is 160 to 200 characters a record, 77,800 in sum, which alone
                // exceeds the 16 x 4096 = 65,536 bytes asked for below.
                for (int k = 0; k < 400; ++k)
                    container->mainContext().insert(mistake(QStringLiteral("wrong %1 ").arg(k).repeated(20), QStringLiteral("fix")));
                QVERIFY(container->mainContext().save());
            }
            // Brings the records into the main file, so that the damage hits real pages and no log
            // holds good copies of them.
            runOn(path, {QStringLiteral("PRAGMA journal_mode = DELETE")});
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.size() > 16 * 4096);
            // Rounds the middle down to the start of a page: 21 pages are 86,016 bytes, half is
            // 43,008, and the result is 40,960. Three whole pages are overwritten from there,
            // while the first page with the header stays intact.
            file.seek(file.size() / 2 / 4096 * 4096);
            file.write(QByteArray(3 * 4096, '\xA5'));
        } else {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("version-test"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 20000"));
            db.close();
            // Drops the last handle to the connection before its removal, which the other fixtures
            // do by ending a block.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("version-test"));
        }

        // Taken after the fixture is complete and before anything opens the store.
        const QByteArray before = fileBytes(path);
        StderrCapture capture;
        auto container = makeModelContainer(false, path);
        const QString output = capture.text();
        QVERIFY(container->isInMemory());
        // The failure is reported once, not again by each step that notices it.
        QCOMPARE(output.count(QStringLiteral("Quendix: store failed (")), 1);
        QVERIFY(output.trimmed().endsWith(QStringLiteral("); using an in-memory store")));
        // The in-memory store says that history is not kept, and the file is as it was.
        QVERIFY(container->mainContext().failure().has_value());
        QVERIFY(container->standsInForFile());
        QVERIFY(!container->waitsForFile());
        QCOMPARE(fileBytes(path), before);
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
        // The program goes on normally on the in-memory store, and nothing of it counts
        // as stored; the file is not tried again in this run.
        const auto record = mistake(QStringLiteral("a"), QStringLiteral("b"));
        container->mainContext().insert(record);
        QVERIFY(container->mainContext().save());
        QCOMPARE(container->mainContext().fetchAll<MistakeRecord>().size(), 1);
        QVERIFY(!container->mainContext().isStored(record));
        QVERIFY(container->isInMemory());
        // Closing is checked as well, because a store might write to its file at that point.
        container.reset();
        QCOMPARE(fileBytes(path), before);
    }

    // What is at the store's path is judged before anything there is changed: a file,
    // database or folder that is not ours keeps its mode and its bytes, and no journal
    // or log appears beside it; a read-only store stays read-only and unwritten.
    void openingJudgesBeforeItTouches_data()
    {
        // "mode" is set on the path before opening and "modeAfter" is expected afterwards. Refused
        // rows have the same value in both, and rows that open end at 0600.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("modeAfter");
        QTest::newRow("random bytes") << QStringLiteral("random") << 0644 << false << 0644;
        QTest::newRow("another program's database") << QStringLiteral("foreign") << 0644 << false << 0644;
        QTest::newRow("only a view, with its own application id") << QStringLiteral("view-app-id") << 0644 << false << 0644;
        QTest::newRow("only a view") << QStringLiteral("view") << 0644 << false << 0644;
        // The file has no table, view or trigger, so just the application id tells it from an
        // empty database.
        QTest::newRow("no schema object, another application id") << QStringLiteral("app-id") << 0644 << false << 0644;
        QTest::newRow("our tables and a view") << QStringLiteral("ours-view") << 0644 << false << 0644;
        QTest::newRow("our tables and a trigger") << QStringLiteral("ours-trigger") << 0644 << false << 0644;
        QTest::newRow("a folder at the store's path") << QStringLiteral("folder") << 0755 << false << 0755;
        // This is a proper store of ours, refused for its mode alone; making it writable would
        // override what the user chose.
        QTest::newRow("our store, made read-only") << QStringLiteral("ours") << 0400 << false << 0400;
        QTest::newRow("our store, readable by others") << QStringLiteral("ours") << 0644 << true << 0600;
        // SQLite takes a file of zero bytes for a new database, so there is nothing of anyone's to
        // protect, and the file becomes a store with private mode.
        QTest::newRow("an empty file") << QStringLiteral("empty") << 0644 << true << 0600;
    }
    void openingJudgesBeforeItTouches()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(bool, opens);
        QFETCH(int, modeAfter);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        const QString view = QStringLiteral("CREATE VIEW answers AS SELECT 42 AS answer");
        if (kind == QLatin1String("random")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, '\x5a'));
        } else if (kind == QLatin1String("foreign")) {
            runOn(path, {QStringLiteral("CREATE TABLE notes (body TEXT)")});
        } else if (kind == QLatin1String("view-app-id")) {
            runOn(path, {QStringLiteral("PRAGMA application_id = 1234"), view});
        } else if (kind == QLatin1String("view")) {
            runOn(path, {view});
        } else if (kind == QLatin1String("app-id")) {
            runOn(path, {QStringLiteral("PRAGMA application_id = 1234")});
        } else if (kind == QLatin1String("ours-view")) {
            makeOurStore(path, {view});
        } else if (kind == QLatin1String("ours-trigger")) {
            // The tables are as they should be, but this trigger would make each delete from
            // MistakeRecord fail.
            makeOurStore(path, {QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON MistakeRecord BEGIN "
                                               "SELECT RAISE(ABORT, 'kept'); END")});
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("ours")) {
            makeOurStore(path);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Set last, because the fixtures above still need to write to the path.
        QVERIFY(QFile::setPermissions(path, permissionsFromOctal(mode)));
        const QByteArray before = fileBytes(path);

        QString error;
        // Calls open directly, so a refusal shows as null and not as an in-memory store. An opened
        // container is closed again at the end of this statement, before the mode is looked at.
        const bool opened = ModelContainer::open(path, &error) != nullptr;
        QVERIFY2(opened == opens, qPrintable(error));
        QCOMPARE(permissionsOf(path), permissionsFromOctal(modeAfter));
        // A store that opens may be written to, so the comparisons of bytes and companions below
        // hold for refused ones only.
        if (opens)
            return;
        QCOMPARE(fileBytes(path), before);
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            QVERIFY2(!QFile::exists(path + QLatin1String(suffix)), suffix);
    }

    // Files and folders that are not the user's own, or that the user made read-only, are
    // refused before anything is opened: the store falls back to memory and says why,
    // and the other user's file, the link and the folder keep owner, mode and bytes,
    // with no journal or log made beside them.
    void othersFilesAreRefusedUntouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to another user's empty file in a shared folder")
            << QStringLiteral("foreign link") << QStringLiteral("belongs to another user");
        QTest::newRow("read-only store folder") << QStringLiteral("read-only folder") << QStringLiteral("is read-only");
        QTest::newRow("link that leads nowhere") << QStringLiteral("dangling link")
                                                 << QStringLiteral("is a link that leads nowhere");
    }
    // Sets up a private folder holding the store's path and a shared folder holding the target of
    // a link, spoils one of them, and then checks both ways of opening against the same reason and
    // the same unchanged state.
    void othersFilesAreRefusedUntouched()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(shared));
        // World-writable with the sticky bit, as /tmp is.
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        const QString target = shared + QStringLiteral("/store.sqlite");
        const QString folder = dir.filePath(QStringLiteral("data"));
        const QString path = folder + QStringLiteral("/store.sqlite");
        QVERIFY(QDir().mkdir(folder));
        // Set explicitly, so that the result does not depend on the umask and the folder itself
        // gives no cause for refusal unless a row changes it.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0); // the user's own, as made
        if (kind == QLatin1String("foreign link")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            // Others may write to this file, so its mode would let the store open it; the owner
            // has to be the reason for refusing. The mode is set before the file is given away, as
            // a plain user can't change it afterwards.
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0666) == 0);
            if (!ForeignFiles::giveAway(target))
                QSKIP("giving a file to another user needs the superuser");
            QVERIFY(QFile::link(target, path));
        } else if (kind == QLatin1String("dangling link")) {
            // The target was never created, and opening must not create it through the link.
            QVERIFY(QFile::link(target, path));
        } else {
            // The folder can still be listed and entered, but no file can be made in it.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0500) == 0);
        }
        // Joins the fingerprints of the folder, the store's path, the link's target and their
        // companions. A log could appear beside the link or beside the file it leads to, so names
        // at both places are included.
        const auto state = [&] {
            QByteArray all;
            for (const QString &file : {folder, path, target, target + QStringLiteral("-wal"),
                                        target + QStringLiteral("-shm"), path + QStringLiteral("-wal")})
                all += ForeignFiles::fingerprint(file) + '|';
            return all;
        };
        const QByteArray before = state();
        QString error;
        QVERIFY(!ModelContainer::open(path, &error));
        QVERIFY2(error.endsWith(reason), qPrintable(error));
        StderrCapture capture;
        // The second attempt goes through the fallback, and the state below is compared after
        // both.
        auto container = makeModelContainer(false, path);
        QVERIFY(container->isInMemory());
        QVERIFY(container->mainContext().failure()->endsWith(reason));
        QCOMPARE(state(), before);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }

    // A read or a save that fails reaches the context once; later saves write nothing.
    void failureAtRunTimeReachesTheContextOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        auto container = makeModelContainer(false, path);
        ModelContext &context = container->mainContext();
        // Attached before anything fails, so that the count includes the first signal.
        QSignalSpy failed(&context, &ModelContext::failed);
        QVERIFY(!context.failure());
        // Removes the table through the context's own connection, behind its back, so the next
        // read of mistakes fails.
        QVERIFY(QSqlQuery(context.database()).exec(QStringLiteral("DROP TABLE MistakeRecord")));

        context.insert(mistake(QStringLiteral("a"), QStringLiteral("b")));
        // The read fails, yet the inserted record is still returned, so the program can go on
        // showing what it has.
        QCOMPARE(context.fetchAll<MistakeRecord>().size(), 1); // what it holds in memory
        QCOMPARE(failed.size(), 1);
        QVERIFY(context.failure()->contains(QStringLiteral("MistakeRecord")));
        // Both saves report failure to their caller, but the signal count stays at 1, so a
        // listener is not told again.
        QVERIFY(!context.save());
        QVERIFY(!context.save());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(ModelContext::failureMessage(QStringLiteral("disk I/O error")),
                 QStringLiteral("History can't be saved: disk I/O error"));
    }

    void failedSaveReachesTheContext()
    {
        QTemporaryDir dir;
        auto container = makeModelContainer(false, dir.filePath(QStringLiteral("store.sqlite")));
        ModelContext &context = container->mainContext();
        // This read works because the table is still there. The save below is thus the first step
        // to fail, where in the test before it was a read.
        QCOMPARE(context.fetchAll<MistakeRecord>().size(), 0);
        QVERIFY(QSqlQuery(context.database()).exec(QStringLiteral("DROP TABLE MistakeRecord")));
        context.insert(mistake(QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(!context.save());
        QVERIFY(context.failure()->contains(QStringLiteral("MistakeRecord")));
    }

    // The store and its companions are the user's alone, and so is the folder.
    void filesArePrivate()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("data/fexlo"));
        const QString path = folder + QStringLiteral("/store.sqlite");
        {
            auto container = makeModelContainer(false, path);
            QVERIFY(!container->isInMemory());
            container->mainContext().insert(mistake(QStringLiteral("a"), QStringLiteral("b")));
            QVERIFY(container->mainContext().save());
            const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
            QCOMPARE(permissionsOf(folder), owner | QFile::ExeOwner);
            // Looked at while the container is open, since SQLite normally removes the -wal and
            // -shm files when the last connection closes.
            for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
                QCOMPARE(permissionsOf(file), owner);
        }
        // Loosened by hand: tightened at the next start.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        // This makes the folder 0705 and the file above 0644; opening has to bring them back to
        // 0700 and 0600.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                  | QFile::ExeOther));
        auto reopened = makeModelContainer(false, path);
        QCOMPARE(permissionsOf(path), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(permissionsOf(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void textIsBoundNeverPartOfTheStatement()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        // Pasted into a quoted SQL value, this text would end the value, drop the table and
        // comment out the rest. The fix used below adds both kinds of quotes and a question mark,
        // which SQL also uses as a placeholder.
        const QString hostile = QStringLiteral("x'); DROP TABLE MistakeRecord; --");
        {
            auto container = makeModelContainer(false, path);
            container->mainContext().insert(mistake(hostile, QStringLiteral("it's \"quoted\" ?")));
            QVERIFY(container->mainContext().save());
        }
        // Reads back from the file through a new container: one record with both texts unchanged
        // shows that the table survived and that nothing was escaped or cut.
        auto reopened = makeModelContainer(false, path);
        const auto records = reopened->mainContext().fetchAll<MistakeRecord>();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first()->wrong, hostile);
        QCOMPARE(records.first()->fix, QStringLiteral("it's \"quoted\" ?"));
    }
};

FEXLO_TEST(ModelContainerTest)
#include "ModelContainerTest.moc"
