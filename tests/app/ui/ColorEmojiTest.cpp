#include "app/ui/ColorEmojiFont.h"
#include "app/ui/EmojiHighlighter.h"
#include "tests/support/RenderOutput.h"
#include "tests/support/TestRegistry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

// Pixels whose channels differ widely: black, grey and white text has none.
int colouredPixels(const QImage &image)
{
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            if (high - low > 60)
                ++coloured;
        }
    }
    return coloured;
}

} // namespace

// Emoji in the panel's text items come out in colour with the software renderer, while
// symbols that are text by default keep the text font and colour.
class ColorEmojiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (ColorEmojiFont::family().isEmpty())
            QSKIP("this desktop has no colour emoji font (scripts/setup.sh installs one)");
    }

    void drawsEmojiInColour_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("appended");
        QTest::addColumn<bool>("coloured");
        const QString edit = QStringLiteral("TextEdit { textFormat: TextEdit.PlainText }");
        const QString rich = QStringLiteral("TextEdit { textFormat: TextEdit.RichText }");
        const QString area = QStringLiteral("TextArea { background: null; padding: 0; textFormat: TextEdit.PlainText }");
        const QString smile = QStringLiteral("\U0001F600");
        QTest::newRow("emoji") << edit << smile << QString() << true;
        QTest::newRow("emoji in rich text") << rich << QStringLiteral("<b>So</b> \U0001F600") << QString() << true;
        QTest::newRow("emoji in a text area") << area << smile << QString() << true;
        QTest::newRow("emoji appended") << edit << QStringLiteral("So ") << smile << true;
        QTest::newRow("a flag") << edit << QStringLiteral("\U0001F1F9\U0001F1F7") << QString() << true;
        QTest::newRow("text-default with U+FE0F") << edit << QStringLiteral("\u263A\uFE0F") << QString() << true;
        QTest::newRow("the keycaps' return symbol") << edit << QStringLiteral("\u21A9") << QString() << false;
        QTest::newRow("text-default symbols") << edit << QStringLiteral("\u263A \u2764 \u00A9 1") << QString() << false;
    }
    void drawsEmojiInColour()
    {
        QFETCH(QString, item);
        QFETCH(QString, text);
        QFETCH(QString, appended);
        QFETCH(bool, coloured);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(QStringLiteral(R"(
            import QtQuick
            import QtQuick.Controls
            import Fexlo
            Rectangle {
                property alias subject: subject
                width: 160; height: 60; color: "white"
                %1
            })")
                              .arg(item.chopped(1) + QStringLiteral("; id: subject; x: 8; y: 8; font.pixelSize: 24; "
                                                                    "color: \"black\"; ColorEmoji.enabled: true }"))
                              .toUtf8(),
                          QUrl());
        std::unique_ptr<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *subject = made->property("subject").value<QQuickItem *>();
        QVERIFY(subject);
        subject->setProperty("text", text);
        // Marking the emoji is no edit: the panel's input field sends its edits to the model.
        QSignalSpy edits(subject, SIGNAL(textChanged()));
        QQuickWindow window;
        window.resize(160, 60);
        qobject_cast<QQuickItem *>(made.get())->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (!appended.isEmpty()) {
            QTest::qWait(50);
            QMetaObject::invokeMethod(subject, "insert", Q_ARG(int, subject->property("length").toInt()),
                                      Q_ARG(QString, appended));
        }
        // The document is marked on a later pass of the event loop, and drawn after it.
        const auto colouredNow = [&] { return colouredPixels(window.grabWindow()) > 40; };
        if (coloured)
            QTRY_VERIFY_WITH_TIMEOUT(colouredNow(), 2000);
        else
            QTest::qWait(100);
        const QImage image = window.grabWindow();
        keepRender(image, QStringLiteral("color-emoji-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
        QCOMPARE(colouredPixels(image) > 40, coloured);
        QVERIFY2(colouredPixels(image) == 0 || coloured, "a text-default symbol came out in colour");
        QCOMPARE(edits.size(), appended.isEmpty() ? 0 : 1);
    }

    // Each paragraph is marked on its own, and an edit marks what it brought; only the
    // font family changes, so the emoji keep the text's size.
    void marksEmojiRunsOfEveryParagraph()
    {
        QTextDocument document;
        document.setPlainText(QStringLiteral("Hi \U0001F600\n\u21A9 ok"));
        document.documentLayout(); // as a view's: a document tells its changes once it has one
        EmojiHighlighter highlighter(QStringLiteral("Some Emoji"), &document);
        QCoreApplication::processEvents(); // it marks the whole document once, from the event loop
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral(" \U0001F44D\U0001F3FD"));
        QList<QList<std::pair<int, int>>> marked;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            QList<std::pair<int, int>> ranges;
            for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
                QCOMPARE(range.format.fontFamilies().toStringList(), QStringList{QStringLiteral("Some Emoji")});
                QCOMPARE(range.format.properties().size(), 1);
                ranges.append({range.start, range.length});
            }
            marked.append(ranges);
        }
        const QList<QList<std::pair<int, int>>> expected{{{3, 2}}, {{5, 4}}};
        QCOMPARE(marked, expected);
    }
};

FEXLO_TEST(ColorEmojiTest)
#include "ColorEmojiTest.moc"
