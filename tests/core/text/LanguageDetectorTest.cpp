/*
 * Checks how a text is told apart as English, Turkish or a mix, and which words each part
 * receives. Tables of hand-picked texts pin the sentence cuts, the share of Turkish words, the
 * folding and the word splitting. A seeded random run then holds the detector against
 * PlainLanguageDetector as its reference, so a change of rule has to reach both detectors and the
 * rows here. The last tests guard the built-in tables and their use from several threads.
 */
#include "core/text/LanguageDetector.h"
#include "core/text/Unicode.h"
#include "tests/support/PlainLanguageDetector.h"
#include "tests/support/TestRegistry.h"

#include <QRandomGenerator>
#include <QThread>

using LanguageDetector::Split;

// Lets a data table carry a Split in its columns. The macro specialises a Qt template, so it
// stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Split)

namespace {

Split split(InputMode mode, const QString &english, const QString &turkish)
{
    return Split{mode, english, turkish};
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// first, then its partner runs once per row.
class LanguageDetectorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Unless the text is mixed, all of it lands in one part, trimmed at the ends but otherwise
    // unchanged. In a mixed text the end marks go, and the pieces of one language are joined with
    // ". ".
    void detect_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Split>("expected");
        QTest::newRow("empty") << "" << split(InputMode::check, "", "");
        QTest::newRow("blank") << " \n\t \n" << split(InputMode::check, "", "");
        QTest::newRow("one english word") << "Hello" << split(InputMode::check, "Hello", "");
        QTest::newRow("english, trimmed") << "\n  I go to school.  \n" << split(InputMode::check, "I go to school.", "");
        QTest::newRow("turkish by letters") << u"Şimdi çok yorgunum"_qs
                                            << split(InputMode::say, "", u"Şimdi çok yorgunum"_qs);
        QTest::newRow("english then turkish") << u"I am tired. Şimdi çok yorgunum."_qs
                                              << split(InputMode::mixed, "I am tired", u"Şimdi çok yorgunum"_qs);
        QTest::newRow("apostrophe keeps the word") << "I can't go. Ben de gelmek istiyorum!"
                                                   << split(InputMode::mixed, "I can't go", "Ben de gelmek istiyorum");
        // There is no Turkish sentence here: the marker alone makes the text mixed, and the
        // Turkish part stays empty.
        QTest::newRow("marker makes it mixed") << "I want to go home yani"
                                               << split(InputMode::mixed, "I want to go home yani", "");
        // Markers are found as plain substrings, so yani matches within yanik.
        QTest::newRow("marker inside a word") << "I want a yanik toast" << split(InputMode::mixed, "I want a yanik toast", "");
        QTest::newRow("folded marker") << u"I mean this. Demek İstediğim"_qs
                                       << split(InputMode::mixed, "I mean this", u"Demek İstediğim"_qs);
        // A lone "Yes" is too short to count as an English sentence, so the whole text goes to the
        // Turkish part, full stop included.
        QTest::newRow("one-word english sentence is not english")
            << "Yes. Evet tamam" << split(InputMode::say, "", "Yes. Evet tamam");
        // One word of two is Turkish, a score of 0.5. Half is already enough for say; the next
        // row's 0.25 is not.
        QTest::newRow("exactly one half is turkish") << "ve and" << split(InputMode::say, "", "ve and");
        QTest::newRow("a quarter is english") << "I love you ve" << split(InputMode::check, "I love you ve", "");
        // canım is one word of three, and a score of 1/3 still leaves the first sentence English.
        // The second one makes the text mixed.
        QTest::newRow("one third is still an english sentence")
            << u"Hello my canım. Bugün çok güzel"_qs
            << split(InputMode::mixed, u"Hello my canım"_qs, u"Bugün çok güzel"_qs);
        // Parentheses, end marks and the line break cut this into "We met", "dün akşam", "it was
        // fun" and "Çok güzel bir gündü", with the semicolon dropped. Each language then joins its
        // own pieces in text order.
        QTest::newRow("cut characters and joins")
            << u"We met (dün akşam); it was fun!\nÇok güzel bir gündü?"_qs
            << split(InputMode::mixed, "We met. it was fun", u"dün akşam. Çok güzel bir gündü"_qs);
        QTest::newRow("crlf line ends")
            << u"I am tired.\r\nŞimdi çok yorgunum"_qs
            << split(InputMode::mixed, "I am tired", u"Şimdi çok yorgunum"_qs);
        // U+0327 is a combining cedilla after a plain s or c. Such letters count as Turkish, yet
        // the output must keep the decomposed form, since QString compares code units.
        QTest::newRow("decomposed turkish letters") << u"S\u0327imdi c\u0327ok yorgunum"_qs
                                                   << split(InputMode::say, "", u"S\u0327imdi c\u0327ok yorgunum"_qs);
        QTest::newRow("emoji do not count as words") << u"Merhaba \U0001F44B\U0001F600 arkadas"_qs
                                                    << split(InputMode::say, "", u"Merhaba \U0001F44B\U0001F600 arkadas"_qs);
        // Words with no sign of Turkish count as English whatever their script, so Cyrillic text
        // fills the English part.
        QTest::newRow("other scripts are english-like words")
            << u"Привет мой друг"_qs << split(InputMode::check, u"Привет мой друг"_qs, "");
    }
    void detect()
    {
        QFETCH(QString, text);
        QFETCH(Split, expected);
        const Split result = LanguageDetector::detect(text);
        QCOMPARE(result.mode.rawValue(), expected.mode.rawValue());
        QCOMPARE(result.english, expected.english);
        QCOMPARE(result.turkish, expected.turkish);
    }

    // The English part as its writer wrote it: a mixed text's English sentences keep their
    // end marks and line breaks; everything else is the split that detect() gives.
    void detectAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("english");
        QTest::newRow("full stop") << u"I am tired. Şimdi çok yorgunum."_qs << "I am tired.";
        QTest::newRow("Turkish first") << u"Şimdi çok yorgunum. I am tired."_qs << "I am tired.";
        QTest::newRow("marks kept as they are") << u"Are you ok?? Bence iyi. It is late!"_qs
                                                << "Are you ok?? It is late!";
        // The parentheses cut the text but are not end marks, so the English pieces join with one
        // space and no full stop.
        QTest::newRow("no sentence begun at a parenthesis")
            << u"I like it (bence çok güzel) a lot."_qs << "I like it a lot.";
        QTest::newRow("line breaks") << u"First line here.\nİkinci satır burada.\nThird line here."_qs
                                     << "First line here.\nThird line here.";
        // The semicolon separates the pieces but is dropped. In the next row the full stop is kept
        // and drawn up to the last word.
        QTest::newRow("a semicolon is no end mark") << u"It is hard ; bence zor"_qs << "It is hard";
        QTest::newRow("spaces before the mark") << u"It is hard . Bence zor"_qs << "It is hard.";
        QTest::newRow("marker only") << u"I want to go home yani"_qs << "I want to go home yani";
    }
    void detectAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(QString, english);
        // The Turkish part is taken from detect(), so rows list the English part alone. A row
        // whose text is not mixed fails at the mode check.
        const Split plain = LanguageDetector::detect(text);
        QCOMPARE(plain.mode, InputMode::mixed);
        QCOMPARE(LanguageDetector::detectAsWritten(text), split(InputMode::mixed, english, plain.turkish));
    }

    void turkishScore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("score");
        // With no words the share would be 0 / 0; the score has to be 0, not NaN.
        QTest::newRow("no words") << "123 !!" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("capital dotted I") << u"GELİYORUM"_qs << 1.0;
        QTest::newRow("suffix on a long word") << "gidiyorsun" << 1.0;
        // Five letters are one short of what the suffix rule needs, so this score comes from the
        // word list.
        QTest::newRow("suffix needs six characters") << "misin" << 1.0;  // also a listed word
        QTest::newRow("suffix alone is too short") << "lerim" << 0.0;
        QTest::newRow("dotless i") << u"kısa"_qs << 1.0;
        QTest::newRow("two of three") << u"Şimdi çok yorgunum"_qs << 2.0 / 3.0;
        QTest::newRow("folded listed words") << "NASIL Gorusuruz" << 1.0;
        QTest::newRow("half") << "ve and" << 0.5;
        QTest::newRow("quarter") << "I love you ve" << 0.25;
        QTest::newRow("circumflex is not turkish by letter") << u"hâlâ"_qs << 0.0;
        QTest::newRow("digits and hyphens separate") << "e-mail 2day" << 0.0;
    }
    void turkishScore()
    {
        QFETCH(QString, text);
        QFETCH(double, score);
        // QCOMPARE compares doubles with a relative tolerance, so 2.0 / 3.0 need not match to the
        // last bit, while an expected 0.0 accepts only zero.
        QCOMPARE(LanguageDetector::turkishScore(text), score);
    }

    void fold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("dotless and dotted capitals") << u"IŞIK İçin"_qs << "isik icin";
        QTest::newRow("breve and dotless") << u"Çağrı"_qs << "cagri";
        QTest::newRow("all lower letters") << u"çğıöşü"_qs << "cgiosu";
        QTest::newRow("all upper letters") << u"ÇĞIİÖŞÜ"_qs << "cgiiosu";
        // Each letter's separate combining mark folds away with it, so six code units become
        // three.
        QTest::newRow("decomposed letters") << u"S\u0327u\u0308G\u0306"_qs << "sug";
        QTest::newRow("other accents stay") << u"Âlî Café"_qs << u"âlî café"_qs;
        QTest::newRow("emoji and digits stay") << u"Selam \U0001F44B 42"_qs << u"selam \U0001F44B 42"_qs;
    }
    void fold()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(LanguageDetector::fold(text), folded);
    }

    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("ascii apostrophe joins") << "I can't go" << QStringList{"I", "can't", "go"};
        QTest::newRow("typographic apostrophe splits") << u"can\u2019t"_qs << QStringList{"can", "t"};
        QTest::newRow("hyphen splits") << "e-mail" << QStringList{"e", "mail"};
        QTest::newRow("digits split") << "abc123def" << QStringList{"abc", "def"};
        QTest::newRow("decomposed letter stays whole") << u"gu\u0308zel!"_qs << QStringList{u"gu\u0308zel"_qs};
        // Vowel signs are combining marks, not letters, so splitting at every non-letter would
        // break these words apart.
        QTest::newRow("devanagari vowel signs") << u"हिन्दी भाषा"_qs << QStringList{u"हिन्दी"_qs, u"भाषा"_qs};
        QTest::newRow("emoji separate") << u"hi\U0001F600there"_qs << QStringList{"hi", "there"};
        QTest::newRow("nothing") << " .,;" << QStringList{};
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(LanguageDetector::words(text), words);
    }

    // The split, the words, the score and the grapheme count take shortcuts on ASCII
    // text and judge each distinct word once: on texts built at random from pieces that
    // touch every rule (cuts, CR LF, marks after a cut, decomposed and dotted letters,
    // markers, suffixes, emoji, a lone surrogate), they give what the plain walk gives.
    void matchesThePlainWalk()
    {
        // Pieces are glued without separators, so a combining mark can follow a space or an emoji,
        // and "\r" can meet "\n" by chance.
        const QStringList pieces{
            "I",        "go",       "school",      "can't",      "'",         " ",          "  ",
            ".",        "!",        "?",           ";",          "(",         ")",          "\n",
            "\r\n",     "\r",       "\t",          "-",          "42",        "ve",         "bir",
            "yani",     "demek",    "istedigim",   "gidiyorsun", "lerim",     "NASIL",      u"çok"_qs,
            u"Şimdi"_qs, u"İSTEDİĞİM"_qs, u"S\u0327imdi"_qs, u"gu\u0308zel"_qs, u"\u0301"_qs, u"\u0345"_qs,
            u"ı"_qs,    u"hâlâ"_qs,  u"café"_qs,     u"\u2019"_qs, u"\U0001F600"_qs, u"Привет"_qs,
            QString(QChar(0xD800)), u"\u00A0"_qs, u"\u2028"_qs,
        };
        // The fixed seed builds the same texts on every run, so a reported round can be
        // reproduced. Adding or reordering pieces changes the texts.
        QRandomGenerator random(20261216);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            // The upper bound is exclusive, which gives 1 to 39 pieces and never an empty text.
            const int length = int(random.bounded(1, 40));
            for (int k = 0; k < length; ++k)
                text += pieces[random.bounded(pieces.size())];
            const QString row = QStringLiteral("round %1: \"%2\"").arg(round).arg(text);
            const Split fast = LanguageDetector::detect(text);
            const Split plain = PlainLanguageDetector::detect(text);
            QVERIFY2(fast.mode == plain.mode, qPrintable(row));
            QVERIFY2(fast.english == plain.english, qPrintable(row));
            QVERIFY2(fast.turkish == plain.turkish, qPrintable(row));
            // The split as written differs only in a mixed text's English part.
            const Split written = LanguageDetector::detectAsWritten(text);
            QVERIFY2(written.mode == fast.mode && written.turkish == fast.turkish
                         && (fast.mode == InputMode::mixed || written.english == fast.english),
                     qPrintable(row));
            QVERIFY2(LanguageDetector::words(text) == PlainLanguageDetector::words(text), qPrintable(row));
            QVERIFY2(LanguageDetector::turkishScore(text) == PlainLanguageDetector::turkishScore(text), qPrintable(row));
            QVERIFY2(Unicode::graphemeCount(text) == PlainLanguageDetector::graphemeCount(text), qPrintable(row));
        }
    }

    void tablesHoldTheirEntries()
    {
        QCOMPARE(LanguageDetector::turkishLetters().size(), 12);
        QCOMPARE(LanguageDetector::turkishWords().size(), 109);
        QCOMPARE(LanguageDetector::turkishSuffixes().size(), 13);
        QCOMPARE(LanguageDetector::intentMarkers().size(), 6);
        // Words are looked up in folded form, so an entry that is not its own fold, such as one
        // with ş, could never match.
        for (const QString &word : LanguageDetector::turkishWords())
            QCOMPARE(LanguageDetector::fold(word), word);
    }

    void tablesAreSafeOnConcurrentFirstUse()
    {
        QList<QThread *> threads;
        QAtomicInt sayCount = 0;
        for (int k = 0; k < 8; ++k) {
            threads.append(QThread::create([&] {
                if (LanguageDetector::detect(u"Şimdi gidiyorum"_qs).mode == InputMode::say)
                    sayCount.fetchAndAddRelaxed(1);
            }));
        }
        for (QThread *thread : threads)
            thread->start();
        // wait() comes before delete and before sayCount leaves scope. It also makes each thread's
        // relaxed increment visible to the final read.
        for (QThread *thread : threads) {
            thread->wait();
            delete thread;
        }
        QCOMPARE(sayCount.loadRelaxed(), 8);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class definition.
FEXLO_TEST(LanguageDetectorTest)
#include "LanguageDetectorTest.moc"
