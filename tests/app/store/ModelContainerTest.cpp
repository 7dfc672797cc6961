#include "app/store/ModelContainer.h"
#include "app/store/MistakeRecord.h"
#include "app/store/StoreSchema.h"
#include "tests/app/store/StderrCapture.h"
#include "tests/support/TestRegistry.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString pragmaValue(ModelContainer &container, const QString &statement)
{
    QSqlQuery query(container.mainContext().database());
    if (!query.exec(statement) || !query.next())
        return QStringLiteral("<failed>");
    return query.value(0).toString();
}

std::shared_ptr<MistakeRecord> mistake(const QString &wrong, const QString &fix)
{
    return std::make_shared<MistakeRecord>(QStringLiteral("original"), QStringLiteral("corrected"),
                                           Mistake(wrong, fix, QStringLiteral("grammar"), QString(), QString()),
                                           std::nullopt, std::nullopt, false,
                                           QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()),
                                           Calendar(QTimeZone::utc()));
}

} // namespace

class ModelContainerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileStoreUsesWalAndRecordsItsVersion()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nested/store.sqlite"));
        {
            auto container = makeModelContainer(false, path);
            QVERIFY(!container->isInMemory());
            QCOMPARE(pragmaValue(*container, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
            QCOMPARE(pragmaValue(*container, QStringLiteral("PRAGMA user_version")).toInt(), 10000);
            QCOMPARE(StoreSchema::versionText(StoreSchema::userVersion), QStringLiteral("1.0.0"));
            container->mainContext().insert(mistake(QStringLiteral("I goed"), QStringLiteral("I went")));
            QVERIFY(container->mainContext().save());
        }
        auto reopened = makeModelContainer(false, path);
        const auto records = reopened->mainContext().fetchAll<MistakeRecord>();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first()->wrong, QStringLiteral("I goed"));
    }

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
    }

    void unusableStoreFallsBackToMemory()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("store.sqlite"));
        if (kind == QLatin1String("folder")) {
            QFile blocker(dir.filePath(QStringLiteral("file")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            path = dir.filePath(QStringLiteral("file/store.sqlite"));
        } else if (kind == QLatin1String("garbage")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("version-test"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 20000"));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("version-test"));
        }

        StderrCapture capture;
        auto container = makeModelContainer(false, path);
        const QString output = capture.text();
        QVERIFY(container->isInMemory());
        QCOMPARE(output.count(QStringLiteral("Quendix: store failed (")), 1);
        QVERIFY(output.trimmed().endsWith(QStringLiteral("); using an in-memory store")));
        // The program goes on normally on the in-memory store.
        container->mainContext().insert(mistake(QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(container->mainContext().save());
        QCOMPARE(container->mainContext().fetchAll<MistakeRecord>().size(), 1);
    }

    void textIsBoundNeverPartOfTheStatement()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        const QString hostile = QStringLiteral("x'); DROP TABLE MistakeRecord; --");
        {
            auto container = makeModelContainer(false, path);
            container->mainContext().insert(mistake(hostile, QStringLiteral("it's \"quoted\" ?")));
            QVERIFY(container->mainContext().save());
        }
        auto reopened = makeModelContainer(false, path);
        const auto records = reopened->mainContext().fetchAll<MistakeRecord>();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first()->wrong, hostile);
        QCOMPARE(records.first()->fix, QStringLiteral("it's \"quoted\" ?"));
    }
};

FEXLO_TEST(ModelContainerTest)
#include "ModelContainerTest.moc"
