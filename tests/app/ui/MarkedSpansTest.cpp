#include "app/ui/MarkedSpans.h"
#include "tests/support/TestRegistry.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

// Marked words never share a colour, and their colours stay within a few steps of the
// asked one.
class MarkedSpansTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyMarkedWordHasItsOwnColour_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::newRow("grey") << QColor(120, 120, 128);
        QTest::newRow("black") << QColor(0, 0, 0);
        QTest::newRow("white, half transparent") << QColor(255, 255, 255, 128);
    }
    void everyMarkedWordHasItsOwnColour()
    {
        QFETCH(QColor, color);
        QCOMPARE(MarkedSpans::variant(color, 0), color);
        QSet<QRgb> seen;
        for (int n = 0; n < MarkedSpans::variants; ++n) {
            const QColor shifted = MarkedSpans::variant(color, n);
            QCOMPARE(shifted.alpha(), color.alpha());
            for (const auto &[was, now] : {std::pair{color.red(), shifted.red()},
                                           std::pair{color.green(), shifted.green()},
                                           std::pair{color.blue(), shifted.blue()}})
                QVERIFY(std::abs(was - now) <= 7);
            seen.insert(shifted.rgba());
        }
        QCOMPARE(seen.size(), MarkedSpans::variants);
    }

    // Each word of a marked phrase is a span of its own with the spaces after it; the
    // phrase's outer spaces and its markup stay outside.
    void wordsAreMarkedOneByOne()
    {
        MarkedSpans spans;
        const QString html = spans.words(QStringLiteral("text-decoration:underline"), QColor(0, 0, 0),
                                         QStringLiteral(" make  <up> mind "));
        QCOMPARE(html, QStringLiteral(" <span style=\"color:rgba(0,0,0,1.000); text-decoration:underline\">make  </span>"
                                      "<span style=\"color:rgba(1,0,0,1.000); text-decoration:underline\">&lt;up&gt; </span>"
                                      "<span style=\"color:rgba(2,0,0,1.000); text-decoration:underline\">mind</span> "));
        // Another colour starts its own count.
        QCOMPARE(spans.span(QStringLiteral("x"), QColor(9, 9, 9), QStringLiteral("a")),
                 QStringLiteral("<span style=\"color:rgba(9,9,9,1.000); x\">a</span>"));
    }
};

FEXLO_TEST(MarkedSpansTest)
#include "MarkedSpansTest.moc"
