/*
 * Renders the rich text made for the result view and the drill and examines the picture pixel by
 * pixel, to see that strikes and underlines lie on the words they belong to. draw() puts the html
 * into a QML TextEdit, grabs the window and asks the same edit where the marked words are, so
 * picture and rectangles share one layout. One test compares a marked picture with the same text
 * without decorations; the other looks for the underline colour inside and outside the rectangles.
 * Both give the marked words as offsets into the displayed plain text, so these must agree with
 * what the html shows.
 */
#include "app/panel/ResultViewModel.h"
#include "app/windows/DrillViewModel.h"
#include "core/text/WordDiff.h"
#include "tests/support/RenderOutput.h"
#include "tests/support/TestRegistry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

namespace {

// The same set of colours goes into the html and into the search for the underline, so the two
// cannot drift apart.
const ResultViewModel::Colors colors{QColor(29, 29, 31), QColor(120, 120, 128), QColor(20, 140, 60),
                                     QColor(255, 200, 0), QColor(255, 204, 0)};

// A pixel drawn in about this colour.
bool near(QRgb pixel, const QColor &color)
{
    // Adds up the differences of the three channels, which lets slightly blended pixels count.
    // Against (255, 204, 0), a pixel of (250, 190, 10) is 5 + 14 + 10 = 29 away and matches, while
    // white is 51 + 255 = 306 away.
    return std::abs(qRed(pixel) - color.red()) + std::abs(qGreen(pixel) - color.green())
               + std::abs(qBlue(pixel) - color.blue())
        < 40;
}

// The corrected text's look in the result view: 17 px, the panel's text width.
const QByteArray textEdit = R"(
import QtQuick
Rectangle {
    width: 620; height: edit.height + 28; color: "white"
    property alias edit: edit
    TextEdit {
        id: edit
        x: 16; y: 14; width: 588
        textFormat: TextEdit.RichText
        readOnly: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: 17
        color: "#1d1d1f"
    }
}
)";

// A default Drawn, with a null image, stands for a failed draw. The tests check for that before
// they read pixels.
struct Drawn
{
    QImage image;
    // Where each struck or underlined word lies, in the picture.
    QList<QRect> marks;
};

// Draws `html` with the software renderer; `marked` are the plain-text ranges of the
// marked words.
Drawn draw(QQmlEngine &engine, const QString &html, const QList<std::pair<int, int>> &marked)
{
    QQmlComponent component(&engine);
    component.setData(textEdit, QUrl());
    std::unique_ptr<QObject> root(component.create());
    auto *item = qobject_cast<QQuickItem *>(root.get());
    // A QML error leaves root null and the cast passes the null on, so this check covers both a
    // failed creation and a root that is not an item.
    if (!item)
        return {};
    auto *edit = root->property("edit").value<QQuickItem *>();
    // The text goes in before the window is sized, because the root's height follows the edit's
    // height.
    edit->setProperty("text", html);
    QQuickWindow window;
    window.setColor(Qt::white);
    item->setParentItem(window.contentItem());
    window.resize(int(item->width()), int(item->height()));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    // The rectangles below are in window units and are later compared with picture pixels, so the
    // two agree at a device pixel ratio of 1.
    Drawn drawn{window.grabWindow(), {}};
    for (const auto &[from, to] : marked) {
        QRectF start;
        QRectF end;
        // positionToRectangle gives the cursor's place at a character position. `to` is the
        // position just after the last character, so its rectangle marks the right end of the
        // word.
        QMetaObject::invokeMethod(edit, "positionToRectangle", Q_RETURN_ARG(QRectF, start), Q_ARG(int, from));
        QMetaObject::invokeMethod(edit, "positionToRectangle", Q_RETURN_ARG(QRectF, end), Q_ARG(int, to));
        // The box runs from the top left of the start to the bottom right of the end, so a marked
        // range has to lie on one line. Rounding outwards and one more pixel on each side leave
        // room for blended edges.
        drawn.marks.append(QRectF(edit->mapToScene(start.topLeft()), edit->mapToScene(end.bottomRight()))
                               .toAlignedRect()
                               .adjusted(-1, -1, 1, 1));
    }
    // The item belongs to root and not to the window. The window was declared later and is
    // destroyed first, so the item is taken out of its scene before that.
    item->setParentItem(nullptr);
    return drawn;
}

} // namespace

// The result view's marked answer drawn with the software renderer, against the same
// text with its marks left off: they differ only inside the marked words.
class MarkedTextRenderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marksStayOnTheirWords_data()
    {
        // `every` is the distance between changed words: 17 changes words 5, 22, 39, 56, 73 and 90
        // of the hundred.
        QTest::addColumn<int>("every");
        QTest::addColumn<QStringList>("fix");
        QTest::newRow("a word struck every 17 words") << 17 << QStringList{};
        QTest::newRow("a word struck every 7 words") << 7 << QStringList{};
        // The fix does occur among the changed words: word 5 is words.at(35 % 20), which is "was",
        // and 5 % 9 == 5 makes it a changed one.
        QTest::newRow("struck and underlined") << 9 << QStringList{QStringLiteral("was")};
    }
    void marksStayOnTheirWords()
    {
        QFETCH(int, every);
        QFETCH(QStringList, fix);
        // A 100-word answer with a changed word now and then: the old word struck, the
        // new one added (underlined when it is the mistake's fix).
        static const QStringList words{"yesterday", "we", "went", "to", "the", "market", "with", "my", "sister",
                                       "and", "bought", "fresh", "bread", "because", "it", "was", "cheaper", "than",
                                       "usual", "today"};
        QStringList input;
        QStringList corrected;
        // Steps of 7 through 20 words meet each word once per round, since 7 and 20 share no
        // factor. Adding k / 20 starts the next round one word further on, so the rounds differ in
        // order.
        for (int k = 0; k < 100; ++k) {
            const QString word = words.at((k * 7 + k / 20) % words.size());
            corrected.append(word);
            // The x is added only on the input side and gives a word that the answer does not
            // contain: "wasx" is to be struck and "was" added.
            input.append(k % every == 5 ? word + QStringLiteral("x") : word);
        }
        const QList<WordDiff::Token> tokens = WordDiff::diff(input.join(u' '), corrected.join(u' '));
        const QString html = ResultViewModel::diffRichText(tokens, fix, colors);
        // Where the marked words lie in the shown plain text (tokens joined by spaces).
        QList<std::pair<int, int>> marked;
        // Removed tokens count too, as the shown text holds old and new words side by side. After
        // "yesterday", 9 characters long, the next token starts at 10.
        int at = 0;
        for (const WordDiff::Token &token : tokens) {
            const bool struck = token.kind == WordDiff::Kind::removed;
            const bool underlined = token.kind == WordDiff::Kind::added && fix.contains(token.text);
            // Added words outside `fix` get no rectangle, so a line drawn on one of them counts as
            // stray.
            if (struck || underlined)
                marked.append({at, at + int(token.text.size())});
            at += int(token.text.size()) + 1;
        }
        // With hardly any marks the pixel check would pass on almost nothing. The sparsest row
        // changes six words, so more than four is within reach of each row.
        QVERIFY(marked.size() > 4);

        QQmlEngine engine;
        const Drawn shown = draw(engine, html, marked);
        // Only the decorations are switched off; tags, colours and words stay, so both pictures
        // have the same layout. The searched strings must be spelled as diffRichText writes them,
        // or the two pictures would not differ at all.
        QString unmarked = html;
        unmarked.replace(QStringLiteral("text-decoration:line-through"), QStringLiteral("text-decoration:none"))
            .replace(QStringLiteral("text-decoration:underline"), QStringLiteral("text-decoration:none"));
        const Drawn plain = draw(engine, unmarked, {});
        QVERIFY(!shown.image.isNull());
        // The loops read both pictures at the same x and y, so their sizes must match. A failed
        // second draw also ends here, since a null image has size 0 by 0.
        QCOMPARE(shown.image.size(), plain.image.size());
        keepRender(shown.image, QStringLiteral("marked-text-%1").arg(QTest::currentDataTag()));

        // The scan goes on after the first stray pixel, so the message can give the full count
        // along with the topmost position.
        int stray = 0;
        QPoint first;
        for (int y = 0; y < shown.image.height(); ++y) {
            for (int x = 0; x < shown.image.width(); ++x) {
                if (shown.image.pixel(x, y) == plain.image.pixel(x, y))
                    continue;
                const QPoint point(x, y);
                if (std::any_of(shown.marks.begin(), shown.marks.end(),
                                [&](const QRect &mark) { return mark.contains(point); }))
                    continue;
                if (stray++ == 0)
                    first = point;
            }
        }
        QVERIFY2(stray == 0, qPrintable(QStringLiteral("%1 pixels drawn outside the marked words, the first at %2,%3")
                                            .arg(stray)
                                            .arg(first.x())
                                            .arg(first.y())));
    }

    // The words a lesson is about are underlined in yellow, not in the text's colour: a
    // line of yellow under each of them, and no yellow anywhere else.
    void underlinesAreYellow_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QStringList>("underlined");
        // The mistake occurs twice, so both places where "went" appears need their own line of
        // yellow.
        const QList<WordDiff::Token> tokens = WordDiff::diff(QStringLiteral("yesterday we goed to the market and goed home"),
                                                             QStringLiteral("yesterday we went to the market and went home"));
        // The struck words are displayed as well, so the plain text is joined from all the tokens
        // and not taken from the corrected sentence.
        QStringList shownWords;
        for (const WordDiff::Token &token : tokens)
            shownWords.append(token.text);
        QTest::newRow("the explained fix's words")
            << ResultViewModel::diffRichText(tokens, {QStringLiteral("went")}, colors) << shownWords.join(u' ')
            << QStringList{QStringLiteral("went"), QStringLiteral("went")};
        QTest::newRow("the say-mode phrase")
            << ResultViewModel::phraseRichText(QStringLiteral("I can't make up my mind today."),
                                               QStringLiteral("make up my mind"), colors)
            << QStringLiteral("I can't make up my mind today.") << QStringList{QStringLiteral("make up my mind")};
        // The word is passed as "WENT" but expected under "went": the match ignores case, and the
        // sentence keeps its own spelling.
        QTest::newRow("the drill's expected answer")
            << DrillViewModel::expectedAnswerRichText(QStringLiteral("She went home early."), QStringLiteral("WENT"),
                                                      colors.underline)
            << QStringLiteral("She went home early.") << QStringList{QStringLiteral("went")};
    }
    void underlinesAreYellow()
    {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QFETCH(QStringList, underlined);
        QList<std::pair<int, int>> marked;
        // Each search starts where the last hit ended, so two equal words give two ranges and not
        // the same one twice.
        int from = 0;
        for (const QString &words : underlined) {
            const int at = int(plain.indexOf(words, from));
            QVERIFY(at >= 0);
            marked.append({at, at + int(words.size())});
            from = at + int(words.size());
        }
        QQmlEngine engine;
        const Drawn shown = draw(engine, html, marked);
        QVERIFY(!shown.image.isNull());
        keepRender(shown.image, QStringLiteral("underlined-%1").arg(QTest::currentDataTag()));
        // One counter for each rectangle, in the order of `underlined`; the final loop relies on
        // that to use one index for counts, rectangles and words.
        QList<int> yellowUnder(shown.marks.size(), 0);
        int strayYellow = 0;
        for (int y = 0; y < shown.image.height(); ++y) {
            for (int x = 0; x < shown.image.width(); ++x) {
                if (!near(shown.image.pixel(x, y), colors.underline))
                    continue;
                // A yellow pixel is credited to the first rectangle that contains it, and one
                // outside them all is stray.
                const auto mark = std::find_if(shown.marks.begin(), shown.marks.end(),
                                               [&](const QRect &rect) { return rect.contains(x, y); });
                if (mark == shown.marks.end())
                    ++strayYellow;
                else
                    ++yellowUnder[int(mark - shown.marks.begin())];
            }
        }
        QCOMPARE(strayYellow, 0);
        // The rectangle is a little wider than the word and the ends of the line may be blended,
        // so two thirds of its width is enough: 42 px ask for 42 * 2 / 3 = 28 yellow pixels.
        // Multiplying first keeps the integer division from rounding too early.
        for (int i = 0; i < shown.marks.size(); ++i) {
            // At least a line as wide as most of the word.
            QVERIFY2(yellowUnder.at(i) >= shown.marks.at(i).width() * 2 / 3,
                     qPrintable(QStringLiteral("%1 yellow pixels under \"%2\", %3 px wide")
                                    .arg(yellowUnder.at(i))
                                    .arg(underlined.at(i))
                                    .arg(shown.marks.at(i).width())));
        }
    }
};

FEXLO_TEST(MarkedTextRenderTest)
#include "MarkedTextRenderTest.moc"
