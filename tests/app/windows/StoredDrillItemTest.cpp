/*
 * Checks how a stored mistake or chunk becomes a drill question: its texts, the judging of a typed
 * answer, the explanation, the caption, and the choice of items for a plan. StoredDrillItem wraps
 * a shared record of either kind, and checkDrillAnswer, drillExplanation and drillCaption treat
 * the two kinds differently, so their tables begin with an isChunk column that picks the builder.
 * Where a test needs special fields it sets them on the record before wrapping it. drillPlan takes
 * the records themselves and returns identity strings, which the tests look up from row positions.
 */
#include "app/windows/StoredDrillItem.h"
#include "core/text/RuleCatalog.h"
#include "tests/app/windows/DrillFixture.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

using namespace DrillFixture;

// The bare names mistake, chunk, day, now and utc come from DrillFixture. Captions and plans get
// now as an argument, so dates are judged against the same moment they were built from.
class StoredDrillItemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<bool>("isChunk");
        QTest::addColumn<QString>("expected"); // corrected sentence, or the chunk's English
        QTest::addColumn<QString>("wrong");
        QTest::addColumn<QString>("fix");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("right");
        const QString sentence = QStringLiteral("I don't know the answer.");
        QTest::newRow("the corrected sentence") << false << sentence << "know answer" << "know the answer"
                                                << "I don't know the answer." << true;
        // Comparison ignores letter case and the final full stop, and takes the curly apostrophe
        // for the straight one in the stored sentence.
        QTest::newRow("case, curly apostrophe, no full stop")
            << false << sentence << "know answer" << "know the answer" << "i DON\u2019T know the answer" << true;
        QTest::newRow("spaces and tabs only") << false << sentence << "know answer" << "know the answer" << " \t  "
                                              << false;
        QTest::newRow("empty") << false << sentence << "know answer" << "know the answer" << "" << false;
        // A mistake does not need its whole sentence back: "went" is there and "goed" is not, so
        // the answer passes.
        QTest::newRow("the fix in another sentence")
            << false << "She went home." << "goed" << "went" << "yesterday we went out" << true;
        // Here "went" is present as well, but "goed" still is too, and that decides against the
        // answer.
        QTest::newRow("the fix with the wrong part still there")
            << false << "She went home." << "goed" << "went" << "she goed no went home" << false;
        QTest::newRow("the wrong sentence") << false << "She went home." << "goed" << "went" << "She goed home." << false;
        QTest::newRow("chunk alone") << true << "make up my mind" << "" << "" << "Make up my mind!" << true;
        QTest::newRow("chunk inside a longer sentence")
            << true << "make up my mind" << "" << "" << "I can't make up my mind about it" << true;
        // The phrase must end at a word boundary. A plain substring search would find "make up my
        // mind" inside "make up my minder".
        QTest::newRow("chunk's last word only begins a word")
            << true << "make up my mind" << "" << "" << "make up my minder" << false;
        QTest::newRow("chunk half written") << true << "make up my mind" << "" << "" << "make up" << false;
        QTest::newRow("chunk, spaces only") << true << "make up my mind" << "" << "" << "   " << false;
    }
    void answers()
    {
        QFETCH(bool, isChunk);
        QFETCH(QString, expected);
        QFETCH(QString, wrong);
        QFETCH(QString, fix);
        QFETCH(QString, answer);
        QFETCH(bool, right);
        // For a chunk the wrong and fix columns go unused, and the Turkish text is just its
        // prompt. A mistake's original sentence has no part in the rows' expectations, so "x" will
        // do.
        const StoredDrillItem item = isChunk ? StoredDrillItem(chunk(expected, QStringLiteral("karar vermek")))
                                       : StoredDrillItem(mistake(QStringLiteral("x"), expected, wrong, fix));
        QCOMPARE(checkDrillAnswer(answer, item), right);
    }

    void promptsAndHighlights()
    {
        const StoredDrillItem m(mistake(QStringLiteral("She goed home."), QStringLiteral("She went home."),
                                  QStringLiteral("goed"), QStringLiteral("went")));
        QCOMPARE(m.prompt(), QStringLiteral("She goed home."));
        QCOMPARE(m.expectedAnswer(), QStringLiteral("She went home."));
        // For a mistake the highlight is the fix alone; for the chunk below it is the whole
        // phrase.
        QCOMPARE(m.highlight(), QStringLiteral("went"));
        QCOMPARE(m.instruction(), QStringLiteral("Write this sentence correctly."));
        const StoredDrillItem c(chunk(QStringLiteral("make up my mind"), QStringLiteral("karar vermek")));
        QCOMPARE(c.prompt(), QStringLiteral("karar vermek"));
        QCOMPARE(c.expectedAnswer(), QStringLiteral("make up my mind"));
        QCOMPARE(c.highlight(), QStringLiteral("make up my mind"));
        QCOMPARE(c.instruction(), QStringLiteral("Say it in English."));
        // The identity is the id in upper case, without braces.
        QCOMPARE(c.id(), c.chunk()->id.toString(QUuid::WithoutBraces).toUpper());
        // QUuid::toString adds braces unless told otherwise, so their absence is checked on its
        // own, apart from the comparison above.
        QVERIFY(!c.id().contains(QLatin1Char('{')));
    }

    void explanations_data()
    {
        QTest::addColumn<bool>("isChunk");
        QTest::addColumn<QString>("native");
        QTest::addColumn<QString>("english");
        QTest::addColumn<bool>("inEnglish");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mistake, native") << false << "tr" << "en" << false << "tr";
        QTest::newRow("mistake, English") << false << "tr" << "en" << true << "en";
        // A mistake falls back to its other explanation. A chunk in the same position, in the last
        // row, gets a fixed sentence instead.
        QTest::newRow("mistake, English empty falls back") << false << "tr" << "" << true << "tr";
        QTest::newRow("chunk, native") << true << "not" << "note" << false << "not";
        QTest::newRow("chunk, English") << true << "not" << "note" << true << "note";
        QTest::newRow("chunk, chosen note empty: the fixed line, not the other note")
            << true << "not" << "" << true << "A phrase you can reuse in your chats.";
    }
    void explanations()
    {
        QFETCH(bool, isChunk);
        QFETCH(QString, native);
        QFETCH(QString, english);
        QFETCH(bool, inEnglish);
        QFETCH(QString, shown);
        // Optional, so that either branch can build the item after its record has been prepared.
        std::optional<StoredDrillItem> item;
        if (isChunk) {
            item = StoredDrillItem(chunk(QStringLiteral("a"), QStringLiteral("b"), day(0), native, english));
        } else {
            auto record = mistake(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"));
            // The builder takes no explanations in this call, so they are set on the record before
            // the item is made from it.
            record->explanationTR = native;
            record->explanationEN = english;
            item = StoredDrillItem(record);
        }
        QCOMPARE(drillExplanation(inEnglish ? ExplainLanguage::en : ExplainLanguage::native, *item), shown);
    }

    void captions_data()
    {
        QTest::addColumn<bool>("isChunk");
        QTest::addColumn<std::optional<QString>>("sourceApp");
        QTest::addColumn<QDateTime>("lastSeen");
        QTest::addColumn<QString>("caption");
        // The mistakes in captions are built without a category argument, so this label relies on
        // DrillFixture's default category.
        const QString label = RuleCatalog::label(QStringLiteral("article.missing"), ExplainLanguage::en);
        // A chunk's caption uses neither place nor time, so an invalid date does no harm here.
        QTest::newRow("chunk") << true << std::optional<QString>() << QDateTime() << "Chunk from your messages";
        QTest::newRow("from an application") << false << std::optional<QString>(QStringLiteral("Mail"))
                                             << now.addDays(-1) << "You wrote this yesterday in Mail · " + label;
        QTest::newRow("typed here: no place") << false << std::optional<QString>() << now.addDays(-3)
                                              << "You wrote this 3 days ago · " + label;
        // An optional that holds an empty name is not the same as nullopt: "in" is still written,
        // which leaves two spaces before the dot.
        QTest::newRow("empty application name still says in")
            << false << std::optional<QString>(QString()) << now.addDays(-1) << "You wrote this yesterday in  · " + label;
    }
    void captions()
    {
        QFETCH(bool, isChunk);
        QFETCH(std::optional<QString>, sourceApp);
        QFETCH(QDateTime, lastSeen);
        QFETCH(QString, caption);
        std::optional<StoredDrillItem> item;
        if (isChunk) {
            item = StoredDrillItem(chunk(QStringLiteral("a"), QStringLiteral("b")));
        } else {
            auto record = mistake(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"));
            record->sourceApp = sourceApp;
            record->lastSeenAt = lastSeen;
            item = StoredDrillItem(record);
        }
        QCOMPARE(drillCaption(ExplainLanguage::en, *item, now), caption);
    }

    // Rows: the records (m = mistake, c = chunk) with their due day, category and seen
    // count; the plan as record indexes.
    void plans_data()
    {
        QTest::addColumn<QStringList>("records"); // "m due category count" or "c due"
        QTest::addColumn<bool>("includeNotDue");
        QTest::addColumn<QList<int>>("plan");
        QTest::newRow("empty store") << QStringList() << true << QList<int>();
        // Day 0 is already due, so both chunks are asked with includeNotDue off.
        QTest::newRow("chunks alone") << QStringList{"c -1", "c 0"} << false << QList<int>{0, 1};
        QTest::newRow("nothing due") << QStringList{"m 2 x 1", "c 3"} << false << QList<int>();
        // Sorted by due day the records are 1, 2, 3 and 5, that is indexes 2, 0, 1 and 3. The plan
        // stops at three, so the last one drops out.
        QTest::newRow("nothing due, practice ahead") << QStringList{"m 2 x 1", "c 3", "m 1 x 1", "c 5"} << true
                                                     << QList<int>{2, 0, 1};
        // The gap is category x, and its two earliest mistakes are indexes 1 (-3) and 0 (-1). The
        // third place goes to the earliest of the rest, chunk 4 (-4). In due order that gives 4,
        // 1, 0. Chunk 2 (-2) is left out although it is due before mistake 0.
        QTest::newRow("at most three: two of the gap, then the earliest")
            << QStringList{"m -1 x 1", "m -3 x 1", "c -2", "m 0 x 1", "c -4"} << false << QList<int>{4, 1, 0};
        // With the same due day the seen count decides: 4 goes before 1.
        QTest::newRow("equal due: heavier first") << QStringList{"m 0 x 1", "m 0 x 4"} << false << QList<int>{1, 0};
        // The two latest due mistakes are the gap's: they take two places, asked in due order.
        QTest::newRow("the gap takes two places")
            << QStringList{"m -4 x 1", "m -3 x 1", "m -2 y 3", "m -1 y 3"} << false << QList<int>{0, 2, 3};
    }
    void plans()
    {
        QFETCH(QStringList, records);
        QFETCH(bool, includeNotDue);
        QFETCH(QList<int>, plan);
        QList<std::shared_ptr<MistakeRecord>> mistakes;
        QList<std::shared_ptr<ChunkRecord>> chunks;
        // Collected in row order across both kinds. Mistakes and chunks go to drillPlan as
        // separate lists, so an index in the plan column would otherwise not say which record is
        // meant.
        QStringList ids;
        for (const QString &spec : records) {
            // "m -3 x 1" splits into kind, due day, category and count. A chunk's text has two
            // parts, so parts 2 and 3 may be read in the mistake branch alone.
            const QStringList parts = spec.split(QLatin1Char(' '));
            const QDateTime due = day(parts.at(1).toInt());
            if (parts.at(0) == QLatin1String("m")) {
                mistakes.append(mistake(spec, spec, QStringLiteral("w"), QStringLiteral("f"), parts.at(2), due,
                                        parts.at(3).toInt()));
                ids.append(StoredDrillItem::identity(mistakes.last()->id));
            } else {
                chunks.append(chunk(spec, spec, due));
                ids.append(StoredDrillItem::identity(chunks.last()->id));
            }
        }
        QStringList expected;
        for (int index : plan)
            expected.append(ids.at(index));
        const QStringList made = drillPlan(mistakes, chunks, includeNotDue, now, utc);
        QCOMPARE(made, expected);
        // An item picked for the gap could come up again among the earliest; a set smaller than
        // the list would show such a repeat.
        QCOMPARE(QSet<QString>(made.cbegin(), made.cend()).size(), made.size());
    }

    void withoutAGapTheThreeEarliest()
    {
        // Seen more than two weeks ago: no gap.
        QList<std::shared_ptr<MistakeRecord>> mistakes;
        // Days -4 and -3 get category x, -2 and -1 get y, as in the row where the gap takes two
        // places. What differs is that these were last seen 20 days ago.
        for (int offset : {-4, -3, -2, -1})
            mistakes.append(mistake(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("w"), QStringLiteral("f"),
                                    offset > -3 ? QStringLiteral("y") : QStringLiteral("x"), day(offset), 3,
                                    now.addDays(-20)));
        // With no gap the due day alone counts: -4, -3 and -2 are taken, and -1 is the fourth and
        // left out.
        const QStringList made = drillPlan(mistakes, {}, false, now, utc);
        QCOMPARE(made, (QStringList{StoredDrillItem::identity(mistakes[0]->id), StoredDrillItem::identity(mistakes[1]->id),
                                    StoredDrillItem::identity(mistakes[2]->id)}));
    }
};

FEXLO_TEST(StoredDrillItemTest)
#include "StoredDrillItemTest.moc"
