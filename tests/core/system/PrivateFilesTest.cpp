#include "core/system/PrivateFiles.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr QFile::Permissions everyBit = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
    | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
constexpr QFile::Permissions worldReadable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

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
        const QString folder = dir.filePath(QStringLiteral("data/fexlo"));
        if (exists) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, worldReadable | QFile::ExeOwner | QFile::ExeOther));
        }
        QVERIFY(PrivateFiles::makeFolder(folder));
        QCOMPARE(permissionsOf(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

FEXLO_TEST(PrivateFilesTest)
#include "PrivateFilesTest.moc"
