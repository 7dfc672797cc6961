/*
 * Checks searching, word splitting and folding on text where one visible letter may be stored in
 * several ways. The search rows carry two expected answers, one for the exact search and one for
 * the search that ignores case and accents, and both run from the same start offset. Offsets count
 * UTF-16 units of the searched text, with the end left out, so a caller can slice the original
 * text with them.
 */
#include "core/text/Unicode.h"
#include "tests/support/TestRegistry.h"

using Range = std::optional<std::pair<qsizetype, qsizetype>>;
// Lets the optional pair be stored in a QVariant, which Qt Test uses for the columns of a row.
Q_DECLARE_METATYPE(Range)

class UnicodeSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<Range>("exact");
        QTest::addColumn<Range>("loose");
        using P = std::pair<qsizetype, qsizetype>;
        QTest::newRow("plain") << "the cat and the dog" << "the" << qsizetype(0) << Range(P(0, 3)) << Range(P(0, 3));
        // The match at 0 starts before the cursor and is skipped. The next "the" starts at 12.
        QTest::newRow("from a cursor") << "the cat and the dog" << "the" << qsizetype(3) << Range(P(12, 15)) << Range(P(12, 15));
        QTest::newRow("case differs") << "The Cat" << "cat" << qsizetype(0) << Range() << Range(P(4, 7));
        QTest::newRow("accent differs") << QString::fromUtf8("un café noir") << "cafe" << qsizetype(0) << Range() << Range(P(3, 7));
        // The found length can differ from the pattern's: "café" has four units here, but the text
        // spells it with a separate accent, so the range 3 to 8 covers five. Even the exact search
        // treats both spellings as equal.
        QTest::newRow("decomposed matches composed") << QString::fromUtf8("un cafe\u0301 noir") << QString::fromUtf8("café") << qsizetype(0)
                                                     << Range(P(3, 8)) << Range(P(3, 8));
        QTest::newRow("absent") << "hello" << "bye" << qsizetype(0) << Range() << Range();
        // An empty pattern finds nothing, so a caller that steps from match to match can't get
        // stuck on empty ranges.
        QTest::newRow("empty pattern") << "hello" << "" << qsizetype(0) << Range() << Range();
        QTest::newRow("cursor at the end") << "hello" << "o" << qsizetype(5) << Range() << Range();
        // The emoji takes offsets 0 and 1 and the space 2, so "ok" starts at 3.
        QTest::newRow("after an emoji") << QString::fromUtf8("😀 ok") << "ok" << qsizetype(0) << Range(P(3, 5)) << Range(P(3, 5));
    }

    void find()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(qsizetype, from);
        QFETCH(Range, exact);
        QFETCH(Range, loose);
        QCOMPARE(Unicode::find(text, pattern, from), exact);
        QCOMPARE(Unicode::findIgnoringCaseAndDiacritics(text, pattern, from), loose);
    }

    void wordRanges()
    {
        using L = QList<std::pair<qsizetype, qsizetype>>;
        QCOMPARE(Unicode::wordRanges("Hello, world!"), (L{{0, 5}, {7, 12}}));
        QCOMPARE(Unicode::wordRanges(""), L{});
        QCOMPARE(Unicode::wordRanges(" - ! "), L{});
        // The apostrophe inside a word doesn't split it: eight letters, the apostrophe and the
        // suffix end at 10.
        QCOMPARE(Unicode::wordRanges(QString::fromUtf8("İstanbul'a gittim")), (L{{0, 10}, {11, 17}}));
    }

    void folding()
    {
        // The dotted capital İ folds to a plain "i", without a combining dot left behind.
        QCOMPARE(Unicode::foldedCaseAndDiacritics(QString::fromUtf8("Café ÇİĞ")), QString::fromUtf8("cafe cig"));
        QCOMPARE(Unicode::foldedCaseAndDiacritics(QString::fromUtf8("cafe\u0301")), QString("cafe"));
    }
};

FEXLO_TEST(UnicodeSearchTest)
#include "UnicodeSearchTest.moc"
