/*
 * Checks how word timings and phrases that arrive as JSON become typed values, how their character
 * offsets turn into text ranges, and how a time picks the current word. The tests come in pairs: a
 * _data slot fills a table, and Qt Test runs the slot of the same name once for each row, so a new
 * case is usually just a new row. Offsets count UTF-16 units, as QString does, and times are whole
 * milliseconds.
 */
#include "core/models/Json.h"
#include "core/speech/SpeakTimeline.h"
#include "core/speech/SpokenWord.h"
#include "tests/support/TestRegistry.h"

#include <QJsonDocument>

// The index column of the wordIndex table has this type, and Qt Test stores and fetches columns by
// their metatype.
Q_DECLARE_METATYPE(std::optional<qsizetype>)

namespace {
// Malformed JSON comes out as an empty object, not as an error. A row that should fail must
// therefore hold valid JSON, or it would throw for missing keys and not for the field it is named
// after.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}
// A word lasts 100 ms here, so starts that lie further apart leave gaps between the words.
SpokenWord startingAt(qint64 ms)
{
    return SpokenWord{"w", ms, ms + 100, 0, 1};
}
} // namespace

class SpokenWordTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wordDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        // The unknown key x must be ignored, not refused.
        QTest::newRow("all five") << QByteArray(R"({"word":"Hi","start_ms":0,"end_ms":250,"char_start":0,"char_end":2,"x":1})") << true;
        QTest::newRow("no char_end") << QByteArray(R"({"word":"Hi","start_ms":0,"end_ms":250,"char_start":0})") << false;
        QTest::newRow("no word") << QByteArray(R"({"start_ms":0,"end_ms":250,"char_start":0,"char_end":2})") << false;
        // Times must be whole numbers: 0.5 is refused, not cut down to 0.
        QTest::newRow("fractional time") << QByteArray(R"({"word":"Hi","start_ms":0.5,"end_ms":250,"char_start":0,"char_end":2})") << false;
        QTest::newRow("null offset") << QByteArray(R"({"word":"Hi","start_ms":0,"end_ms":250,"char_start":null,"char_end":2})") << false;
    }

    void wordDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        if (!decodes) {
            QVERIFY_THROWS_EXCEPTION(DecodingError, SpokenWord::fromJson(object(json)));
            return;
        }
        QCOMPARE(SpokenWord::fromJson(object(json)), (SpokenWord{"Hi", 0, 250, 0, 2}));
    }

    void phraseDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<ServerPhrase>("phrase");
        // The braces hold en, tr, the two times and the two offsets, and {} leaves a field unset.
        // Only en is required, and a null tr reads the same as no tr at all.
        QTest::newRow("only en") << QByteArray(R"({"en":"I went"})") << true << ServerPhrase{"I went", {}, {}, {}, {}, {}};
        QTest::newRow("null tr") << QByteArray(R"({"en":"I went","tr":null})") << true << ServerPhrase{"I went", {}, {}, {}, {}, {}};
        QTest::newRow("everything") << QByteArray(R"({"en":"I went","tr":"gittim","start_ms":10,"end_ms":900,"char_start":0,"char_end":6,"y":2})")
                                    << true << ServerPhrase{"I went", QString("gittim"), 10, 900, 0, 6};
        QTest::newRow("no en") << QByteArray(R"({"tr":"gittim"})") << false << ServerPhrase{};
        // An optional field may be missing, but one of the wrong type still fails. The phrase in a
        // failing row is a filler that is not compared.
        QTest::newRow("offset of another type") << QByteArray(R"({"en":"a","char_start":"0"})") << false << ServerPhrase{};
    }

    void phraseDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(ServerPhrase, phrase);
        if (!decodes) {
            QVERIFY_THROWS_EXCEPTION(DecodingError, ServerPhrase::fromJson(object(json)));
            return;
        }
        QCOMPARE(ServerPhrase::fromJson(object(json)), phrase);
    }

    void range_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<TextRange>("range");
        // A TextRange is a start and a length, so 3 to 8 gives {3, 5}. The casts matter: Qt Test
        // wants each cell to have exactly the type of its column.
        QTest::newRow("ordinary") << qint64(3) << qint64(8) << TextRange{3, 5};
        QTest::newRow("empty") << qint64(3) << qint64(3) << TextRange{3, 0};
        // The plain difference would be 4 - 7 = -3. The length is held at 0 and the start stays 7.
        QTest::newRow("end before start") << qint64(7) << qint64(4) << TextRange{7, 0};
    }

    void range()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(TextRange, range);
        QCOMPARE((SpokenWord{"w", 0, 0, start, end}).range(), range);
    }

    // The offsets of a word from the service must be checked before they cut the text.
    void fitsIn_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<bool>("fits");
        // "a😀b": the emoji is the surrogate pair at units 1 and 2; length 4.
        QTest::newRow("whole text") << qint64(0) << qint64(4) << true;
        QTest::newRow("the emoji") << qint64(1) << qint64(3) << true;
        QTest::newRow("empty at the end") << qint64(4) << qint64(4) << true;
        QTest::newRow("negative start") << qint64(-1) << qint64(1) << false;
        QTest::newRow("beyond the end") << qint64(3) << qint64(5) << false;
        // This end needs more than 32 bits, so the check has to compare before it narrows the
        // value.
        QTest::newRow("far beyond") << qint64(1) << qint64(1LL << 40) << false;
        QTest::newRow("end before start") << qint64(3) << qint64(1) << false;
        // Unit 2 is the second half of the emoji, and a cut there would leave a lone surrogate.
        // The row from 1 to 3 takes the pair whole and passes.
        QTest::newRow("starts inside the pair") << qint64(2) << qint64(4) << false;
        QTest::newRow("ends inside the pair") << qint64(0) << qint64(2) << false;
    }

    void fitsIn()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(bool, fits);
        QCOMPARE((SpokenWord{"w", 0, 0, start, end}).fitsIn(QString::fromUtf8("a😀b")), fits);
    }

    void wordIndex_data()
    {
        QTest::addColumn<QList<SpokenWord>>("words");
        QTest::addColumn<qint64>("t");
        QTest::addColumn<std::optional<qsizetype>>("index");
        const QList<SpokenWord> three{startingAt(0), startingAt(300), startingAt(650)};
        using I = std::optional<qsizetype>;
        // An empty optional means that no word has started yet.
        QTest::newRow("before the first") << three << qint64(-5) << I();
        QTest::newRow("at the first") << three << qint64(0) << I(0);
        // The first word ended at 100, yet it stays current until the second starts at 300. Only
        // start times count, which is also why the last word is kept long after its end.
        QTest::newRow("just before the second") << three << qint64(299) << I(0);
        QTest::newRow("at the second") << three << qint64(300) << I(1);
        QTest::newRow("at the third") << three << qint64(650) << I(2);
        QTest::newRow("long after the end") << three << qint64(10000) << I(2);
        QTest::newRow("no words") << QList<SpokenWord>() << qint64(10) << I();
        QTest::newRow("one word, later") << QList<SpokenWord>{startingAt(100)} << qint64(5000) << I(0);
        QTest::newRow("one word, before it") << QList<SpokenWord>{startingAt(100)} << qint64(99) << I();
        // The answer is the word before the first one that starts after t. Here 500 is later than
        // 300, so the word at 200 behind it is not considered and the index is 0.
        QTest::newRow("out of order") << QList<SpokenWord>{startingAt(0), startingAt(500), startingAt(200)} << qint64(300) << I(0);
        QTest::newRow("out of order, later") << QList<SpokenWord>{startingAt(0), startingAt(100), startingAt(500), startingAt(200)}
                                             << qint64(300) << I(1);
    }

    void wordIndex()
    {
        QFETCH(QList<SpokenWord>, words);
        QFETCH(qint64, t);
        QFETCH(std::optional<qsizetype>, index);
        QCOMPARE(SpeakTimeline::wordIndex(t, words), index);
    }
};

FEXLO_TEST(SpokenWordTest)
#include "SpokenWordTest.moc"
