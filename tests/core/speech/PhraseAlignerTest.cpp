/*
 * Tests how a sentence is cut into words and short phrases, how phrases from the service are laid
 * over the text, and how a phrase is looked up by time or by text range. Offsets count UTF-16
 * units, and a range stops before its end offset. The timed helper ties a word's times to its
 * index, so expected times can be worked out by hand. In the table tests a slot ending in _data
 * fills the rows and its partner fetches them, so both must agree on column names and types.
 */
#include "core/speech/PhraseAligner.h"
#include "tests/support/TestRegistry.h"

Q_DECLARE_METATYPE(std::optional<qsizetype>)

namespace {

QStringList texts(const QList<AlignedPhrase> &phrases)
{
    QStringList out;
    for (const AlignedPhrase &phrase : phrases)
        out << phrase.en;
    return out;
}

// Words of the text with times: word i spans i*100 .. i*100+90 ms.
QList<SpokenWord> timed(const QString &text)
{
    QList<SpokenWord> words = PhraseAligner::words(text);
    // The 10 ms gap between words shows which word a phrase took its time from: 490 is the end of
    // word 4, 500 the start of word 5.
    for (qsizetype i = 0; i < words.size(); ++i) {
        words[i].startMs = i * 100;
        words[i].endMs = i * 100 + 90;
    }
    return words;
}

// Text, meaning and end time keep their defaults, so the lookups tested with these phrases rest on
// start time or range.
AlignedPhrase at(qsizetype location, qsizetype length, qint64 startMs)
{
    AlignedPhrase phrase;
    phrase.range = TextRange{location, length};
    phrase.startMs = startMs;
    return phrase;
}

} // namespace

class PhraseAlignerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void words()
    {
        QCOMPARE(PhraseAligner::words("Hello, world!"), (QList<SpokenWord>{{"Hello", 0, 0, 0, 5}, {"world", 0, 0, 7, 12}}));
        // An apostrophe or a point inside a word keeps it whole, while the lone dash at 11 yields
        // no word, so the offsets jump from 10 to 13.
        QCOMPARE(PhraseAligner::words(QString::fromUtf8("Don't stop — 3.5 km")),
                 (QList<SpokenWord>{{"Don't", 0, 0, 0, 5}, {"stop", 0, 0, 6, 10}, {"3.5", 0, 0, 13, 16}, {"km", 0, 0, 17, 19}}));
        QVERIFY(PhraseAligner::words("  ... !").isEmpty());
    }

    void chunk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("phrases");
        // "and" opens a new phrase because five words stand before it; in the next row "to" comes
        // after just two words and the phrase goes on.
        QTest::newRow("break word after five") << "I went to the shop and bought milk." << QStringList{"I went to the shop", "and bought milk."};
        QTest::newRow("early break word doesn't break") << "We go to school" << QStringList{"We go to school"};
        QTest::newRow("comma after one word") << "Yes, I agree." << QStringList{"Yes, I agree."};
        QTest::newRow("comma after two words") << "Yes indeed, I agree with you." << QStringList{"Yes indeed,", "I agree with you."};
        QTest::newRow("seven plain words") << "one two three four five six seven" << QStringList{"one two three four five six seven"};
        // Seven words stay whole while eight split into six and two, so neither row leaves a
        // single word on its own.
        QTest::newRow("eight plain words") << "one two three four five six seven eight" << QStringList{"one two three four five six", "seven eight"};
        QTest::newRow("one word") << "Hello" << QStringList{"Hello"};
        QTest::newRow("no words") << "" << QStringList{};
        // The full stop ends the phrase, but the quote mark right after it is still taken in, so
        // the second phrase starts at "Then".
        QTest::newRow("closing quote joins") << "He said \"stop now.\" Then left quietly." << QStringList{"He said \"stop now.\"", "Then left quietly."};
        QTest::newRow("dash breaks") << QString::fromUtf8("Wait here — I will come back") << QStringList{"Wait here", "I will come back"};
    }

    void chunk()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, phrases);
        const QList<AlignedPhrase> chunks = PhraseAligner::chunk(text, PhraseAligner::words(text));
        QCOMPARE(texts(chunks), phrases);
        for (const AlignedPhrase &phrase : chunks) {
            QCOMPARE(text.mid(phrase.range.location, phrase.range.length), phrase.en);
            QCOMPARE(phrase.id(), phrase.range.location);
            QVERIFY(!phrase.tr);
        }
    }

    void chunkTimesComeFromItsWords()
    {
        const QString text = "I went to the shop and bought milk.";
        const auto chunks = PhraseAligner::chunk(text, timed(text));
        QCOMPARE(chunks.size(), 2);
        // "shop" is word 4, so the first phrase ends at 4 * 100 + 90; the second runs from word 5
        // at 500 to the end of word 7 at 790.
        QCOMPARE(chunks.at(0).startMs, 0);
        QCOMPARE(chunks.at(0).endMs, 490);
        QCOMPARE(chunks.at(1).startMs, 500);
        QCOMPARE(chunks.at(1).endMs, 790);
    }

    // Words from the service whose offsets don't fit the text are left out instead of
    // cutting the text at a wrong place.
    void chunkLeavesOutWordsThatDoNotFit()
    {
        // The emoji takes units 3 and 4, which puts "there" at 6 to 11, the end of the text.
        const QString text = QString::fromUtf8("Hi 😀 there");
        const QList<SpokenWord> words{
            {"Hi", 0, 90, 0, 2},
            {"bad", 100, 190, 4, 5},     // inside the emoji's surrogate pair
            {"far", 200, 290, 9, 400},   // beyond the text
            {"neg", 300, 390, -3, 2},    // before it
            {"there", 400, 490, 6, 11},
        };
        const auto chunks = PhraseAligner::chunk(text, words);
        QCOMPARE(texts(chunks), QStringList{QString::fromUtf8("Hi 😀 there")});
        QCOMPARE(chunks.at(0).endMs, 490);
        // Trailing units stop before a surrogate, so a phrase never ends inside a pair.
        const QString emojiEnd = QString::fromUtf8("ok😀 go");
        // The emoji follows "ok" without a space, so taking in trailing units up to the next space
        // would run into the pair at offset 2.
        const auto tail = PhraseAligner::chunk(emojiEnd, {{"ok", 0, 0, 0, 2}});
        QCOMPARE(texts(tail), QStringList{"ok"});
    }

    void place_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<ServerPhrase>>("service");
        QTest::addColumn<QList<AlignedPhrase>>("placed");
        const QString shop = "I went to the shop and bought milk.";
        auto phrase = [](QString en, TextRange range, qint64 start, qint64 end, std::optional<QString> tr = {}) {
            return AlignedPhrase{en, tr, start, end, range};
        };
        // Meanings are trimmed, and one that is blank after trimming becomes none. The second
        // range is 19 to 34, without the full stop, because the service's phrase has none.
        QTest::newRow("found in order with meanings")
            << shop << QList<ServerPhrase>{{"I went to the shop", QString(" dükkana gittim\n"), {}, {}, {}, {}}, {"and bought milk", QString("  "), {}, {}, {}, {}}}
            << QList<AlignedPhrase>{phrase("I went to the shop", {0, 18}, 0, 490, QString::fromUtf8("dükkana gittim")),
                                    phrase("and bought milk", {19, 15}, 500, 790)};
        // The range 2 to 6 fits the text, so it wins over the service's wording: the result reads
        // "went" and takes the times of word 1.
        QTest::newRow("valid range kept, text's own words")
            << shop << QList<ServerPhrase>{{"something else", {}, {}, {}, 2, 6}}
            << QList<AlignedPhrase>{phrase("went", {2, 4}, 100, 190)};
        QTest::newRow("empty range searched instead")
            << shop << QList<ServerPhrase>{{"shop", {}, {}, {}, 5, 5}}
            << QList<AlignedPhrase>{phrase("shop", {14, 4}, 400, 490)};
        // The end is not clamped to the text: that would give 30 to 35 with the full stop, while
        // the search gives 30 to 34.
        QTest::newRow("range beyond the text searched instead")
            << shop << QList<ServerPhrase>{{"milk", {}, {}, {}, 30, 99}}
            << QList<AlignedPhrase>{phrase("milk", {30, 4}, 700, 790)};
        QTest::newRow("negative start searched instead")
            << shop << QList<ServerPhrase>{{"milk", {}, {}, {}, -4, 3}}
            << QList<AlignedPhrase>{phrase("milk", {30, 4}, 700, 790)};
        // The second search starts after the first match, so it passes over offset 0 and lands at
        // 12, which is word 3 at 300 ms.
        QTest::newRow("same phrase twice lands in order")
            << "the cat and the dog" << QList<ServerPhrase>{{"the", {}, {}, {}, {}, {}}, {"the", {}, {}, {}, {}, {}}}
            << QList<AlignedPhrase>{phrase("the", {0, 3}, 0, 90), phrase("the", {12, 3}, 300, 390)};
        QTest::newRow("case and accents ignored")
            << QString::fromUtf8("Café au lait, s'il vous plaît") << QList<ServerPhrase>{{"CAFE AU LAIT", {}, {}, {}, {}, {}}}
            << QList<AlignedPhrase>{phrase(QString::fromUtf8("Café au lait"), {0, 12}, 0, 290)};
        QTest::newRow("missing phrase left out, cursor stays")
            << shop << QList<ServerPhrase>{{"bread", {}, {}, {}, {}, {}}, {"I went", {}, {}, {}, {}, {}}, {"", {}, {}, {}, {}, {}}}
            << QList<AlignedPhrase>{phrase("I went", {0, 6}, 0, 190)};
    }

    void place()
    {
        QFETCH(QString, text);
        QFETCH(QList<ServerPhrase>, service);
        QFETCH(QList<AlignedPhrase>, placed);
        QCOMPARE(PhraseAligner::place(service, text, timed(text)), placed);
    }

    void placeWithoutOverlappingWordsTakesTheServiceTimes()
    {
        const QString text = "plain text";
        const QList<SpokenWord> none;
        auto only = [&](ServerPhrase p) { return PhraseAligner::place({p}, text, none).value(0); };
        const auto both = only({"plain", {}, 100, 400, {}, {}});
        QCOMPARE(both.startMs, 100);
        QCOMPARE(both.endMs, 400);
        const auto neither = only({"plain", {}, {}, {}, {}, {}});
        QCOMPARE(neither.startMs, 0);
        QCOMPARE(neither.endMs, 0);
        // A missing end takes the value of the start; falling back to 0 would end the phrase
        // before it begins.
        const auto startOnly = only({"text", {}, 1200, {}, {}, {}});
        QCOMPARE(startOnly.startMs, 1200);
        QCOMPARE(startOnly.endMs, 1200);
    }

    // A range from the service that would cut a surrogate pair is not trusted: the
    // phrase is searched for instead, or left out.
    void placeNeverCutsASurrogatePair()
    {
        const QString text = QString::fromUtf8("go 😀 now");
        // Offset 4 is the emoji's second half, so 4 to 8 is refused and the search finds "now" at
        // 6.
        const auto searched = PhraseAligner::place({{"now", {}, {}, {}, 4, 8}}, text, {});
        QCOMPARE(searched.size(), 1);
        QCOMPARE(searched.at(0).range, (TextRange{6, 3}));
        // Here the end cuts the pair, and the search fails too because the text has no "zzz".
        const auto dropped = PhraseAligner::place({{"zzz", {}, {}, {}, 0, 4}}, text, {});
        QVERIFY(dropped.isEmpty());
        // Words of the service that don't fit are not used for the times either.
        const auto timedPhrase = PhraseAligner::place({{"go", {}, 50, 60, {}, {}}}, text, {{"go", 10, 20, -5, 2}});
        // 50 is the phrase's own time; the word with the bad offset would have given 10.
        QCOMPARE(timedPhrase.at(0).startMs, 50);
    }

    void indexAt_data()
    {
        QTest::addColumn<QList<AlignedPhrase>>("phrases");
        QTest::addColumn<qint64>("t");
        QTest::addColumn<std::optional<qsizetype>>("index");
        using I = std::optional<qsizetype>;
        const QList<AlignedPhrase> three{at(0, 5, 0), at(6, 5, 1000), at(12, 5, 2500)};
        QTest::newRow("empty") << QList<AlignedPhrase>() << qint64(0) << I();
        QTest::newRow("before the first") << QList<AlignedPhrase>{at(0, 5, 200), at(6, 5, 900)} << qint64(100) << I();
        // The last phrase whose start has been reached is chosen: 999 still belongs to the first,
        // 1000 to the second, and 99999 stays on the last.
        QTest::newRow("first") << three << qint64(999) << I(0);
        QTest::newRow("second") << three << qint64(1000) << I(1);
        QTest::newRow("after the last") << three << qint64(99999) << I(2);
    }

    void indexAt()
    {
        QFETCH(QList<AlignedPhrase>, phrases);
        QFETCH(qint64, t);
        QFETCH(std::optional<qsizetype>, index);
        QCOMPARE(PhraseAligner::index(t, phrases), index);
    }

    void indexContaining_data()
    {
        QTest::addColumn<TextRange>("range");
        QTest::addColumn<std::optional<qsizetype>>("index");
        using I = std::optional<qsizetype>;
        // The two phrases cover 0 to 5 and 6 to 11, which leaves unit 5 as a gap.
        QTest::newRow("inside the second") << TextRange{7, 2} << I(1);
        QTest::newRow("across two: the first") << TextRange{3, 5} << I(0);
        QTest::newRow("empty inside a phrase") << TextRange{8, 0} << I(1);
        QTest::newRow("empty at a phrase's start") << TextRange{6, 0} << I(1);
        // An empty range counts as inside at a phrase's start, 6 above, but not at its end, 11.
        QTest::newRow("empty at a phrase's end") << TextRange{11, 0} << I();
        QTest::newRow("in the gap") << TextRange{5, 1} << I();
        QTest::newRow("beyond everything") << TextRange{40, 3} << I();
    }

    void indexContaining()
    {
        QFETCH(TextRange, range);
        QFETCH(std::optional<qsizetype>, index);
        QCOMPARE(PhraseAligner::index(range, QList<AlignedPhrase>{at(0, 5, 0), at(6, 5, 100)}), index);
    }
};

FEXLO_TEST(PhraseAlignerTest)
#include "PhraseAlignerTest.moc"
