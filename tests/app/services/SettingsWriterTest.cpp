#include "app/services/SettingsWriter.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FileWriteBlock.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A change the file refused (a full disk) waits and reaches the file once it takes writes
// again: tried again by itself, or as a last try at the writer's end. That writing fails
// is said once for each spell of failures, however often it is tried.
class SettingsWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aRefusedChangeWaitsForTheFile_data()
    {
        QTest::addColumn<bool>("triedAgain"); // else written at the end
        QTest::newRow("tried again") << true;
        QTest::newRow("at the end") << false;
    }
    void aRefusedChangeWaitsForTheFile()
    {
        QFETCH(bool, triedAgain);
        TempSettings scratch;
        const QString path = scratch.path() + QStringLiteral("/settings.ini");
        auto settings = std::make_shared<QSettings>(path, QSettings::IniFormat);
        auto writer = std::make_unique<SettingsWriter>(settings);
        writer->setRetryInterval(triedAgain ? std::chrono::milliseconds(1) : std::chrono::hours(1));
        QSignalSpy failed(writer.get(), &SettingsWriter::failed);
        settings->setValue(QStringLiteral("userID"), QStringLiteral("u-1"));
        QVERIFY(writer->write());

        FileWriteBlock block(path);
        QVERIFY(block.block());
        settings->setValue(QStringLiteral("level"), QStringLiteral("C1"));
        writer->changed();
        QVERIFY(AsyncTest::waitUntil([&] { return writer->isFailing(); }));
        QVERIFY(!writer->write());
        QVERIFY(!writer->write());
        QCOMPARE(failed.size(), 1);

        QVERIFY(block.unblock());
        if (triedAgain)
            QVERIFY(AsyncTest::waitUntil([&] { return !writer->isFailing(); }));
        else
            writer.reset();
        const QByteArray bytes = bytesOf(path);
        QVERIFY2(bytes.contains("level=C1") && bytes.contains("userID=u-1"), bytes.constData());
        if (!triedAgain)
            return;
        // A new spell of failures is said again.
        QVERIFY(block.block());
        settings->setValue(QStringLiteral("level"), QStringLiteral("B2"));
        QVERIFY(!writer->write());
        QCOMPARE(failed.size(), 2);
    }
};

FEXLO_TEST(SettingsWriterTest)
#include "SettingsWriterTest.moc"
