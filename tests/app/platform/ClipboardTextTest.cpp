#include "app/platform/ClipboardText.h"
#include "tests/support/TestRegistry.h"

#include <QMimeData>
#include <QTest>

using Offer = QList<std::pair<QString, QByteArray>>;
Q_DECLARE_METATYPE(Offer)
Q_DECLARE_METATYPE(std::optional<QString>)

// Which of the targets an owner offers the text is read from. The rows name the formats
// as Qt's X11 layer shows them: "text/plain" is the X target UTF8_STRING where the owner
// offers it, which keeps the application's own line breaks; QMimeData::text() would read
// "text/plain;charset=utf-8" first, which GTK gives CRLF line breaks.
class ClipboardTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheTargetThatKeepsTheText_data()
    {
        QTest::addColumn<Offer>("offer");
        QTest::addColumn<std::optional<QString>>("text");
        const QByteArray lf = "Dear Ann,\nI went home.\n";
        const QByteArray crlf = "Dear Ann,\r\nI went home.\r\n";
        const QString asTyped = QString::fromUtf8(lf);
        const auto some = [](const QString &text) { return std::optional<QString>(text); };

        // What a GTK text view offers for a selection that ends in a line break.
        QTest::newRow("GTK: UTF8_STRING before the CRLF text/plain;charset=utf-8")
            << Offer{{"text/plain;charset=utf-8", crlf}, {"text/plain", lf}} << some(asTyped);
        QTest::newRow("UTF8_STRING is UTF-8") << Offer{{"text/plain", "Grüße, çğış\n"}} << some(QStringLiteral(u"Grüße, çğış\n"));
        // Without it, the text as offered: its line breaks are the owner's.
        QTest::newRow("an empty UTF8_STRING: the text as offered with a charset")
            << Offer{{"text/plain", ""}, {"text/plain;charset=utf-8", crlf}} << some(QString::fromUtf8(crlf));
        QTest::newRow("empty text") << Offer{{"text/plain", ""}} << some(QString());
        QTest::newRow("no text target") << Offer{{"image/png", "\x89PNG"}, {"text/html", "<b>x</b>"}}
                                        << std::optional<QString>();
        QTest::newRow("nothing offered") << Offer{} << std::optional<QString>();
    }
    void readsTheTargetThatKeepsTheText()
    {
        QFETCH(Offer, offer);
        QFETCH(std::optional<QString>, text);
        QMimeData data;
        for (const auto &[target, bytes] : offer)
            data.setData(target, bytes);
        QCOMPARE(ClipboardText::of(data), text);
    }
};

FEXLO_TEST(ClipboardTextTest)
#include "ClipboardTextTest.moc"
