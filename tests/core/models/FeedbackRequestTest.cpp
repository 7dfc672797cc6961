/*
 * Checks how a FeedbackRequest tidies its note on construction, how it travels as JSON, and which
 * raw values its verdicts accept. The note rules run from a table of inputs and stored results;
 * the JSON and verdict checks use fixed values and include a full round trip.
 */
#include "core/models/FeedbackRequest.h"
#include "core/models/Json.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

class FeedbackRequestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noteIsNormalised_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<std::optional<QString>>("expected");
        // A note with nothing but whitespace, the Unicode line separator included, is stored as
        // absent and not as an empty string.
        QTest::newRow("blank") << QString(" \n\r\n\t \u2028") << std::optional<QString>();
        QTest::newRow("two lines") << QString("first line\r\nsecond") << std::optional<QString>("first line second");
        // The two line breaks together become one space, so b and c end up four spaces apart: two
        // before the breaks, one for them, one after.
        QTest::newRow("inner spaces kept") << QString("  a\t b  \n\n c ") << std::optional<QString>("a\t b    c");
        QTest::newRow("300 characters") << QString(300, u'x') << std::optional<QString>(QString(280, u'x'));
    }
    void noteIsNormalised()
    {
        QFETCH(QString, note);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(FeedbackRequest("r", FeedbackVerdict::good, note).note, expected);
    }

    void noteCountsUserPerceivedCharacters()
    {
        // Three emoji of two UTF-16 units and two joiners make 8 units, so the 280 kept characters
        // come to 2240 units; cutting by units could split a family.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one character
        QString note;
        for (int i = 0; i < 281; ++i)
            note += family;
        const auto kept = FeedbackRequest("r", FeedbackVerdict::good, note).note;
        QCOMPARE(kept->size(), family.size() * 280);
    }

    void wireForm()
    {
        // Without a note or choice their keys are left out, not written as null.
        QCOMPARE(FeedbackRequest("r1", FeedbackVerdict::badFix).toJson().keys(), (QStringList{"run_id", "verdict"}));
        const FeedbackRequest full("r1", FeedbackVerdict::pickedAlternative, "note",
                                   FeedbackRequest::Choice(1, "label", "sentence"));
        QCOMPARE(Json::serialize(full.toJson()),
                 QByteArray(R"({"choice":{"index":1,"label":"label","sentence":"sentence"},"note":"note","run_id":"r1","verdict":"picked_alternative"})"));
        QCOMPARE(FeedbackRequest::fromJson(full.toJson()), full);
        QVERIFY_THROWS_EXCEPTION(DecodingError,
                                 FeedbackRequest::fromJson(Json::parseObject(R"({"run_id":"r","verdict":"Good"})")));
    }

    void verdicts()
    {
        QCOMPARE(FeedbackVerdict::fromRawValue("Good"), std::nullopt);
        QCOMPARE(FeedbackVerdict::fromRawValue("good").value(), FeedbackVerdict(FeedbackVerdict::good));
        QCOMPARE(FeedbackVerdict::userChoices(),
                 (QList<FeedbackVerdict>{FeedbackVerdict::missedMistake, FeedbackVerdict::badFix,
                                         FeedbackVerdict::wrongMeaning, FeedbackVerdict::good}));
        QCOMPARE(FeedbackVerdict(FeedbackVerdict::wrongMeaning).symbol(), QString("IconWrongMeaning"));
        QCOMPARE(FeedbackVerdict(FeedbackVerdict::pickedAlternative).title(), QString("Picked another meaning"));
    }
};

FEXLO_TEST(FeedbackRequestTest)
#include "FeedbackRequestTest.moc"
