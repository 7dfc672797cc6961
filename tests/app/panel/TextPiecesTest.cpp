/*
 * Checks where a long text is cut into pieces and how a model passes those pieces on to a view.
 * `TextPieces::ranges` cuts plain text and `tokenPieces` cuts a word difference, both with limits
 * that grow from paragraph to sentence to word. Small rows with size 10 pin single cuts, and
 * generated texts at the default size check that pieces stay bounded and follow on from one
 * another. The last test drives TextPiecesModel through the event loop and counts its row signals,
 * so its spies have to exist before the text is shown.
 */
#include "app/panel/TextPieces.h"
#include "app/panel/TextPiecesModel.h"
#include "core/text/Unicode.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Text between two ranges does not appear in the result, so a line break that a cut stands for is
// simply absent from the expected pieces.
QStringList piecesOf(const QString &text, qsizetype size)
{
    QStringList pieces;
    for (const TextPieces::Range &range : TextPieces::ranges(text, size))
        pieces.append(text.mid(range.start, range.end - range.start));
    return pieces;
}
} // namespace

// Where a long text is cut for the result view, and how its pieces reach the view.
class TextPiecesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Size 10: a paragraph ends a piece past 10 characters, a sentence past 20, any
    // word past 30.
    void plainTextPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        // Empty text gives one empty piece, not an empty list.
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("short") << "I went home." << QStringList{"I went home."};
        QTest::newRow("short paragraphs stay together") << "Hi.\nWe.\nOK" << QStringList{"Hi.\nWe.\nOK"};
        // The first line has 17 characters and the second 13, both past 10, so each closes its
        // piece at the line break, which then belongs to neither side.
        QTest::newRow("cut at a paragraph once full")
            << "Yesterday I went.\nShe came too.\nBye" << QStringList{"Yesterday I went.", "She came too.", "Bye"};
        QTest::newRow("an empty line opens the next piece")
            << "Yesterday I went.\n\nShe came." << QStringList{"Yesterday I went.", "\nShe came."};
        QTest::newRow("a long paragraph cut after a sentence")
            << "Yesterday we went to. The market and bought bread." << QStringList{"Yesterday we went to. ", "The market and bought bread."};
        // Six words with their spaces fill 30 characters; the seventh opens the next piece, and
        // the space at the cut stays with the piece before it.
        QTest::newRow("a paragraph without sentences cut at a word")
            << "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj"
            << QStringList{"aaaa bbbb cccc dddd eeee ffff ", "gggg hhhh iiii jjjj"};
        QTest::newRow("a closing quote ends a sentence too")
            << "She said “we went home.” and then left us there."
            << QStringList{"She said “we went home.” ", "and then left us there."};
        QTest::newRow("a long word cut every size characters")
            << "abcdefghijklmnopqrstuvwxyz" << QStringList{"abcdefghij", "klmnopqrst", "uvwxyz"};
        // The size counts from the start of the long word, not of the piece: "Hi " plus 10 letters
        // makes a first piece of 13 characters.
        QTest::newRow("a long word's first part stays with the words before")
            << "Hi abcdefghijklmnop ok" << QStringList{"Hi abcdefghij", "klmnop ok"};
        // A cut after 10 characters would part j from its mark, so it falls back to 9. The next
        // rows do the same for longer clusters: back to 8 for the flag and to 7 for the joined
        // emoji.
        QTest::newRow("a combining mark stays with its letter")
            << "abcdefghij\u0301kl" << QStringList{"abcdefghi", "j\u0301kl"};
        QTest::newRow("a surrogate pair stays whole")
            << "abcdefghi\U0001F600kl" << QStringList{"abcdefghi", "\U0001F600kl"};
        QTest::newRow("a flag stays whole") << "abcdefgh\U0001F1F9\U0001F1F7kl"
                                            << QStringList{"abcdefgh", "\U0001F1F9\U0001F1F7kl"};
        QTest::newRow("a joined emoji stays whole") << "abcdefg\U0001F469\u200D\U0001F467x"
                                                    << QStringList{"abcdefg", "\U0001F469\u200D\U0001F467x"};
        // The letter and its marks make 13 characters. Falling back would leave an empty piece, so
        // here the cut moves on to the end of the cluster.
        QTest::newRow("a cluster longer than size stays whole")
            << "a" + QString(12, QChar(0x301)) + "bc" << QStringList{"a" + QString(12, QChar(0x301)), "bc"};
    }
    void plainTextPieces()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(piecesOf(text, 10), pieces);
    }

    // The same rules over a word difference; removed words end no sentence, and a piece
    // that starts a paragraph starts at its first word.
    void differencePieces_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QStringList>("firstWords");
        QTest::newRow("one piece") << "I goed home." << "I went home." << QStringList{"I"};
        QTest::newRow("cut at a paragraph")
            << "Yesterday I goed.\nShe come too." << "Yesterday I went.\nShe came too." << QStringList{"Yesterday", "She"};
        // Up to "it." the input has 24 characters, past 20, so a sentence end there would let
        // "the" open the second piece. The word is a removed one, so the piece runs on until
        // "now".
        QTest::newRow("a removed word ends no sentence")
            << "Yesterday we went to it. the market now" << "Yesterday we went to the market now"
            << QStringList{"Yesterday", "now"};
        QTest::newRow("a long word in parts")
            << "I goed" << "I abcdefghijklmnopqrstuvwxyz" << QStringList{"I", "klmnopqrst", "uvwxyz"};
    }
    void differencePieces()
    {
        QFETCH(QString, input);
        QFETCH(QString, corrected);
        QFETCH(QStringList, firstWords);
        const QList<WordDiff::Token> tokens = WordDiff::diff(input, corrected);
        QStringList starts;
        // Comparing one first word per piece also fixes the number of pieces; `first` needs each
        // piece to hold a token.
        for (const QList<WordDiff::Token> &piece : TextPieces::tokenPieces(tokens, 10))
            starts.append(piece.first().text);
        QCOMPARE(starts, firstWords);
    }

    // Long texts of every kind stay within three times the size and a word (a long word's
    // parts within the size), cut only at cluster boundaries, and lose no character but
    // the line breaks the cuts stand for.
    void piecesAreBoundedAndWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("longest");
        QString prose;
        for (int k = 0; k < 3000; ++k)
            prose += QStringLiteral("word%1").arg(k % 97) + (k % 41 == 40 ? QStringLiteral(".\n") : k % 13 == 12 ? QStringLiteral(". ") : QStringLiteral(" "));
        QString word;
        for (int k = 0; word.size() < 20'000; ++k)
            word += QChar(u'a' + k % 26);
        QString clusters;
        const QStringList marks{QStringLiteral("e\u0301"), QStringLiteral("\U0001F600"), QStringLiteral("\U0001F1F9\U0001F1F7"),
                                QStringLiteral("\U0001F469\u200D\U0001F467"), QStringLiteral("x"), QStringLiteral("o\u0308\u0304")};
        // The k / 7 term shifts the sequence by one after seven steps, so the cuts meet clusters
        // of one to five units at changing offsets.
        for (int k = 0; clusters.size() < 20'000; ++k)
            clusters += marks.at((k * 5 + k / 7) % marks.size());
        QTest::newRow("prose") << prose << 3 * TextPieces::size + 16;
        QTest::newRow("one long word") << word << TextPieces::size;
        QTest::newRow("a long word of clusters") << clusters << TextPieces::size;
        // Up to three sizes of ordinary words can stand before the long word, whose first part
        // adds one more size.
        QTest::newRow("a long word amid prose") << prose.left(5000) + word + QStringLiteral(" ") + prose.left(5000)
                                                << 4 * TextPieces::size;
    }
    void piecesAreBoundedAndWhole()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, longest);
        const QList<TextPieces::Range> ranges = TextPieces::ranges(text);
        QVERIFY(ranges.size() > 10);
        qsizetype at = 0;
        for (const TextPieces::Range &range : ranges) {
            QVERIFY2(range.end - range.start <= longest, qPrintable(QString::number(range.end - range.start)));
            // Between two pieces: nothing, or the one line break the cut stands for.
            QVERIFY(range.start == at || (range.start == at + 1 && text.at(at) == u'\n'));
            // Checking starts is enough: a piece ends where the next one starts or just before the
            // line break dropped there.
            QVERIFY(Unicode::isGraphemeBoundary(text, range.start));
            at = range.end;
        }
        // Catches a lost end of the text, which the loop cannot notice.
        QCOMPARE(at, text.size());
    }

    // The first piece shows at once, each further changed piece a frame later; pieces
    // that did not change are left alone, and pieces past a shorter text go at once.
    void piecesReachTheViewOneAFrame()
    {
        TextPiecesModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The first row goes in during this call, and the others only once the event loop runs.
        model.show({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QCOMPARE(model.shown(), QStringList{QStringLiteral("a")});
        QVERIFY(!model.settled());
        QTRY_VERIFY(model.settled());
        QCOMPARE(model.shown(), (QStringList{"a", "b", "c"}));
        QCOMPARE(inserted.size(), 3);

        model.show({QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("c")});
        QCOMPARE(model.shown(), (QStringList{"a", "B", "c"}));
        QCOMPARE(changed.size(), 1);
        QTRY_VERIFY(model.settled());
        // Still one after settling: the unchanged "c" behind "B" raised no signal of its own.
        QCOMPARE(changed.size(), 1);

        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.show({QStringLiteral("a")});
        QCOMPARE(model.shown(), QStringList{QStringLiteral("a")});
        // Both surplus rows go in a single removal, before the event loop runs again.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("a"));
        QCOMPARE(model.roleNames().value(Qt::DisplayRole), QByteArray("piece"));
    }
};

FEXLO_TEST(TextPiecesTest)
#include "TextPiecesTest.moc"
