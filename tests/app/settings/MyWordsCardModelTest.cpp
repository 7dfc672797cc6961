/*
 * Checks the card that edits the user's own words, one table row per case. Each test writes a list
 * into the fixture's settings, builds the card over them, types or removes a word, and then
 * compares the card's list and the stored "myWords" value with the expected one. The rows pin how
 * typed text is split at commas, trimmed, shortened and matched against words already there.
 */
#include "app/settings/MyWordsCardModel.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

class MyWordsCardModelTest : public QObject
{
    Q_OBJECT

    static QStringList numbered(int count)
    {
        // Gives Word1 up to Word<count>, all different in any case, so the duplicate rule cannot
        // shorten a list built to sit at the limit.
        QStringList words;
        for (int i = 1; i <= count; ++i)
            words << QStringLiteral("Word%1").arg(i);
        return words;
    }

private Q_SLOTS:
    void add_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("canAdd");
        // Six pieces come from the commas. The first spelling of a duplicate stays, so "zorvex" is
        // dropped after "Zorvex", and the blank pieces add nothing.
        QTest::newRow("pieces, blanks, duplicate in another case, empty pieces")
            << QStringList() << " Zorvex , zorvex,Merrow ,, ," << QStringList({"Zorvex", "Merrow"}) << true;
        QTest::newRow("already there in another case") << QStringList({"Zorvex"}) << "ZORVEX" << QStringList({"Zorvex"})
                                                       << true;
        QTest::newRow("45 characters keep 40") << QStringList() << QString(45, QLatin1Char('a'))
                                               << QStringList({QString(40, QLatin1Char('a'))}) << true;
        // The input has 42 code units but 41 characters, since e plus the combining accent is one.
        // The result keeps 40 characters in 41 code units; a cut by code units would lose one e
        // more.
        QTest::newRow("40 user-perceived characters, not code units")
            << QStringList() << QString(41, QLatin1Char('e')).replace(0, 1, QStringLiteral("e\u0301"))
            << QStringList({QStringLiteral("e\u0301") + QString(39, QLatin1Char('e'))}) << true;
        // canAdd stays true here: it looks at the typed text, not at the room left.
        QTest::newRow("a full list takes nothing") << numbered(50) << "Fresh" << numbered(50) << true;
        QTest::newRow("49 take one more of two") << numbered(49) << "Fresh, Other" << (numbered(49) << "Fresh") << true;
        QTest::newRow("blanks only") << QStringList({"Kiv"}) << " \t " << QStringList({"Kiv"}) << false;
        // canAdd takes a line break for text, but adding trims it away and stores nothing.
        QTest::newRow("a line break counts as text") << QStringList() << "\n" << QStringList() << true;
        QTest::newRow("existing entries come first") << QStringList({"b"}) << "a" << QStringList({"b", "a"}) << true;
    }
    void add()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, input);
        QFETCH(QStringList, after);
        QFETCH(bool, canAdd);
        SettingsFixture f;
        f.prefs.setMyWords(before);
        MyWordsCardModel card(f.prefs);
        card.setNewWord(input);
        QCOMPARE(card.canAdd(), canAdd);
        card.add(); // Return runs it also when the button is disabled
        QCOMPARE(card.words(), after);
        // The field is emptied in every row, also when nothing was added.
        QVERIFY(card.newWord().isEmpty());
        QCOMPARE(f.defaults->value(QStringLiteral("myWords")).toStringList(), after);
    }

    void removeTakesExactMatchesOnly_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("exact case only") << QStringList({"Zorvex", "Merrow", "zorvex"}) << "Zorvex"
                                         << QStringList({"Merrow", "zorvex"});
        QTest::newRow("not there") << QStringList({"Merrow"}) << "merrow" << QStringList({"Merrow"});
    }
    void removeTakesExactMatchesOnly()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, word);
        QFETCH(QStringList, after);
        SettingsFixture f;
        // A list written elsewhere may hold both cases; the card does not clean it.
        f.prefs.setMyWords(before);
        MyWordsCardModel card(f.prefs);
        card.setNewWord(QStringLiteral("typed"));
        card.remove(word);
        QCOMPARE(card.words(), after);
        // Removing a word leaves half-typed text in the field alone.
        QCOMPARE(card.newWord(), QStringLiteral("typed"));
        QCOMPARE(f.defaults->value(QStringLiteral("myWords")).toStringList(), after);
    }

    void textsAndLabels()
    {
        QCOMPARE(MyWordsCardModel::footer(),
                 QStringLiteral("Quendix keeps these exactly as written. Add several at once with commas."));
        QCOMPARE(MyWordsCardModel::removeLabel(QStringLiteral("Kiv")), QStringLiteral("Remove Kiv"));
    }
};

FEXLO_TEST(MyWordsCardModelTest)
#include "MyWordsCardModelTest.moc"
