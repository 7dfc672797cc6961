#include "app/shell/SingleInstanceLock.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

// The lock that keeps a second copy on one data folder from running: one holder at a
// time, let go when the holder goes, and never taken through a link or on a file that
// is not a plain one.
class SingleInstanceLockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneHolderAtATime()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data/app/instance.lock"));
        auto first = std::make_unique<SingleInstanceLock>(path);
        QCOMPARE(first->take(), SingleInstanceLock::Result::taken);
        // The missing folder is made the program's own.
        QCOMPARE(QFileInfo(QFileInfo(path).path()).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());

        SingleInstanceLock second(path);
        QCOMPARE(second.take(), SingleInstanceLock::Result::heldElsewhere);
        QCOMPARE(second.take(), SingleInstanceLock::Result::heldElsewhere);
        first.reset();
        QCOMPARE(second.take(), SingleInstanceLock::Result::taken);
    }

    void refusesWhatIsNotAPlainFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a link to a file") << "link";
        QTest::newRow("a dangling link") << "dangling";
        QTest::newRow("a folder") << "folder";
    }
    void refusesWhatIsNotAPlainFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance.lock"));
        const QString target = dir.filePath(QStringLiteral("target"));
        if (kind == QLatin1String("link")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("theirs");
        }
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QFile::link(target, path));

        SingleInstanceLock lock(path);
        QCOMPARE(lock.take(), SingleInstanceLock::Result::unavailable);
        // Nothing was made or changed behind the link.
        if (kind == QLatin1String("dangling"))
            QVERIFY(!QFileInfo::exists(target));
        if (kind == QLatin1String("link")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("theirs"));
        }
    }
};

FEXLO_TEST(SingleInstanceLockTest)
#include "SingleInstanceLockTest.moc"
