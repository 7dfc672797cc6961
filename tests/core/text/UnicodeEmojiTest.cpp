/*
 * Checks which stretches of a text are reported as emoji. Each row gives a text and the expected
 * runs as pairs of start and end offset, counted in UTF-16 units with the end left out, and the
 * single slot compares the whole list. The rows go from single characters to sequences built with
 * variation selectors, joiners, modifiers and tags, then to broken surrogates.
 */
#include "core/text/Unicode.h"
#include "tests/support/TestRegistry.h"

using Runs = QList<std::pair<qsizetype, qsizetype>>;

// Which characters are drawn with the emoji font: the ones shown as emoji by default or
// asked for as emoji, never a symbol that is text by default (the keycaps' "↩").
class UnicodeEmojiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emojiRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Runs>("runs");
        QTest::newRow("empty") << QString() << Runs{};
        QTest::newRow("letters, digits, signs") << QStringLiteral("Call me at 10 #1 * ok?") << Runs{};
        // Ten units of text come first, so the run starts at 10. The thumb lies outside the Basic
        // Plane and takes two units, which gives 12.
        QTest::newRow("Turkish letters then an emoji") << QStringLiteral("\u00C7ok g\u00FCzel \U0001F44D") << Runs{{10, 12}};
        QTest::newRow("emoji by default") << QStringLiteral("a\U0001F600b") << Runs{{1, 3}};
        QTest::newRow("neighbours are one run") << QStringLiteral("\U0001F600\U0001F603!") << Runs{{0, 4}};
        QTest::newRow("a space parts runs") << QStringLiteral("\U0001F600 \U0001F603") << Runs{{0, 2}, {3, 5}};
        QTest::newRow("in the Basic Plane") << QStringLiteral("\u231A\u2705") << Runs{{0, 2}};
        QTest::newRow("text by default stays text") << QStringLiteral("\u21A9 Return \u00A9\u00AE\u2122 \u263A \u2764") << Runs{};
        // U+FE0F asks for the emoji form and belongs to the run: one unit for the arrow, one for
        // the selector.
        QTest::newRow("text by default with U+FE0F") << QStringLiteral("\u21A9\uFE0F \u263A\uFE0F") << Runs{{0, 2}, {3, 5}};
        QTest::newRow("emoji by default with U+FE0E") << QStringLiteral("\u231A\uFE0E") << Runs{};
        // The combining keycap U+20E3 makes a run of its base with or without U+FE0F: three units
        // for the first, two for the second.
        QTest::newRow("keycaps") << QStringLiteral("#\uFE0F\u20E3 1\u20E3") << Runs{{0, 3}, {4, 6}};
        QTest::newRow("a digit with U+FE0F") << QStringLiteral("1\uFE0F2") << Runs{{0, 2}};
        QTest::newRow("flags") << QStringLiteral("\U0001F1F9\U0001F1F7\U0001F1EC\U0001F1E7") << Runs{{0, 8}};
        // The black flag, five tag letters and the closing tag are seven characters of two units
        // each, so the run is 14 long and leaves the full stop out.
        QTest::newRow("a tag sequence flag")
            << QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F.") << Runs{{0, 14}};
        QTest::newRow("skin tone") << QStringLiteral("\U0001F44D\U0001F3FD") << Runs{{0, 4}};
        // The modifier turns the hand into an emoji without U+FE0F: one unit plus two.
        QTest::newRow("skin tone on a text-default base") << QStringLiteral("\u261D\U0001F3FB") << Runs{{0, 3}};
        QTest::newRow("family") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467") << Runs{{0, 8}};
        // Neither part is an emoji by default; the joiner between them makes the sequence one: 2 +
        // 1 + 2 units.
        QTest::newRow("joined text-default characters") << QStringLiteral("\U0001F441\u200D\U0001F5E8") << Runs{{0, 5}};
        QTest::newRow("heart on fire") << QStringLiteral("\u2764\uFE0F\u200D\U0001F525") << Runs{{0, 5}};
        // The joiner has no emoji after it, so the run ends before it at 2.
        QTest::newRow("a joiner before a letter") << QStringLiteral("\U0001F600\u200Da") << Runs{{0, 2}};
        // A digit can't begin a joined sequence, and the heart alone is text by default.
        QTest::newRow("digits are not joined") << QStringLiteral("1\u200D\u2764") << Runs{};
        // Half a pair is passed over as one unit, and the scan goes on to find the real emoji at
        // 2.
        QTest::newRow("a lone surrogate") << (QString(QChar(0xD83D)) + QStringLiteral("a\U0001F600")) << Runs{{2, 4}};
        QTest::newRow("a high surrogate at the end") << (QStringLiteral("\U0001F600") + QChar(0xD83D)) << Runs{{0, 2}};
    }
    void emojiRuns()
    {
        QFETCH(QString, text);
        QFETCH(Runs, runs);
        QCOMPARE(Unicode::emojiRuns(text), runs);
    }
};

FEXLO_TEST(UnicodeEmojiTest)
#include "UnicodeEmojiTest.moc"
