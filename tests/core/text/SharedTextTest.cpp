/*
 * Pins down how a list of shared items becomes one text of at most 1000 characters, and how word
 * differences, hints and drill lines are worded. Most slots take their cases from the _data
 * function of the same name: it declares typed columns, streams each row in that order, and the
 * slot fetches the values by name before it compares. The change tests mostly build their tokens
 * by hand, so a failure there points at the grouping of changes and not at the diff. The class
 * keeps no state, so the slots don't depend on their order.
 */
#include "core/text/PhoneText.h"
#include "core/text/SharedText.h"
#include "core/text/Unicode.h"
#include "tests/support/TestRegistry.h"

#include <QTimeZone>

using Kind = WordDiff::Kind;

namespace {

// Plain letters hold no space and no sentence mark, so a cut in such a text can only come from the
// length limit.
QString letters(int count, QChar c = u'a')
{
    return QString(count, c);
}

// `total` characters, with `mark` at 1-based position `at` and spaces at the given positions.
QString textWith(int total, int at, QChar mark, QList<int> spaces = {})
{
    QString text = letters(total);
    // A position of 0 leaves the mark out. Positions are 1-based, so 700 writes index 699 and
    // left(700) then ends with the mark itself.
    if (at > 0)
        text[at - 1] = mark;
    // Characters are replaced and not inserted, so the length stays `total`. Spaces come last and
    // would overwrite a mark at the same position.
    for (int position : spaces)
        text[position - 1] = u' ';
    return text;
}

// The id is 0 for every token, so the expected changes must follow from kinds, texts and order
// alone.
WordDiff::Token token(Kind kind, const QString &text)
{
    return WordDiff::Token{0, kind, text};
}

} // namespace

class SharedTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prepare_data()
    {
        QTest::addColumn<QStringList>("items");
        // The result is optional: "no usable text" is an empty optional, which differs from an
        // empty string.
        QTest::addColumn<std::optional<QString>>("text");
        using T = std::optional<QString>;
        // An item that is a link as a whole is skipped, and the first text after it is trimmed.
        QTest::newRow("link then text") << QStringList{"https://example.com/a?b=1", "  Hello there  "} << T("Hello there");
        QTest::newRow("only links and blanks") << QStringList{"https://example.com", " \n ", "http://x.org/p"} << T();
        QTest::newRow("nothing") << QStringList{} << T();
        // Only the whole item counts: a bare domain, a mail link and a sentence around a link all
        // stay text.
        QTest::newRow("domain without scheme is text") << QStringList{"example.com"} << T("example.com");
        QTest::newRow("mail link is text") << QStringList{"mailto:someone@example.com"} << T("mailto:someone@example.com");
        QTest::newRow("sentence with a link is text") << QStringList{"see https://example.com now"} << T("see https://example.com now");
        QTest::newRow("first text wins") << QStringList{"first", "second"} << T("first");
        // The limit is inclusive, so 1000 characters pass unchanged.
        QTest::newRow("exactly 1000") << QStringList{letters(1000)} << T(letters(1000));
        // A sentence end is preferred to a later space: the mark at 700 wins over the space at
        // 900, and the cut keeps the mark as the 700th character.
        QTest::newRow("sentence end past the middle")
            << QStringList{textWith(1200, 700, u'.', {100, 900})} << T(textWith(1200, 700, u'.', {100}).left(700));
        // The mark at 300 would throw away too much, so the last space within the limit decides.
        // That is position 900, as 1100 lies past 1000, and the cut falls before the space, which
        // leaves 899 characters.
        QTest::newRow("sentence end too early: last space")
            << QStringList{textWith(1200, 300, u'.', {100, 900, 1100})} << T(textWith(1200, 300, u'.', {100}).left(899));
        // This row and the next fix the threshold: a mark at 502 is late enough to cut at, one at
        // 501 is not. With no space to fall back on, the second text is cut hard at 1000.
        QTest::newRow("question mark at 502") << QStringList{textWith(1200, 502, u'?')} << T(textWith(1200, 502, u'?').left(502));
        QTest::newRow("mark at 501: too early, no space") << QStringList{textWith(1200, 501, u'!')} << T(textWith(1200, 501, u'!').left(1000));
        QTest::newRow("no spaces, no marks") << QStringList{letters(1200)} << T(letters(1000));
    }

    void prepare()
    {
        QFETCH(QStringList, items);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(SharedText::prepare(items), text);
    }

    void cutCountsCharactersNotUnits()
    {
        // Each emoji is a thumb with a skin tone: two code points, four UTF-16 units, one visible
        // character. The 1001 of them take 4004 units, so a cut at 1000 units would leave only
        // 250.
        QString emoji;
        for (int i = 0; i < 1001; ++i)
            emoji += QString::fromUtf8("👍🏽");
        const auto prepared = SharedText::prepare({emoji});
        // Stops the slot here when there is no text, before the optional is dereferenced below.
        QVERIFY(prepared);
        QCOMPARE(Unicode::graphemeCount(*prepared), 1000);
    }

    void changes()
    {
        // Kept words part the changes. Here they leave three groups: a replacement, a lone
        // addition, and two removals at the end, which must be reported although no kept word
        // follows them.
        const QList<WordDiff::Token> tokens{token(Kind::same, "I"), token(Kind::removed, "go"), token(Kind::added, "went"),
                                            token(Kind::same, "to"), token(Kind::added, "the"), token(Kind::same, "school"),
                                            token(Kind::removed, "very"), token(Kind::removed, "much")};
        const auto changes = PhoneText::changes(tokens);
        // Words of one group are joined with a space, and the side that has no words is an empty
        // string, which decides the form of the line below: arrow, plus or minus.
        QCOMPARE(changes, (QList<PhoneText::Change>{{"go", "went"}, {"", "the"}, {"very much", ""}}));
        QCOMPARE(changes.at(0).line(), QString::fromUtf8("go → went"));
        QCOMPARE(changes.at(1).line(), QString("+ the"));
        QCOMPARE(changes.at(2).line(), QString::fromUtf8("− very much"));
        // The same grouping on real diff output, where ids and line breaks are filled in as well.
        QCOMPARE(PhoneText::changes(WordDiff::diff("I go to school", "I went to school")), (QList<PhoneText::Change>{{"go", "went"}}));
        // Interleaved removals and additions make one change.
        QCOMPARE(PhoneText::changes({token(Kind::removed, "a"), token(Kind::added, "b"), token(Kind::removed, "c")}),
                 (QList<PhoneText::Change>{{"a c", "b"}}));
        QVERIFY(PhoneText::changes({token(Kind::same, "x")}).isEmpty());
    }

    void smallFixes_data()
    {
        QTest::addColumn<std::optional<QString>>("wrong");
        QTest::addColumn<std::optional<QString>>("fix");
        QTest::addColumn<QList<PhoneText::Change>>("kept");
        using T = std::optional<QString>;
        using L = QList<PhoneText::Change>;
        // The change already shown as the main fix is left out. "Went" matches "went", so case
        // doesn't count.
        QTest::newRow("main fix dropped") << T("go") << T("Went") << L{{"", "the"}, {"very much", ""}};
        QTest::newRow("no main fix keeps all") << T("go") << T() << L{{"go", "went"}, {"", "the"}, {"very much", ""}};
        // An empty fix must act like a missing one. Every text contains the empty string, so a
        // plain containment test could match too much.
        QTest::newRow("empty main fix keeps all") << T("go") << T("") << L{{"go", "went"}, {"", "the"}, {"very much", ""}};
        // The fix contains both "went" and "the", yet only the replacement is dropped and the
        // added "the" is kept.
        QTest::newRow("fix contains the change") << T() << T("went to the") << L{{"", "the"}, {"very much", ""}};
        // The fix matches nothing here, but the wrong text contains "very much", so that removal
        // is dropped.
        QTest::newRow("matched by the wrong text") << T("I like it very much indeed") << T("xyz") << L{{"go", "went"}, {"", "the"}};
        QTest::newRow("nothing matches") << T("abc") << T("xyz") << L{{"go", "went"}, {"", "the"}, {"very much", ""}};
    }

    void smallFixes()
    {
        QFETCH(std::optional<QString>, wrong);
        QFETCH(std::optional<QString>, fix);
        QFETCH(QList<PhoneText::Change>, kept);
        // Begins with a change, so a group must also be found when no kept word stands before it.
        const QList<WordDiff::Token> tokens{token(Kind::removed, "go"), token(Kind::added, "went"), token(Kind::same, "to"),
                                            token(Kind::added, "the"), token(Kind::same, "school"),
                                            token(Kind::removed, "very"), token(Kind::removed, "much")};
        QCOMPARE(PhoneText::smallFixes(tokens, wrong, fix), kept);
    }

    void firstWordHint_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("hint");
        // Every blank has three underscores whatever the word's length, so "to" and "school" look
        // alike and the hint gives away only the word count.
        QTest::newRow("four words") << "I went to school" << "I ___ ___ ___";
        QTest::newRow("one word") << "Hello" << "Hello";
        QTest::newRow("empty") << "" << "";
        // Runs of spaces make no empty words; otherwise this row would give blanks.
        QTest::newRow("spaces") << "   " << "";
        QTest::newRow("double spaces") << " I  went " << "I ___";
    }

    void firstWordHint()
    {
        QFETCH(QString, sentence);
        QFETCH(QString, hint);
        QCOMPARE(PhoneText::firstWordHint(sentence), hint);
    }

    void drillContext_data()
    {
        QTest::addColumn<std::optional<QString>>("source");
        QTest::addColumn<std::optional<QDateTime>>("date");
        QTest::addColumn<QString>("line");
        using S = std::optional<QString>;
        using D = std::optional<QDateTime>;
        // Monday 2 March 2026, 12:00 UTC.
        const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc());
        QTest::newRow("no source, no date") << S() << D() << QString::fromUtf8("2 of 3 · from your message");
        QTest::newRow("mail, yesterday") << S("Mail") << D(now.addDays(-1)) << QString::fromUtf8("2 of 3 · from your Mail message, yesterday");
        // The source is trimmed before it is put into the line. An hour before noon is 11:00 on
        // the same day, hence "today".
        QTest::newRow("today") << S(" \tNotes ") << D(now.addSecs(-3600)) << QString::fromUtf8("2 of 3 · from your Notes message, today");
        // This source name is treated like a missing or blank one and doesn't appear in the line.
        QTest::newRow("seed source") << S("Seed data") << D() << QString::fromUtf8("2 of 3 · from your message");
        QTest::newRow("blank source") << S("  ") << D() << QString::fromUtf8("2 of 3 · from your message");
        QTest::newRow("three days back") << S() << D(now.addDays(-3)) << QString::fromUtf8("2 of 3 · from your message, Friday");
        // Six days back is the furthest past date here that is named by weekday. Seven days back
        // is a Monday again, the same weekday as `now`, so the day is left out.
        QTest::newRow("six days back") << S() << D(now.addDays(-6)) << QString::fromUtf8("2 of 3 · from your message, Tuesday");
        QTest::newRow("seven days back") << S() << D(now.addDays(-7)) << QString::fromUtf8("2 of 3 · from your message");
        QTest::newRow("ten days back") << S() << D(now.addDays(-10)) << QString::fromUtf8("2 of 3 · from your message");
        QTest::newRow("in the future") << S() << D(now.addDays(2)) << QString::fromUtf8("2 of 3 · from your message, Wednesday");
    }

    void drillContext()
    {
        QFETCH(std::optional<QString>, source);
        QFETCH(std::optional<QDateTime>, date);
        QFETCH(QString, line);
        // Must stay the same moment as in the data function, because the rows count their dates
        // from it. The UTC calendar keeps the day borders the same on every machine.
        const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc());
        QCOMPARE(PhoneText::drillContext(2, 3, source, date, now, Calendar(QTimeZone::utc())), line);
    }
};

// The class is declared in a source file with Q_OBJECT, so the generated .moc must be included
// after it or the meta-object code is missing at link time.
FEXLO_TEST(SharedTextTest)
#include "SharedTextTest.moc"
