/*
 * Checks the rules that keep a user's word list tidy: entries are trimmed, blanks and repeats
 * dropped, long entries cut to 40 characters and the list held to 50. adding() splits a text at
 * commas and puts the new pieces behind the existing list under the same rules, so older entries
 * win.
 */
#include "core/text/MyWords.h"
#include "tests/support/TestRegistry.h"

class MyWordsTest : public QObject
{
    Q_OBJECT

    static QStringList numbered(int count)
    {
        // Gives word0 up to word(count - 1), all distinct and already clean, so a shorter run
        // serves as the expected prefix of a longer one.
        QStringList words;
        for (int k = 0; k < count; ++k)
            words.append(QStringLiteral("word%1").arg(k));
        return words;
    }

private Q_SLOTS:
    void clean_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("case-insensitive duplicate, first wins")
            << QStringList{"Tokyo", "  tokyo  ", "Ankara"} << QStringList{"Tokyo", "Ankara"};
        QTest::newRow("blank entries disappear")
            << QStringList{"   ", "\n\t", "", "Oslo"} << QStringList{"Oslo"};
        QTest::newRow("45 characters keep 40")
            << QStringList{QString(45, u'x')} << QStringList{QString(40, u'x')};
        // 39 letters, a space and b make 41 characters. Trimming comes before the cut, so the
        // space at position 40 stays.
        QTest::newRow("cut is not trimmed again")
            << QStringList{QString(39, u'a') + " b"} << QStringList{QString(39, u'a') + " "};
        // Each ş becomes s plus U+0327, so 41 characters take 82 code units and the cut must leave
        // 80, not 40.
        QTest::newRow("cut counts user-perceived characters")
            << QStringList{QString(41, u'\u015F').replace(u'\u015F', QStringLiteral("s\u0327"))}
            << QStringList{QString(40, u'\u015F').replace(u'\u015F', QStringLiteral("s\u0327"))};
        QTest::newRow("duplicates under canonical equivalence")
            << QStringList{QStringLiteral("\u015Eule"), QStringLiteral("s\u0327ule")} << QStringList{QStringLiteral("\u015Eule")};
        QTest::newRow("dotted capital I folds without a Turkish locale")
            << QStringList{"Istanbul", "istanbul"} << QStringList{"Istanbul"};
        QTest::newRow("60 distinct words keep the first 50") << numbered(60) << numbered(50);
        // These 57 entries hold 55 distinct words, and the first 50 of those remain.
        QTest::newRow("duplicates do not count toward 50")
            << (QStringList{"word0", "WORD0"} + numbered(55)) << numbered(50);
        QTest::newRow("empty") << QStringList{} << QStringList{};
    }
    void clean()
    {
        QFETCH(QStringList, list);
        QFETCH(QStringList, expected);
        QCOMPARE(MyWords::clean(list), expected);
    }

    void adding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("expected");
        // Existing words come first, so the new Oslo is the repeat that goes.
        QTest::newRow("empty pieces dropped, new duplicate loses")
            << QStringLiteral("Berlin, ,  Oslo") << QStringList{"Oslo"} << QStringList{"Oslo", "Berlin"};
        QTest::newRow("empty text cleans the existing list")
            << QString() << QStringList{" Oslo ", "oslo"} << QStringList{"Oslo"};
        QTest::newRow("only commas separate")
            << QStringLiteral("New York;Rome\nParis") << QStringList{} << QStringList{"New York;Rome\nParis"};
        QTest::newRow("pieces beyond the 50th are dropped")
            << QStringLiteral("late") << numbered(50) << numbered(50);
    }
    void adding()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, list);
        QFETCH(QStringList, expected);
        QCOMPARE(MyWords::adding(text, list), expected);
    }

    void seedIsSixCleanNames()
    {
        QCOMPARE(MyWords::seed().size(), 6);
        // A seed that clean() would alter fails here.
        QCOMPARE(MyWords::clean(MyWords::seed()), MyWords::seed());
    }
};

FEXLO_TEST(MyWordsTest)
#include "MyWordsTest.moc"
