#include "app/services/SettingsValues.h"
#include "core/client/Brand.h"
#include "tests/support/FileOpens.h"
#include "tests/support/FileWriteBlock.h"
#include "tests/support/ForeignFiles.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes, mode_t mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// The standard settings file is used only when it is the user's own file and can be read
// as text: one that can't be read, or whose bytes are not all UTF-8, is kept aside with its
// bytes and a new one begun with what could be read; a folder or another user's file at
// its place is left as it is (its mode, its contents: never even read) and the settings
// of the run go elsewhere. Either is reported. A write tells of itself, also after one
// that failed.
class SettingsValuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theStandardFileIsUsedOnlyWhenItIsOurs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("outcome"); // "used", "kept aside" or "left"
        QTest::addColumn<QString>("userID"); // in the new file begun beside a file kept aside
        QTest::newRow("the user's file") << QStringLiteral("ours") << QStringLiteral("used") << QString();
        QTest::newRow("a file that can't be parsed") << QStringLiteral("damaged") << QStringLiteral("kept aside")
                                                     << QStringLiteral("u-1");
        QTest::newRow("a file the user can't read") << QStringLiteral("unreadable") << QStringLiteral("kept aside")
                                                    << QString();
        // Read as the program always read it; the bytes themselves stay in the kept file.
        QTest::newRow("bytes that are not UTF-8") << QStringLiteral("not utf-8") << QStringLiteral("kept aside")
                                                  << QStringLiteral("u-\uFFFDmine");
        QTest::newRow("a folder at the file's path") << QStringLiteral("folder") << QStringLiteral("left") << QString();
        QTest::newRow("a link to another user's file") << QStringLiteral("foreign link") << QStringLiteral("left")
                                                       << QString();
    }
    void theStandardFileIsUsedOnlyWhenItIsOurs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, outcome);
        QFETCH(QString, userID);
        TempSettings scratch;
        const QString path = scratch.fileFor(Brand::bundleID());
        const QString other = scratch.path() + QStringLiteral("/elsewhere.ini");
        const QByteArray written("[General]\nuserID=u-1\nlevel=B1\n");
        const QByteArray damaged("[General]\nuserID=u-1\nno equals sign here\n");
        const QByteArray latin1("[General]\nmyWords=Quendix, \xC7" "ankaya\nuserID=u-\xE9mine\n");
        QByteArray kept = written;
        if (kind == QLatin1String("ours")) {
            QVERIFY(writeFile(path, written, 0644));
        } else if (kind == QLatin1String("damaged")) {
            QVERIFY(writeFile(path, damaged, 0600));
            kept = damaged;
        } else if (kind == QLatin1String("not utf-8")) {
            QVERIFY(writeFile(path, latin1, 0600));
            kept = latin1;
        } else if (kind == QLatin1String("unreadable")) {
            QVERIFY(writeFile(path, written, 0));
            if (QFile file(path); file.open(QIODevice::ReadOnly))
                QSKIP("the superuser reads any file");
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
            QVERIFY(writeFile(path + QStringLiteral("/notes.txt"), "mine", 0644));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0755) == 0);
        } else {
            QVERIFY(writeFile(other, written, 0666));
            if (!ForeignFiles::giveAway(other))
                QSKIP("giving a file to another user needs the superuser");
            QVERIFY(QFile::link(other, path));
        }
        const QByteArray before = ForeignFiles::fingerprint(path) + ForeignFiles::fingerprint(other);
        FileOpens opens(other);

        std::optional<SettingsValues::FileProblem> problem;
        {
            std::shared_ptr<QSettings> settings = SettingsValues::openStandardDomain(&problem);
            if (kind == QLatin1String("foreign link")) {
                QVERIFY(opens.isWatching());
                QCOMPARE(opens.count(), 0);
            }
            settings->setValue(QStringLiteral("level"), QStringLiteral("C1"));
            QVERIFY(SettingsValues::syncToDisk(*settings));
            if (outcome != QLatin1String("left"))
                QCOMPARE(settings->fileName(), path);
            else
                QVERIFY(settings->fileName() != path);
        }
        QCOMPARE(problem.has_value(), outcome != QLatin1String("used"));
        if (outcome == QLatin1String("used")) {
            QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFile::Permissions()); // group and others: nothing
            QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("userID")).toString(),
                     QStringLiteral("u-1"));
            return;
        }
        QCOMPARE(problem->path, path);
        if (outcome == QLatin1String("left")) {
            QVERIFY(problem->keptAs.isEmpty());
            QCOMPARE(ForeignFiles::fingerprint(path) + ForeignFiles::fingerprint(other), before);
            if (kind == QLatin1String("folder"))
                QCOMPARE(bytesOf(path + QStringLiteral("/notes.txt")), QByteArray("mine"));
            return;
        }
        // Kept aside with its bytes; the new file has what could be read and the change.
        QCOMPARE(problem->keptAs, path + QStringLiteral(".unreadable"));
        QCOMPARE(problem->notUtf8, kind == QLatin1String("not utf-8"));
        ::chmod(QFile::encodeName(problem->keptAs).constData(), 0600);
        QCOMPARE(bytesOf(problem->keptAs), kept);
        QSettings fresh(path, QSettings::IniFormat);
        QCOMPARE(fresh.value(QStringLiteral("level")).toString(), QStringLiteral("C1"));
        QCOMPARE(fresh.value(QStringLiteral("userID")).toString(), userID);
    }

    // The file is found where the settings object keeps it, without the object.
    void domainPathIsWhereTheDomainIsKept()
    {
        TempSettings scratch;
        const QString name = QStringLiteral("app.fexlo.path-test");
        QCOMPARE(SettingsValues::domainPath(name), SettingsValues::openDomain(name)->fileName());
        QCOMPARE(SettingsValues::domainPath(name), scratch.fileFor(name));
    }

    // A write that fails (the place refuses it, as a full disk does) keeps its change; once
    // the place takes writes again the next write works and the change is in the file, however
    // often writing failed before.
    void aWriteWorksAgainOnceThePlaceTakesWrites_data()
    {
        QTest::addColumn<bool>("toDisk"); // syncToDisk, else writePending
        QTest::newRow("synced to the disk") << true;
        QTest::newRow("written") << false;
    }
    void aWriteWorksAgainOnceThePlaceTakesWrites()
    {
        QFETCH(bool, toDisk);
        TempSettings scratch;
        const QString path = scratch.path() + QStringLiteral("/settings.ini");
        const auto write = [toDisk](QSettings &settings) {
            return toDisk ? SettingsValues::syncToDisk(settings) : SettingsValues::writePending(settings);
        };
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("userID"), QStringLiteral("u-1"));
        QVERIFY(write(settings));
        FileWriteBlock block(path);
        QVERIFY(block.block());
        settings.setValue(QStringLiteral("level"), QStringLiteral("C1"));
        QVERIFY(!write(settings));
        QVERIFY(!write(settings));
        QVERIFY(block.unblock());
        QVERIFY(write(settings));
        QVERIFY(write(settings));
        const QByteArray bytes = bytesOf(path);
        QVERIFY2(bytes.contains("level=C1") && bytes.contains("userID=u-1"), bytes.constData());
    }
};

FEXLO_TEST(SettingsValuesTest)
#include "SettingsValuesTest.moc"
