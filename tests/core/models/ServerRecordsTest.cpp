/*
 * Checks how the drill, mistake, profile and user records are built from the server's JSON and
 * written back. Required fields that are absent or of the wrong type raise DecodingError, while
 * RemoteMistake insists on its id and fills its texts from alternative keys or defaults. Round
 * trips confirm that what toJson writes is read back by fromJson as an equal record.
 */
#include "core/models/DrillRecords.h"
#include "core/models/Json.h"
#include "core/models/RemoteMistake.h"
#include "core/models/RemoteProfile.h"
#include "core/models/RemoteUser.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

namespace {
QJsonObject object(const char *json)
{
    return Json::parseObject(QByteArray(json));
}
} // namespace

class ServerRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drillItemOptionalSeenCount()
    {
        const DrillItem item = DrillItem::fromJson(object(R"({"id":3,"prompt":"p","hint":"h"})"));
        QCOMPARE(item, DrillItem(3, "p", "h"));
        // An absent count stays absent on writing; it is not turned into zero or null.
        QVERIFY(!item.toJson().contains("seen_count"));
        QCOMPARE(DrillItem::fromJson(object(R"({"id":3,"prompt":"p","hint":"h","seen_count":2})")).seenCount,
                 std::optional<qint64>(2));
    }

    void strictRecordsRejectBadShapes_data()
    {
        // The number picks the decoder in the switch of the test: 0 drill item, 1 drill answer, 2
        // profile, 3 user, and 4 falls to the default, mistake.
        QTest::addColumn<int>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("drill item without prompt") << 0 << QByteArray(R"({"id":1,"hint":"h"})");
        QTest::newRow("drill item seen_count text") << 0 << QByteArray(R"({"id":1,"prompt":"p","hint":"h","seen_count":"2"})");
        QTest::newRow("answer without explanation") << 1 << QByteArray(R"({"correct":true,"fix":"","corrected_sentence":""})");
        QTest::newRow("profile without totals") << 2 << QByteArray(R"({"top_categories":[]})");
        QTest::newRow("totals without due_now") << 2
            << QByteArray(R"({"totals":{"mistakes":1,"occurrences":1,"mastered":0},"top_categories":[]})");
        // The level may be missing, as profileAndUserRoundTrip shows with an empty object, but
        // when present it must not be a number.
        QTest::newRow("user level number") << 3 << QByteArray(R"({"level":2})");
        QTest::newRow("mistake id text") << 4 << QByteArray(R"({"id":"12"})");
        QTest::newRow("mistake without id") << 4 << QByteArray(R"({"wrong":"a"})");
    }
    void strictRecordsRejectBadShapes()
    {
        QFETCH(int, record);
        QFETCH(QByteArray, json);
        // Parsing happens outside the throwing check, so a row with broken JSON cannot pass as a
        // refusal by the record's decoder.
        const QJsonObject value = Json::parseObject(json);
        auto decode = [&] {
            switch (record) {
            case 0: DrillItem::fromJson(value); break;
            case 1: DrillAnswerResult::fromJson(value); break;
            case 2: RemoteProfile::fromJson(value); break;
            case 3: RemoteUser::fromJson(value); break;
            default: RemoteMistake::fromJson(value); break;
            }
        };
        QVERIFY_THROWS_EXCEPTION(DecodingError, decode());
    }

    void drillAnswerNullDueDateIsAbsent()
    {
        const auto result = DrillAnswerResult::fromJson(
            object(R"({"correct":false,"fix":"went","corrected_sentence":"I went","explanation":"past","next_due_at":null})"));
        // The expected value is built without a due date, so equality shows that null was read as
        // no date.
        QCOMPARE(result, DrillAnswerResult(false, "went", "I went", "past"));
    }

    void remoteMistakeLenientDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("fields"); // wrong, fix, category, explanation
        QTest::addColumn<qint64>("seenCount");
        QTest::newRow("alternative keys") << QByteArray(R"({"id":1,"original":"goed","fixed":"went","rule_key":"past","explanation_tr":"geçmiş"})")
                                          << QStringList{"goed", "went", "past", "geçmiş"} << qint64(1);
        // The first key holding a string wins even when that string is empty, so original is not
        // consulted and x is dropped.
        QTest::newRow("wrong wins even empty") << QByteArray(R"({"id":1,"wrong":"","original":"x"})")
                                               << QStringList{"", "", "other", ""} << qint64(1);
        QTest::newRow("only id") << QByteArray(R"({"id":1})") << QStringList{"", "", "other", ""} << qint64(1);
        // Unlike the id, a count of the wrong type is no error and falls back to 1.
        QTest::newRow("seen_count text") << QByteArray(R"({"id":1,"seen_count":"4"})")
                                         << QStringList{"", "", "other", ""} << qint64(1);
        // A number under wrong and a null under explanation are both skipped, so original gives o
        // and explanation_en gives e.
        QTest::newRow("wrong type falls through") << QByteArray(R"({"id":1,"wrong":3,"original":"o","explanation":null,"explanation_en":"e","seen_count":4})")
                                                  << QStringList{"o", "", "other", "e"} << qint64(4);
    }
    void remoteMistakeLenientDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, fields);
        QFETCH(qint64, seenCount);
        const RemoteMistake mistake = RemoteMistake::fromJson(Json::parseObject(json));
        QCOMPARE((QStringList{mistake.wrong, mistake.fix, mistake.category, mistake.explanation}), fields);
        QCOMPARE(mistake.seenCount, seenCount);
    }

    void remoteMistakeWritesPrimaryKeysOnly()
    {
        const RemoteMistake mistake = RemoteMistake::fromJson(object(R"({"id":1,"original":"goed","fixed":"went"})"));
        // What was read from original and fixed is written under wrong and fix, and fields the
        // input lacked, such as last_seen_at, still get a key.
        QCOMPARE(mistake.toJson().keys(), (QStringList{"category", "corrected_sentence", "explanation", "fix", "id",
                                                      "last_seen_at", "original_sentence", "seen_count", "wrong"}));
        QCOMPARE(RemoteMistake::fromJson(mistake.toJson()), mistake);
    }

    void profileAndUserRoundTrip()
    {
        const RemoteProfile profile = RemoteProfile::fromJson(object(
            R"({"totals":{"mistakes":4,"occurrences":9,"due_now":2,"mastered":1},"top_categories":[{"category":"tense","count":3}]})"));
        // The four totals are distinct, so two swapped fields would show: mistakes 4, occurrences
        // 9, due now 2, mastered 1.
        QCOMPARE(profile, RemoteProfile({4, 9, 2, 1}, {RemoteProfile::Category("tense", 3)}));
        QCOMPARE(RemoteProfile::fromJson(profile.toJson()), profile);
        QCOMPARE(RemoteUser::fromJson(QJsonObject()), RemoteUser());
        QCOMPARE(RemoteUser::fromJson(QJsonObject()).toJson(), QJsonObject());
    }
};

FEXLO_TEST(ServerRecordsTest)
#include "ServerRecordsTest.moc"
