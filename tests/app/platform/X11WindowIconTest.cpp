#include "app/platform/x11/X11WindowIcon.h"
#include "tests/support/TestRegistry.h"

#include <QList>

namespace {

// A square picture of one colour as a window icon property holds it.
QList<quint32> picture(quint32 side, QRgb colour)
{
    QList<quint32> words{side, side};
    words.append(QList<quint32>(qsizetype(side) * side, colour));
    return words;
}

QByteArray value(const QList<quint32> &words)
{
    return QByteArray(reinterpret_cast<const char *>(words.constData()), words.size() * qsizetype(sizeof(quint32)));
}

} // namespace

// The icon a window carries: which of its pictures is drawn, and that a value too short
// or with a nonsense header gives no picture rather than a read past its end.
class X11WindowIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pick_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("width"); // 0: no picture
        QTest::addColumn<QRgb>("colour");
        const QRgb red = 0xffff0000;
        const QRgb blue = 0xff0000ff;
        const QRgb green = 0x8000ff00;
        const QList<quint32> three = picture(16, red) + picture(48, green) + picture(32, blue);
        QTest::newRow("the smallest at least as big") << value(three) << 24 << 32 << blue;
        QTest::newRow("an exact size") << value(three) << 48 << 48 << green;
        QTest::newRow("smaller than all") << value(three) << 8 << 16 << red;
        QTest::newRow("bigger than all: the biggest") << value(three) << 64 << 48 << green;
        QTest::newRow("a cut-off picture is left out")
            << value(three).left((2 + 256 + 2 + 100) * 4) << 24 << 16 << red;
        QTest::newRow("a header claiming more than there is") << value({4000, 4000, 1, 2, 3}) << 16 << 0 << QRgb(0);
        QTest::newRow("a zero width") << value({0, 16}) << 16 << 0 << QRgb(0);
        QTest::newRow("half a header") << value({16}) << 16 << 0 << QRgb(0);
        QTest::newRow("empty") << QByteArray() << 16 << 0 << QRgb(0);
    }
    void pick()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, side);
        QFETCH(int, width);
        QFETCH(QRgb, colour);
        const QImage image = X11WindowIcon::pick(value, side);
        QCOMPARE(image.width(), width);
        if (width > 0) {
            QCOMPARE(image.height(), width);
            QCOMPARE(image.pixel(width / 2, width / 2), colour);
        }
    }
};

FEXLO_TEST(X11WindowIconTest)
#include "X11WindowIconTest.moc"
