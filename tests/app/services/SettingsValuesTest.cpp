#include "app/services/SettingsValues.h"
#include "core/client/Brand.h"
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

// The standard settings file is used only when it is the user's own file and can be read:
// one that can't be read is kept aside with its bytes and a new one begun with what could
// be read; a folder or another user's file at its place is left as it is (its mode, its
// contents) and the settings of the run go elsewhere. Either is reported.
class SettingsValuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theStandardFileIsUsedOnlyWhenItIsOurs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("outcome"); // "used", "kept aside" or "left"
        QTest::newRow("the user's file") << QStringLiteral("ours") << QStringLiteral("used");
        QTest::newRow("a file that can't be parsed") << QStringLiteral("damaged") << QStringLiteral("kept aside");
        QTest::newRow("a file the user can't read") << QStringLiteral("unreadable") << QStringLiteral("kept aside");
        QTest::newRow("a folder at the file's path") << QStringLiteral("folder") << QStringLiteral("left");
        QTest::newRow("a link to another user's file") << QStringLiteral("foreign link") << QStringLiteral("left");
    }
    void theStandardFileIsUsedOnlyWhenItIsOurs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, outcome);
        TempSettings scratch;
        const QString path = scratch.fileFor(Brand::bundleID());
        const QString other = scratch.path() + QStringLiteral("/elsewhere.ini");
        const QByteArray written("[General]\nuserID=u-1\nlevel=B1\n");
        const QByteArray damaged("[General]\nuserID=u-1\nno equals sign here\n");
        if (kind == QLatin1String("ours")) {
            QVERIFY(writeFile(path, written, 0644));
        } else if (kind == QLatin1String("damaged")) {
            QVERIFY(writeFile(path, damaged, 0600));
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

        std::optional<SettingsValues::FileProblem> problem;
        {
            std::shared_ptr<QSettings> settings = SettingsValues::openStandardDomain(&problem);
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
        ::chmod(QFile::encodeName(problem->keptAs).constData(), 0600);
        QCOMPARE(bytesOf(problem->keptAs), kind == QLatin1String("damaged") ? damaged : written);
        QSettings fresh(path, QSettings::IniFormat);
        QCOMPARE(fresh.value(QStringLiteral("level")).toString(), QStringLiteral("C1"));
        QCOMPARE(fresh.value(QStringLiteral("userID")).toString(),
                 kind == QLatin1String("damaged") ? QStringLiteral("u-1") : QString());
    }
};

FEXLO_TEST(SettingsValuesTest)
#include "SettingsValuesTest.moc"
