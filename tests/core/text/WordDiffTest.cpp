/*
 * Checks the word diff, its optional edit limit, the line breaks its tokens carry, and the retry
 * score for a second attempt at a text. Expected tokens are written in a compact form by a small
 * renderer that also checks their ids. Beyond fixed rows, the diff is compared with a slower
 * reference that fills the full table, on chosen, random and very long texts. The two must agree
 * token by token and not just in the number of edits, so the rule for ties is part of what is
 * tested.
 */
#include "core/text/RetryScore.h"
#include "core/text/WordDiff.h"
#include "tests/support/QuadraticWordDiff.h"
#include "tests/support/TestRegistry.h"

#include <QRandomGenerator>

using WordDiff::Kind;

namespace {

// Tokens written compactly: "=word" same, "-word" removed, "+word" added.
QStringList render(const QList<WordDiff::Token> &tokens)
{
    QStringList out;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const WordDiff::Token &token = tokens[k];
        // Ids must be the positions 0, 1, 2 and so on. A wrong one replaces the whole list with a
        // message, which can't equal an expected list and shows up in the failure output.
        if (token.id != k)
            return {QStringLiteral("bad id at %1").arg(k)};
        const char sign = token.kind == Kind::same ? '=' : token.kind == Kind::removed ? '-' : '+';
        out.append(QLatin1Char(sign) + token.text);
    }
    return out;
}

} // namespace

class WordDiffTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void diff_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QStringList>("tokens");
        // Punctuation stays in the token text, as in "yesterday.", although it doesn't count when
        // words are matched.
        QTest::newRow("replaced word") << "I go to school yesterday." << "I went to school yesterday."
                                       << QStringList{"=I", "-go", "+went", "=to", "=school", "=yesterday."};
        // Keeping "a" or keeping "b" both cost two edits. The removal goes first, so "b" is the
        // word kept; the other choice would read "+b =a -b".
        QTest::newRow("tie removes first") << "a b" << "b a" << QStringList{"-a", "=b", "+a"};
        // A kept word is shown as the corrected text spells it, here without the capital and with
        // the exclamation mark.
        QTest::newRow("case and punctuation ignored, corrected spelling kept")
            << "Hello, world" << "hello world!" << QStringList{"=hello", "=world!"};
        QTest::newRow("empty user text") << "" << "I went." << QStringList{"+I", "+went."};
        QTest::newRow("empty corrected text") << "I go" << "" << QStringList{"-I", "-go"};
        QTest::newRow("both empty") << "" << "" << QStringList{};
        QTest::newRow("runs of spaces") << "  I   go  " << "I  went" << QStringList{"=I", "-go", "+went"};
        QTest::newRow("line break separates words") << "I go\nhome" << "I go home"
                                                    << QStringList{"=I", "=go", "=home"};
        // Spaces and line breaks part words, a tab doesn't, so "go" and "home" around it are one
        // word and match neither corrected word.
        QTest::newRow("tab stays inside a word") << "I go\thome" << "I go home"
                                                 << QStringList{"=I", "-go\thome", "+go", "+home"};
        // With punctuation ignored nothing is left of either word, so they count as equal.
        QTest::newRow("punctuation-only words match") << "wait ... what" << "wait -- what"
                                                      << QStringList{"=wait", "=--", "=what"};
        // The dollar sign is a symbol and stays in the comparison, so "$5" and "5" differ.
        QTest::newRow("symbols are not punctuation") << "$5" << "5" << QStringList{"-$5", "+5"};
        QTest::newRow("decomposed equals composed") << u"gu\u0308zel day"_qs << u"G\u00FCzel day"_qs
                                                    << QStringList{u"=G\u00FCzel"_qs, "=day"};
        // İ keeps its dot as a combining mark when lowered and ı is another letter altogether, so
        // the two words must not match.
        QTest::newRow("dotted capital I is not dotless")
            << u"\u0130yi"_qs << u"\u0131yi"_qs << QStringList{u"-\u0130yi"_qs, u"+\u0131yi"_qs};
        QTest::newRow("emoji words") << u"I love it \U0001F600"_qs << u"I love it! \U0001F600"_qs
                                     << QStringList{"=I", "=love", "=it!", u"=\U0001F600"_qs};
    }
    void diff()
    {
        QFETCH(QString, text);
        QFETCH(QString, corrected);
        QFETCH(QStringList, tokens);
        QCOMPARE(render(WordDiff::diff(text, corrected)), tokens);
    }

    // The difference as the panel lays it out: a space between tokens, or the line
    // breaks a token carries; "-" marks a removed word, "+" an added one.
    void keepsTheCorrectedTextsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a replacement on each line") << "I go home.\nShe go too.\nBye" << "I went home.\nShe goes too.\nBye"
                                                    << "I -go +went home.\nShe -go +goes too.\nBye";
        // The break goes to the first token of the new line, which is the removed word; the added
        // word follows after a space. Had it stayed with "Y", the removed "X" would hang at the
        // end of the line above.
        QTest::newRow("a line's first word replaced") << "a b\nX c" << "a b\nY c" << "a b\n-X +Y c";
        QTest::newRow("a line's first word kept in another case") << "I am here.\nyou is late" << "I am here.\nYou are late"
                                                                   << "I am here.\nYou -is +are late";
        // The removed word ended a line in the user's text, so it stays on that line and the break
        // goes to "Good".
        QTest::newRow("a line's last word removed") << "I like it very.\nGood" << "I like it.\nGood"
                                                    << "I like it. -very.\nGood";
        // The corrected text has a single break. The removed line takes it, so "Bye." follows on
        // the same line and no break is made up.
        QTest::newRow("a whole line removed") << "Hi.\nBu zor.\nBye." << "Hi.\nBye." << "Hi.\n-Bu -zor. Bye.";
        // An empty line is two breaks before one token.
        QTest::newRow("an empty line") << "Hi,\n\nI go home." << "Hi,\n\nI went home." << "Hi,\n\nI -go +went home.";
        QTest::newRow("CR LF is one break") << "a\r\nb c" << "a\r\nb d" << "a\nb -c +d";
        QTest::newRow("a line added") << "Hi" << "Hi\nBye" << "Hi\n+Bye";
        // A break found only in the user's text is dropped; the layout follows the corrected text.
        QTest::newRow("lines joined in the answer") << "I go\nhome" << "I went home" << "I -go +went home";
        QTest::newRow("a line break added") << "I go home" << "I went\nhome" << "I -go +went\nhome";
        QTest::newRow("leading break") << "a" << "\na" << "\na";
    }
    void keepsTheCorrectedTextsLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, corrected);
        QFETCH(QString, shown);
        QString laidOut;
        const QList<WordDiff::Token> tokens = WordDiff::diff(text, corrected);
        for (const WordDiff::Token &token : tokens) {
            // Breaks take the place of the space, and they count before the first token too, as
            // the last row needs.
            if (token.breaksBefore > 0)
                laidOut += QString(token.breaksBefore, u'\n');
            else if (!laidOut.isEmpty())
                laidOut += u' ';
            laidOut += (token.kind == Kind::removed ? "-" : token.kind == Kind::added ? "+" : "") + token.text;
        }
        QCOMPARE(laidOut, shown);
        // The reference walk places them the same way.
        QCOMPARE(QuadraticWordDiff::diff(text, corrected), tokens);
    }

    // The fast walk gives exactly what the full table gives, ties included.
    void sameAsFullTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("corrected");
        QTest::newRow("swap") << "a b" << "b a";
        // Either "y" could be the one dropped at the same cost, so only the tie rule decides.
        QTest::newRow("repeated word, one dropped") << "y y" << "y";
        QTest::newRow("repeated word, one added") << "y" << "Y y.";
        QTest::newRow("rotation") << "a b c d" << "b c d a";
        QTest::newRow("reversal") << "a b c d e" << "e d c b a";
        QTest::newRow("interleaved repeats") << "a b a b a" << "b a b a b";
        QTest::newRow("several replacements") << "the cat sat on a mat today" << "a cat sits on the mat now";
        QTest::newRow("nothing in common") << "one two three" << "four five";
        QTest::newRow("only insertions") << "go home" << "I go to my home now";
        QTest::newRow("only removals") << "I go to my home now" << "go home";
        QTest::newRow("one side empty") << "" << "a a b";
        QTest::newRow("punctuation words") << "... a , b" << "-- b a !";
    }
    void sameAsFullTable()
    {
        QFETCH(QString, text);
        QFETCH(QString, corrected);
        QCOMPARE(render(WordDiff::diff(text, corrected)), render(QuadraticWordDiff::diff(text, corrected)));
        // The swapped direction turns every removal into an addition, which tests the tie rule
        // from the other side with the same rows.
        QCOMPARE(render(WordDiff::diff(corrected, text)), render(QuadraticWordDiff::diff(corrected, text)));
    }

    // Random texts over a few words, so that ties and repeats are frequent.
    void sameAsFullTableOnRandomTexts()
    {
        // A fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(20261216);
        // "b" and "B." match each other, so the six entries are only five different words to the
        // diff.
        const QStringList vocabulary{"a", "b", "B.", "c", "d,", "e"};
        const auto sentence = [&] {
            QStringList words;
            // The upper bound is left out: 0 to 13 words, so empty texts come up as well.
            const int count = random.bounded(0, 14);
            for (int k = 0; k < count; ++k)
                words.append(vocabulary[random.bounded(int(vocabulary.size()))]);
            return words.join(QLatin1Char(' '));
        };
        for (int round = 0; round < 2000; ++round) {
            const QString text = sentence();
            const QString corrected = sentence();
            QCOMPARE(render(WordDiff::diff(text, corrected)), render(QuadraticWordDiff::diff(text, corrected)));
        }
    }

    // Texts that differ by more edits than the walk keeps every layer for (about 4,000):
    // it keeps some and computes the others again, with the same result.
    void sameAsFullTablePastTheKeptLayers()
    {
        QRandomGenerator random(20261217);
        const auto sentence = [&](const QStringList &vocabulary) {
            QStringList words;
            for (int k = 0; k < 3000; ++k)
                words.append(vocabulary[random.bounded(int(vocabulary.size()))]);
            return words.join(QLatin1Char(' '));
        };
        // Only "a" is in both lists, about one word in five. Of 3000 words some 600 on each side
        // can match, which leaves roughly 6000 - 2 * 600 = 4800 edits, enough to go past the kept
        // layers.
        const QString text = sentence({"a", "b", "c", "d", "e"});
        const QString corrected = sentence({"a", "f", "g", "h", "i"});
        const QList<WordDiff::Token> tokens = WordDiff::diff(text, corrected);
        const auto edits = std::count_if(tokens.cbegin(), tokens.cend(),
                                         [](const WordDiff::Token &token) { return token.kind != WordDiff::Kind::same; });
        // Guards the test itself: with other texts or a lower edit count the rows could stay
        // within the kept layers and prove nothing about the recomputed ones.
        QVERIFY2(edits > 4200, qPrintable(QString::number(edits)));
        QCOMPARE(render(tokens), render(QuadraticWordDiff::diff(text, corrected)));
    }

    void limit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<int>("maxEdits");
        QTest::addColumn<bool>("given");
        // A limit of 0 is valid and still gives tokens when no word differs.
        QTest::newRow("identical, no edits allowed") << "a b c" << "a b c" << 0 << true;
        // A replacement counts as one removal and one addition, so 2 is just enough and 1, in the
        // next row, is not.
        QTest::newRow("one replacement is two edits") << "I go home" << "I went home" << 2 << true;
        QTest::newRow("one edit short") << "I go home" << "I went home" << 1 << false;
        // Three removals and three additions make 6 edits; a limit of 5 gives no result at all,
        // not a partial one.
        QTest::newRow("everything replaced") << "a b c" << "d e f" << 5 << false;
        QTest::newRow("everything replaced, enough") << "a b c" << "d e f" << 6 << true;
    }
    void limit()
    {
        QFETCH(QString, text);
        QFETCH(QString, corrected);
        QFETCH(int, maxEdits);
        QFETCH(bool, given);
        const auto tokens = WordDiff::diff(text, corrected, maxEdits);
        QCOMPARE(tokens.has_value(), given);
        // The limit only decides whether there is an answer; the answer itself must be the
        // unlimited one.
        if (tokens)
            QCOMPARE(render(*tokens), render(WordDiff::diff(text, corrected)));
    }

    void score_data()
    {
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("attempt");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("right");
        QTest::addColumn<QStringList>("missed");
        QTest::addColumn<QString>("line");
        // Two places were corrected, "goes" and "the". The attempt has both, and its small "she"
        // costs nothing.
        QTest::newRow("all reproduced") << "She go to market" << "she goes to the market." << "She goes to the market."
                                        << 2 << 2 << QStringList{} << "All 2 right";
        // A run counts as right only when all its words are there. "very" was written but "much"
        // wasn't, so the run fails and only the lacking word is listed.
        QTest::newRow("part of a run lacking") << "I like it" << "I really like it very" << "I really like it very much"
                                               << 2 << 1 << QStringList{"much"} << "1 of 2 right, missed: much";
        // "went to" replaces "go" as one run, so the total is 1 although two words are new.
        QTest::newRow("replacement and insertion are one run")
            << "I go school" << "I went school" << "I went to school" << 1 << 0 << QStringList{"to"}
            << "0 of 1 right, missed: to";
        // With nothing to correct both counts are 0, which reads "Right" and not "0 of 0".
        QTest::newRow("nothing to correct") << "All good here" << "whatever" << "All good here" << 0 << 0
                                            << QStringList{} << "Right";
        // A single correction is worded "Right" too; the form "All 2 right" needs more than one.
        QTest::newRow("one correction reproduced") << "I go home" << "I went home" << "I went home" << 1 << 1
                                                   << QStringList{} << "Right";
        // "to" was written and isn't listed, but its run still fails for lack of "goes". Missed
        // words keep their punctuation, so "day." has its full stop.
        QTest::newRow("several missed, punctuation as written")
            << "He go school every days" << "He go to school every days" << "He goes to school every day."
            << 2 << 0 << QStringList{"goes", "day."} << "0 of 2 right, missed: goes, day.";
        // The attempt also lacks "I", "to" and "school", but the user's first text had those
        // right, so only "today" is counted.
        QTest::newRow("lacking words outside runs do not count")
            << "I went to school" << "went" << "I went to school today" << 1 << 0 << QStringList{"today"}
            << "0 of 1 right, missed: today";
        QTest::newRow("empty attempt") << "I go" << "" << "I went" << 1 << 0 << QStringList{"went"}
                                       << "0 of 1 right, missed: went";
        // Neighbouring lacking words make one entry. The "%1" must come out untouched: if it were
        // put into a template and filled by a later arg() call, it would be taken for a
        // placeholder.
        QTest::newRow("percent signs are kept as written") << "save" << "" << "save %1 now" << 1 << 0
                                                           << QStringList{"%1 now"} << "0 of 1 right, missed: %1 now";
    }
    void score()
    {
        QFETCH(QString, original);
        QFETCH(QString, attempt);
        QFETCH(QString, corrected);
        QFETCH(int, total);
        QFETCH(int, right);
        QFETCH(QStringList, missed);
        QFETCH(QString, line);
        const RetryScore result = RetryScore::score(original, attempt, corrected);
        QCOMPARE(result.total, total);
        QCOMPARE(result.right, right);
        QCOMPARE(result.missed, missed);
        QCOMPARE(result.line(), line);
        // Equal counts mean perfect, which includes 0 of 0.
        QCOMPARE(result.isPerfect(), total == right);
    }
};

FEXLO_TEST(WordDiffTest)
#include "WordDiffTest.moc"
