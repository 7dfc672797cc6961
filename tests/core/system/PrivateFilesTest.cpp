/*
 * Checks how files and folders are closed to everyone but their owner, and when that is refused.
 * Each test works in its own QTemporaryDir, puts a path into a given state, calls PrivateFiles and
 * then reads mode or content back from disk. Success means mode 0600 for a file and 0700 for a
 * folder, while a refusal has to leave everything as it was. The rows about another user's files
 * are skipped where giving a file away fails.
 */
#include "core/system/PrivateFiles.h"
#include "tests/support/ForeignFiles.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr QFile::Permissions everyBit = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
    | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
// Mode 0644, the starting point that has to become 0600.
constexpr QFile::Permissions worldReadable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

// Qt also reports ReadUser, WriteUser and ExeUser flags for the current user. The mask drops them,
// so the result can be compared with owner, group and other bits alone.
QFile::Permissions permissionsOf(const QString &path)
{
    return QFileInfo(path).permissions() & everyBit;
}

} // namespace

class PrivateFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void files_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing: created empty") << false << QByteArray();
        QTest::newRow("world-readable: tightened, content kept") << true << QByteArray("userID=1\n");
    }
    void files()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        // The mode is set explicitly because the umask decides what a new file gets. The content
        // is written first, so the read at the end shows that makeFile did not truncate the file.
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.close();
            QVERIFY(QFile::setPermissions(path, worldReadable));
        }
        QVERIFY(PrivateFiles::makeFile(path));
        QCOMPARE(permissionsOf(path), QFile::ReadOwner | QFile::WriteOwner);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    // A missing path counts as success for tighten, but unlike makeFile it must not create the
    // file.
    void tightenLeavesMissingFilesMissing()
    {
        QTemporaryDir dir;
        QVERIFY(PrivateFiles::tighten(dir.filePath(QStringLiteral("store.sqlite-wal"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("store.sqlite-wal"))));
    }

    void folderIsTheOwnersAlone_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("made") << false;
        QTest::newRow("open to all: tightened") << true;
    }
    void folderIsTheOwnersAlone()
    {
        QFETCH(bool, exists);
        QTemporaryDir dir;
        // In the first row both levels are missing, so makeFolder has to create the parent too.
        // Only the innermost folder's mode is checked.
        const QString folder = dir.filePath(QStringLiteral("data/fexlo"));
        if (exists) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, worldReadable | QFile::ExeOwner | QFile::ExeOther));
        }
        QVERIFY(PrivateFiles::makeFolder(folder));
        QCOMPARE(permissionsOf(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // What is not the user's own, or what the user made read-only, is refused and keeps
    // its owner, mode and bytes: neither made, tightened nor written through a link.
    void whatIsNotOursIsLeftAsItIs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("folder"); // asked for as a folder, else as a file
        QTest::addColumn<QString>("reason"); // the refusal's end
        QTest::newRow("link to another user's file") << QStringLiteral("foreign link") << false
                                                     << QStringLiteral("belongs to another user");
        QTest::newRow("another user's folder") << QStringLiteral("foreign folder") << true
                                               << QStringLiteral("belongs to another user");
        QTest::newRow("link that leads nowhere") << QStringLiteral("dangling link") << false
                                                 << QStringLiteral("is a link that leads nowhere");
        QTest::newRow("folder at a file's path") << QStringLiteral("folder") << false << QStringLiteral("is not a file");
        QTest::newRow("file at a folder's path") << QStringLiteral("file") << true << QStringLiteral("is not a folder");
        QTest::newRow("read-only file") << QStringLiteral("read-only file") << false << QStringLiteral("is read-only");
        QTest::newRow("read-only folder") << QStringLiteral("read-only folder") << true << QStringLiteral("is read-only");
    }
    void whatIsNotOursIsLeftAsItIs()
    {
        QFETCH(QString, kind);
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fexlo"));
        const QString target = dir.filePath(QStringLiteral("elsewhere"));
        // The mode is set last, because a read-only one would stop the open. The comma expression
        // closes the file inside the && chain, so the 7 bytes are flushed before the mode changes.
        // A failed open, a short write or a failed mode change gives false.
        const auto writeFile = [](const QString &file, QFile::Permissions mode) {
            QFile out(file);
            return out.open(QIODevice::WriteOnly) && out.write("theirs\n") == 7 && (out.close(), true)
                && QFile::setPermissions(file, mode);
        };
        if (kind == QLatin1String("foreign link")) {
            // Mode 0666 leaves the target writable for all, so ownership has to be the reason for
            // the refusal. The file is given away after its mode is set, since an ordinary user
            // can change the mode only of files they own.
            QVERIFY(writeFile(target, everyBit & ~(QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)));
            if (!ForeignFiles::giveAway(target))
                QSKIP("giving a file to another user needs the superuser");
            QVERIFY(QFile::link(target, path));
        } else if (kind == QLatin1String("foreign folder")) {
            QVERIFY(QDir().mkdir(path));
            QVERIFY(QFile::setPermissions(path, everyBit));
            if (!ForeignFiles::giveAway(path))
                QSKIP("giving a folder to another user needs the superuser");
        } else if (kind == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(target, path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
            QVERIFY(writeFile(path + QStringLiteral("/own.txt"), worldReadable));
            QVERIFY(QFile::setPermissions(path, everyBit & ~(QFile::WriteGroup | QFile::WriteOther)));
        } else if (kind == QLatin1String("file")) {
            QVERIFY(writeFile(path, worldReadable));
        } else if (kind == QLatin1String("read-only file")) {
            QVERIFY(writeFile(path, QFile::ReadOwner | QFile::ReadGroup));
        } else {
            // Mode 0505. When the tests run as the superuser, this would not stop a write, yet the
            // row still expects a refusal.
            QVERIFY(QDir().mkdir(path));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        }
        // Taken before the first call, so that a change made by refusal itself would show too.
        // Both paths are included because a write through a link changes the target and not the
        // link.
        const QByteArray before = ForeignFiles::fingerprint(path) + ForeignFiles::fingerprint(target);
        // The refusal is a text of which only the end is compared. An empty text means the path is
        // accepted.
        const QString refusal = PrivateFiles::refusal(path, folder);
        QVERIFY2(refusal.endsWith(reason), qPrintable(refusal));
        QVERIFY(!(folder ? PrivateFiles::makeFolder(path) : PrivateFiles::makeFile(path)));
        if (!folder)
            QVERIFY(!PrivateFiles::tighten(path));
        QCOMPARE(ForeignFiles::fingerprint(path) + ForeignFiles::fingerprint(target), before);
        // The second field of a fingerprint is the octal mode, and 100644 is a regular file at
        // 0644. The file inside the refused folder must not have been tightened either.
        if (kind == QLatin1String("folder"))
            QCOMPARE(ForeignFiles::fingerprint(path + QStringLiteral("/own.txt")).split(' ').at(1), QByteArray("100644"));
    }

    // A link to a file of the user's own is followed: the file it leads to is the one made private.
    void aLinkToTheUsersOwnFileIsFollowed()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("elsewhere"));
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::setPermissions(target, worldReadable));
        // QFile::link takes the target first, so settings.ini becomes a link to elsewhere. The
        // mode is later read from the target, where the change has to arrive.
        QVERIFY(QFile::link(target, path));
        QVERIFY(PrivateFiles::refusal(path, false).isEmpty());
        QVERIFY(PrivateFiles::makeFile(path));
        QCOMPARE(permissionsOf(target), QFile::ReadOwner | QFile::WriteOwner);
    }
};

FEXLO_TEST(PrivateFilesTest)
#include "PrivateFilesTest.moc"
