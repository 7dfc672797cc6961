/*
 * Checks how texts are ranked by word and how rows are totalled by source. Each _data slot fills a
 * table that QtTest feeds row by row to the slot of the same name, which calls WritingInsights and
 * compares the result. The counts pass through render first, so expectations are plain strings in
 * a fixed order, and a wrong order fails just like a wrong number. The stop word set is checked
 * directly, without a table.
 */
#include "core/learning/WritingInsights.h"
#include "tests/support/TestRegistry.h"

using WritingInsights::Count;
using WritingInsights::SourceRow;

Q_DECLARE_METATYPE(QList<Count>)
Q_DECLARE_METATYPE(QList<SourceRow>)

namespace {

// Joins key and count with a space and keeps the input order, so a key coffee with count 2 becomes
// "coffee 2" and an empty key becomes " 2".
QStringList render(const QList<Count> &counts)
{
    QStringList out;
    for (const Count &c : counts)
        out.append(QStringLiteral("%1 %2").arg(c.key).arg(c.count));
    return out;
}

} // namespace

class WritingInsightsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void topWords_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");
        // The number is how many texts hold the word. Coffee and love are in two of three, tea in
        // one, and a word needs at least two to be listed.
        QTest::newRow("in two texts, ties by word")
            << QStringList{"I really love coffee", "Coffee is great, I love it", "tea"} << 8
            << QStringList{"coffee 2", "love 2"};
        // Three uses inside a single text still count as one text, so nothing is listed.
        QTest::newRow("repeated in one text only") << QStringList{"coffee coffee coffee", "tea"} << 8 << QStringList{};
        QTest::newRow("folded turkish stop word, key not folded")
            << QStringList{u"Çok güzel"_qs, u"çok GÜZEL bir gün"_qs} << 8 << QStringList{u"güzel 2"_qs};
        // The two spellings add up to 2, and the key keeps the form met first, here the decomposed
        // one.
        QTest::newRow("decomposed and composed are one word")
            << QStringList{u"gu\u0308zel"_qs, u"g\u00FCzel"_qs} << 8 << QStringList{u"gu\u0308zel 2"_qs};
        // The first text holds both spellings but adds 1, so the total is 2 and not 3.
        QTest::newRow("both spellings in one text count once")
            << QStringList{u"gu\u0308zel g\u00FCzel"_qs, u"g\u00FCzel"_qs} << 8 << QStringList{u"gu\u0308zel 2"_qs};
        QTest::newRow("ascii contraction is a stop word")
            << QStringList{"don't stop", "don't stop"} << 8 << QStringList{"stop 2"};
        // U+2019 breaks the word into don and t. The ASCII apostrophe in the row above keeps don't
        // whole, so it can match a stop word.
        QTest::newRow("typographic apostrophe splits")
            << QStringList{u"don\u2019t wait"_qs, u"don\u2019t wait"_qs} << 8 << QStringList{"don 2", "wait 2"};
        QTest::newRow("count first, then code point")
            << QStringList{"zebra apple mango", "zebra apple", "zebra Mango"} << 8
            << QStringList{"zebra 3", "apple 2", "mango 2"};
        // All three words tie at 2. Sorting comes before the cut, so zebra is dropped although it
        // comes first in the texts.
        QTest::newRow("limit") << QStringList{"zebra apple mango", "zebra apple mango"} << 2
                               << QStringList{"apple 2", "mango 2"};
        QTest::newRow("limit zero") << QStringList{"coffee", "coffee"} << 0 << QStringList{};
        QTest::newRow("no texts") << QStringList{} << 8 << QStringList{};
        // The first word has 3 characters in 5 UTF-16 units and stays. The second has 2 characters
        // in 3 units and is dropped, which a count of units would miss.
        QTest::newRow("length counts characters, not units")
            << QStringList{u"e\u0301te\u0301 ab\u0300"_qs, u"e\u0301te\u0301 ab\u0300"_qs} << 8
            << QStringList{u"e\u0301te\u0301 2"_qs};
    }
    void topWords()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        QCOMPARE(render(WritingInsights::topWords(texts, limit, 3)), expected);
    }

    void bySource_data()
    {
        QTest::addColumn<QList<SourceRow>>("rows");
        QTest::addColumn<QStringList>("expected");
        // The two Mail rows add up to 3 + 1 = 4, and a row without a source gets the typed label.
        // Higher totals come first.
        QTest::newRow("summed, typed label")
            << QList<SourceRow>{{"Mail", 3}, {std::nullopt, 2}, {"Notes", 3}, {"Mail", 1}}
            << QStringList{"Mail 4", "Notes 3", "Typed in Quendix 2"};
        // With equal totals the names sort by code point, and notes and Notes remain separate
        // sources.
        QTest::newRow("upper case sorts first") << QList<SourceRow>{{"notes", 1}, {"Notes", 1}, {"Mail", 1}}
                                                << QStringList{"Mail 1", "Notes 1", "notes 1"};
        // An empty name is a source of its own and isn't merged with the missing one.
        QTest::newRow("empty name stays empty") << QList<SourceRow>{{"", 2}, {std::nullopt, 2}}
                                                << QStringList{" 2", "Typed in Quendix 2"};
        QTest::newRow("zero counts are kept") << QList<SourceRow>{{"Mail", 0}} << QStringList{"Mail 0"};
        QTest::newRow("no rows") << QList<SourceRow>{} << QStringList{};
    }
    void bySource()
    {
        QFETCH(QList<SourceRow>, rows);
        QFETCH(QStringList, expected);
        QCOMPARE(render(WritingInsights::bySource(rows)), expected);
    }

    void stopWordsHoldTheirEntries()
    {
        // The exact size is pinned, so adding or removing a stop word means changing this number
        // too.
        QCOMPARE(WritingInsights::stopWords().size(), 112);
        QVERIFY(WritingInsights::stopWords().contains(QStringLiteral("i'm")));
        QVERIFY(WritingInsights::stopWords().contains(QStringLiteral("icin")));
    }
};

// The class with Q_OBJECT lives in a .cpp, so the moc output has to be included here, after the
// class definition.
FEXLO_TEST(WritingInsightsTest)
#include "WritingInsightsTest.moc"
