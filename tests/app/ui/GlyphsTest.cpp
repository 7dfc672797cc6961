/*
 * Checks that the icon names in use lead to something drawable, and when a keycap gets padding.
 * Names go through Glyphs to a code point, which the bundled font must contain. The names in use
 * are gathered by searching the QML sources in the program's resources, so a new view is covered
 * without a change here.
 */
#include "app/ui/Glyphs.h"
#include "app/ui/Keycap.h"
#include "tests/support/TestRegistry.h"

#include <QDirIterator>
#include <QFile>
#include <QRawFont>
#include <QRegularExpression>

class GlyphsTest : public QObject
{
    Q_OBJECT

    // Every glyph name written in a view of the QML module.
    static QStringList namesUsedInViews()
    {
        QStringList used;
        // Finds a quoted name inside a Glyph's braces, also across lines. The search stops at the
        // first closing brace, so it can't run on into another element.
        const QRegularExpression glyphName(QStringLiteral("Glyph\\s*\\{[^}]*?\\bname:\\s*\"([^\"]+)\""));
        QDirIterator files(QStringLiteral(":/Fexlo"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString source = QString::fromUtf8(file.readAll());
            for (const auto &match : glyphName.globalMatch(source))
                used.append(match.captured(1));
        }
        return used;
    }

private Q_SLOTS:
    void everyNameIsInTheFont()
    {
        QRawFont font(QString::fromLatin1(Glyphs::fontFile), 16);
        QVERIFY2(font.isValid(), Glyphs::fontFile);
        for (const QString &name : Glyphs::names()) {
            const auto code = Glyphs::codepoint(name);
            QVERIFY2(code.has_value(), qPrintable(name));
            QVERIFY2(font.supportsCharacter(*code), qPrintable(name));
        }
    }

    // The names the views and their view models ask for all resolve.
    void everyUsedNameResolves()
    {
        QStringList used = namesUsedInViews();
        // Names that view models supply don't stand as literals in a Glyph, so the search can't
        // find them and they are listed by hand.
        used << QStringLiteral("IconSayIt") << QStringLiteral("IconTryAgain") << QStringLiteral("IconSpark")
             << QStringLiteral("IconFix") << QStringLiteral("IconWrongMeaning") << QStringLiteral("IconChunkSaved")
             << QStringLiteral("IconStreak") << QStringLiteral("IconCopy");
        for (const QString &name : used)
            QVERIFY2(!Glyphs::text(name).isEmpty(), qPrintable(name));
    }

    // An unknown name gives an empty text instead of an error, so a misspelt one would go
    // unnoticed on screen; the test above relies on that empty text to catch it.
    void unknownNameDrawsNothing()
    {
        QVERIFY(!Glyphs::codepoint(QStringLiteral("no.such.symbol")));
        QCOMPARE(Glyphs::text(QStringLiteral("no.such.symbol")), QString());
    }

    // Padding is for labels of more than one character.
    void keycapPadding_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("padded");
        QTest::newRow("modifier symbol") << "⌘" << false;
        QTest::newRow("one letter") << "K" << false;
        QTest::newRow("key name") << "Ctrl" << true;
        QTest::newRow("esc") << "esc" << true;
        // The letter and its combining cedilla are two QChars but one visible character, so the
        // length of the string can't decide.
        QTest::newRow("a decomposed letter is one character") << QStringLiteral("s\u0327") << false;
        QTest::newRow("empty") << "" << false;
    }
    void keycapPadding()
    {
        QFETCH(QString, key);
        QFETCH(bool, padded);
        QCOMPARE(Keycap::padded(key), padded);
    }
};

FEXLO_TEST(GlyphsTest)
#include "GlyphsTest.moc"
