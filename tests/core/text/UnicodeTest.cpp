/*
 * Pins down the text rules that the rest of the program can lean on: visible characters, cutting,
 * case, canonical equality, character classes, blank texts, margins and control characters.
 * Lengths and offsets are UTF-16 units, except where a count of grapheme clusters is asked for.
 * Several slots check two functions against each other, such as blankness against trimming, so a
 * change to one of them has to keep the other in step. Texts are written with escapes where the
 * exact code points matter.
 */
#include "core/text/Unicode.h"
#include "tests/support/TestRegistry.h"

class UnicodeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void graphemes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("ascii") << QStringLiteral("abc") << 3;
        // The letter and its combining cedilla are two units but one visible character.
        QTest::newRow("decomposed s-cedilla") << QStringLiteral("s\u0327") << 1;
        QTest::newRow("family emoji") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467") << 1;
        QTest::newRow("flag") << QStringLiteral("\U0001F1F9\U0001F1F7") << 1;
        // CR LF is a single cluster, so a cut by clusters can't part the two.
        QTest::newRow("crlf") << QStringLiteral("\r\n") << 1;
        QTest::newRow("empty") << QString() << 0;
    }
    void graphemes()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(Unicode::graphemeCount(text), count);
        QCOMPARE(Unicode::graphemes(text).size(), count);
        // Taking `count` clusters from the doubled text must give the first copy back. This holds
        // only while the end of a text doesn't join with its own start, so a new row with a single
        // regional indicator, for example, would fail here.
        QCOMPARE(Unicode::prefixGraphemes(text + text, count), text);
    }

    // Where a long text is cut near a limit: the last cluster boundary up to it, the end
    // of a cluster that passes it, and the same answer judged from a boundary before.
    void lastGraphemeBoundary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("cut");
        QTest::newRow("ascii") << QStringLiteral("abcdef") << 0 << 3 << 3;
        // The limit 3 lies between CR at 2 and LF at 3, so the cut moves back to 2.
        QTest::newRow("inside CR LF") << QStringLiteral("ab\r\ncd") << 0 << 3 << 2;
        // The accent at 3 belongs to the "c" at 2; a cut at 3 would leave it without its letter.
        QTest::newRow("before a combining mark") << QStringLiteral("abc\u0301d") << 0 << 3 << 2;
        QTest::newRow("inside a surrogate pair") << QStringLiteral("ab\U0001F600c") << 0 << 3 << 2;
        // Regional indicators pair up from the left. The first flag covers 1 to 5, so a limit of 3
        // falls between its halves and only the "a" is kept.
        QTest::newRow("inside a flag") << QStringLiteral("a\U0001F1F9\U0001F1F7\U0001F1F9\U0001F1F7") << 0 << 3 << 1;
        // With `from` at 1, a known boundary, the pairing is counted from the right place, and 5
        // is the border between the two flags.
        QTest::newRow("between two flags, judged from a boundary")
            << QStringLiteral("a\U0001F1F9\U0001F1F7\U0001F1F9\U0001F1F7") << 1 << 5 << 5;
        // Offset 4 is just after the joiner, still inside the cluster that began at 1.
        QTest::newRow("inside a joined emoji") << QStringLiteral("a\U0001F469\u200D\U0001F467b") << 0 << 4 << 1;
        // The first cluster takes all four units, so no boundary past the start lies within the
        // limit. The answer is then the cluster's end, beyond the limit, and not 0, which would
        // leave a cutting loop in place.
        QTest::newRow("one cluster past the limit") << QStringLiteral("a\u0301\u0301\u0301b") << 0 << 2 << 4;
        // A limit past the end is brought down to the text's length.
        QTest::newRow("the limit past the end") << QStringLiteral("abc") << 1 << 9 << 3;
    }
    void lastGraphemeBoundary()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, limit);
        QFETCH(int, cut);
        QCOMPARE(Unicode::lastGraphemeBoundary(text, from, limit), qsizetype(cut));
        // The same cut must also count as a boundary when it is judged without a starting point.
        QVERIFY(Unicode::isGraphemeBoundary(text, cut));
    }

    void caseMappingIsNotTurkishLocale()
    {
        // Turkish rules would give a dotless ı here and a dotted İ on the next line.
        QCOMPARE(Unicode::lowercased(QStringLiteral("I")), QStringLiteral("i"));
        QCOMPARE(Unicode::uppercased(QStringLiteral("i")), QStringLiteral("I"));
        // Lower-casing can lengthen a text: İ is one unit and becomes "i" with a combining dot,
        // two units. Offsets taken before the mapping may not fit after it.
        QCOMPARE(Unicode::lowercased(QStringLiteral("\u0130")), QStringLiteral("i\u0307"));
        // The mapping doesn't run both ways: ı becomes "I", but "I" becomes "i".
        QCOMPARE(Unicode::uppercased(QStringLiteral("\u0131")), QStringLiteral("I"));
    }

    // ASCII text has its own path: letters only, the neighbours of A and Z stay; a later
    // non-ASCII character lower-cases the whole text the general way.
    void lowerCasingOfAsciiAndMixedText()
    {
        // A range test that is off by one would show here, as adding 32 turns "@" into a backquote
        // and "[" into a brace.
        QCOMPARE(Unicode::lowercased(QStringLiteral("@AZ[`az{ 09")), QStringLiteral("@az[`az{ 09"));
        // The capitals before the first non-ASCII letter must be lowered as well, so the switch of
        // path can't skip what was already read.
        QCOMPARE(Unicode::lowercased(QStringLiteral("WE \u00C7OK")), QStringLiteral("we \u00E7ok"));
        QCOMPARE(Unicode::lowercased(QString()), QString());
    }

    void canonicalEquivalenceAndOrder()
    {
        // One code point against a letter with a combining mark: canonically equal although the
        // units differ.
        QVERIFY(Unicode::equal(QStringLiteral("\u015F"), QStringLiteral("s\u0327")));
        QVERIFY(Unicode::equalIgnoringCase(QStringLiteral("\u015Eu"), QStringLiteral("s\u0327U")));
        // U+FB01 sorts after U+1F600 by UTF-16 units but before it by code points.
        QVERIFY(Unicode::less(QStringLiteral("\uFB01"), QStringLiteral("\U0001F600")));
        // The result is exactly 1 and not just any positive number. A longer text sorts after its
        // own prefix.
        QCOMPARE(Unicode::compare(QStringLiteral("ab"), QStringLiteral("a")), 1);
    }

    void characterClassesAndTrimming()
    {
        QVERIFY(Unicode::isWhitespace(U'\t'));
        QVERIFY(Unicode::isWhitespace(U'\u00A0'));
        // Whitespace and newlines are separate classes, which is why there are two trimming
        // functions.
        QVERIFY(!Unicode::isWhitespace(U'\n'));
        QVERIFY(Unicode::isNewline(U'\u2028'));
        // A combining mark counts as a letter, so a decomposed letter consists of letters only.
        QVERIFY(Unicode::isLetter(U'\u0327'));
        QVERIFY(Unicode::isPunctuation(U'\u2019'));
        // The plus sign is a symbol in Unicode's categories, not punctuation.
        QVERIFY(!Unicode::isPunctuation(U'+'));
        // The tab before the line feed stays: the line feed isn't whitespace here, so trimming
        // from the end stops at once.
        QCOMPARE(Unicode::trimmedWhitespace(QStringLiteral(" \tx y\t\n")), QStringLiteral("x y\t\n"));
        QCOMPARE(Unicode::trimmedWhitespaceAndNewlines(QStringLiteral("\u2028 x \r\n")), QStringLiteral("x"));
        QVERIFY(Unicode::isBlank(QStringLiteral(" \n\u3000")));
        QVERIFY(Unicode::isValidUtf16Offset(QStringLiteral("a\U0001F600"), 1));
        // Offset 2 is between the two halves of the pair. In the next check it lies past the end
        // of a text of one unit.
        QVERIFY(!Unicode::isValidUtf16Offset(QStringLiteral("a\U0001F600"), 2));
        QVERIFY(!Unicode::isValidUtf16Offset(QStringLiteral("a"), 2));
    }

    // Blank is what trimming leaves empty: spaces, tabs and line breaks of every kind;
    // anything else, also outside the first plane or a lone half of a pair, is a mark.
    void blankTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("ASCII spaces and breaks") << QStringLiteral(" \t\r\n\v\f ") << true;
        QTest::newRow("ASCII word") << QStringLiteral("   a") << false;
        QTest::newRow("no-break and ideographic spaces") << QStringLiteral("\u00A0\u3000\u2009") << true;
        QTest::newRow("next line and separators") << QStringLiteral("\u0085\u2028\u2029") << true;
        QTest::newRow("zero-width space is a format mark") << QStringLiteral(" \u200B ") << false;
        // A long blank start must not end the scan early.
        QTest::newRow("a mark after many spaces") << QString(5000, u' ') + QStringLiteral("x") << false;
        QTest::newRow("surrogate pair") << QStringLiteral(" \U0001F600 ") << false;
        QTest::newRow("letter outside the first plane") << QStringLiteral("\u3000\U00010400") << false;
        // Half a pair isn't a valid character, but the text still isn't blank and trimming must
        // keep it.
        QTest::newRow("lone high surrogate") << QString(QChar(0xD83D)) << false;
        QTest::newRow("lone low surrogate after a space") << QStringLiteral(" ") + QChar(0xDE00) << false;
        QTest::newRow("high surrogate before a space") << QString(QChar(0xD83D)) + QStringLiteral(" ") << false;
    }
    void blankTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, blank);
        QCOMPARE(Unicode::isBlank(text), blank);
        // The same answer as trimming gives.
        QCOMPARE(Unicode::trimmedWhitespaceAndNewlines(text).isEmpty(), blank);
    }

    void marginsThatTrimmingTakesOff_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("leading");
        QTest::addColumn<QString>("trailing");
        QTest::newRow("none") << "I goed." << "" << "";
        QTest::newRow("a line's break") << "I goed.\n" << "" << "\n";
        QTest::newRow("both ends, CRLF") << "  \tI  goed.\r\n" << "  \t" << "\r\n";
        // A blank text goes wholly into the leading margin and leaves the trailing one empty. If
        // both held it, putting the parts together would double it.
        QTest::newRow("blank") << " \n " << " \n " << "";
    }
    void marginsThatTrimmingTakesOff()
    {
        QFETCH(QString, text);
        QFETCH(QString, leading);
        QFETCH(QString, trailing);
        const Unicode::TrimmedMargins margins = Unicode::whitespaceAndNewlineMargins(text);
        QCOMPARE(margins.leading, leading);
        QCOMPARE(margins.trailing, trailing);
        // Nothing is lost: margins and trimmed text make up the original, so a caller can change
        // the middle and put the margins back.
        QCOMPARE(margins.leading + Unicode::trimmedWhitespaceAndNewlines(text) + margins.trailing, text);
    }

    void withoutControls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain") << "I went home." << "I went home.";
        QTest::newRow("tab and line feed stay") << "a\tb\nc" << "a\tb\nc";
        QTest::newRow("a CRLF line break stays") << "a\r\nb" << "a\r\nb";
        // Only the escape character goes; the rest of the sequence is ordinary text and stays.
        QTest::newRow("escape sequence loses its escape") << "\x1b[31mred" << "[31mred";
        // The length is given because the text holds a NUL, which would otherwise end it after the
        // "a".
        QTest::newRow("nul, bell, backspace") << QString::fromUtf16(u"a\u0000b\u0007c\u0008", 6) << "abc";
        // U+0085 is a control character too, but it lies in the C1 range and is kept.
        QTest::newRow("C1 and other text stay") << QString::fromUtf16(u"\u0085\u00A0\U0001F600") << QString::fromUtf16(u"\u0085\u00A0\U0001F600");
    }
    void withoutControls()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QCOMPARE(Unicode::withoutControls(text), kept);
    }
};

FEXLO_TEST(UnicodeTest)
#include "UnicodeTest.moc"
