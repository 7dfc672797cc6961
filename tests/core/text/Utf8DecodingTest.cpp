/*
 * Checks decoding of UTF-8 that may be damaged. Each broken stretch becomes U+FFFD, one for the
 * longest piece that could still have begun a valid character and one for every other stray byte,
 * and decoding goes on right after it. The expected strings are put together from that character
 * and the good text around it, so the number of replacements is checked as well.
 */
#include "core/text/Unicode.h"
#include "tests/support/TestRegistry.h"

class Utf8DecodingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void maximalSubparts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        const QString r(QChar::ReplacementCharacter);
        QTest::newRow("valid") << QByteArray("a\xc5\x9f\xe2\x86\x92\xf0\x9f\x98\x80") << QStringLiteral("a\u015F\u2192\U0001F600");
        // E2 82 is a proper start of a three-byte character, so both bytes share one replacement
        // and the "x" survives.
        QTest::newRow("truncated three-byte") << QByteArray("\xe2\x82" "x") << r + "x";
        QTest::newRow("truncated four-byte at end") << QByteArray("\xf0\x9f\x98") << r;
        QTest::newRow("lone continuations") << QByteArray("\x80\x80") << r + r;
        // C0 can't begin any valid sequence, so it and the byte after it are replaced one by one.
        QTest::newRow("overlong two-byte") << QByteArray("\xc0\xaf") << r + r;
        // After E0 the second byte must be A0 or higher. 80 can't continue it, so all three bytes
        // stand alone.
        QTest::newRow("overlong three-byte") << QByteArray("\xe0\x80\xaf") << r + r + r;
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << r + r + r;
        // After F4 the second byte may be at most 8F; 90 would pass U+10FFFF, hence four
        // replacements.
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << r + r + r + r;
        // The literal is split because "b" is a hex digit and would be read as part of the escape.
        QTest::newRow("invalid lead") << QByteArray("a\xff" "b") << "a" + r + "b";
        // C5 can't continue E2 but starts a character itself, so it mustn't be swallowed with the
        // broken byte.
        QTest::newRow("valid after invalid") << QByteArray("\xe2\xc5\x9f") << r + QStringLiteral("\u015F");
        QTest::newRow("largest code point") << QByteArray("\xf4\x8f\xbf\xbf") << QString::fromUcs4(U"\U0010FFFF", 1);
        // The size is passed because the bytes begin with NUL.
        QTest::newRow("NUL") << QByteArray("\0\xff", 2) << QString(QChar(0)) + r;
        // U+FEFF is a character wherever it stands: no byte order mark is taken away.
        const QString bom(QChar(0xFEFF));
        QTest::newRow("U+FEFF first") << QByteArray("\xef\xbb\xbf" "a") << bom + "a";
        QTest::newRow("U+FEFF twice first") << QByteArray("\xef\xbb\xbf\xef\xbb\xbf") << bom + bom;
        QTest::newRow("U+FEFF inside") << QByteArray("a\xef\xbb\xbf" "b") << "a" + bom + "b";
        // The mark is kept at the start even when the text also has an invalid byte, so the
        // repairing path must agree with the plain one.
        QTest::newRow("U+FEFF with an invalid byte") << QByteArray("\xef\xbb\xbf" "a\xff\xef\xbb\xbf") << bom + "a" + r + bom;
    }
    void maximalSubparts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(Unicode::fromUtf8(bytes), expected);
    }
};

FEXLO_TEST(Utf8DecodingTest)
#include "Utf8DecodingTest.moc"
