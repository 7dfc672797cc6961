/*
 * Checks how the app settles on light or dark and what colours follow from it. The decision itself
 * is a plain function of three inputs, tested as a table; the Theme object holds those inputs, and
 * the later tests change them one at a time and watch the signal and the colours. The last test
 * reads colours by property name and measures their contrast in both appearances.
 */
#include "app/qa/TextReadability.h"
#include "app/ui/ColorScheme.h"
#include "app/ui/Theme.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

using ColorScheme::Appearance;
using ColorScheme::PortalPreference;

// Lets the two types be carried as data columns through addColumn and QFETCH.
Q_DECLARE_METATYPE(Appearance)
Q_DECLARE_METATYPE(std::optional<PortalPreference>)

class ThemeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isDark_data()
    {
        // The sources rank as override, portal, palette. In the rows where one "beats" another,
        // every source below the winner says the opposite, so listening to the wrong one flips the
        // result.
        QTest::addColumn<Appearance>("override");
        QTest::addColumn<std::optional<PortalPreference>>("portal");
        QTest::addColumn<bool>("paletteIsDark");
        QTest::addColumn<bool>("dark");
        // An empty optional means that there is no portal answer, while PortalPreference::none is
        // an answer without a preference. Both leave the choice to the palette.
        const std::optional<PortalPreference> none;
        QTest::newRow("override light beats a dark portal") << Appearance::light << std::optional(PortalPreference::dark) << true << false;
        QTest::newRow("override dark beats a light portal") << Appearance::dark << std::optional(PortalPreference::light) << false << true;
        QTest::newRow("portal dark beats a light palette") << Appearance::system << std::optional(PortalPreference::dark) << false << true;
        QTest::newRow("portal light beats a dark palette") << Appearance::system << std::optional(PortalPreference::light) << true << false;
        QTest::newRow("portal without preference: palette dark") << Appearance::system << std::optional(PortalPreference::none) << true << true;
        QTest::newRow("no portal: palette light") << Appearance::system << none << false << false;
        QTest::newRow("no portal: palette dark") << Appearance::system << none << true << true;
    }
    void isDark()
    {
        QFETCH(Appearance, override);
        QFETCH(std::optional<PortalPreference>, portal);
        QFETCH(bool, paletteIsDark);
        QFETCH(bool, dark);
        QCOMPARE(ColorScheme::isDark(override, portal, paletteIsDark), dark);
    }

    void portalValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<PortalPreference>>("expected");
        QTest::newRow("plain uint 1") << QVariant::fromValue(1u) << std::optional(PortalPreference::dark);
        // A number outside the known ones gives an empty optional, and not PortalPreference::none.
        QTest::newRow("out of range") << QVariant::fromValue(3u) << std::optional<PortalPreference>();
        // The type counts as well: a string is refused even when it spells a preference.
        QTest::newRow("a string") << QVariant(QStringLiteral("dark")) << std::optional<PortalPreference>();
        QTest::newRow("nothing") << QVariant() << std::optional<PortalPreference>();
    }
    void portalValue()
    {
        QFETCH(QVariant, value);
        QFETCH(std::optional<PortalPreference>, expected);
        QCOMPARE(ColorScheme::fromPortalValue(value), expected);
    }

    void appearanceNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::newRow("light") << "light" << "light";
        QTest::newRow("dark") << "dark" << "dark";
        QTest::newRow("system") << "system" << "system";
        // Names are matched with their case, so "Dark" is unknown and reads back as "system".
        QTest::newRow("unknown follows the desktop") << "Dark" << "system";
    }
    void appearanceNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        Theme theme(nullptr);
        theme.setAppearanceName(name);
        QCOMPARE(theme.appearanceName(), stored);
    }

    // Colours that follow the appearance change with it and notify once per change.
    void colorsFollowTheAppearance()
    {
        Theme theme(nullptr);
        // Palette and appearance are set before the spy exists, so the counts below hold only the
        // changes that follow.
        theme.setPaletteIsDark(false);
        theme.setAppearance(Appearance::light);
        QSignalSpy changed(&theme, &Theme::darkChanged);
        // black() is the black part of the colour in CMYK, so 255 is pure black; the lightness of
        // 255 further down is pure white.
        QCOMPARE(theme.primary().black(), 255);
        const QColor lightBackground = theme.windowBackground();
        QVERIFY(lightBackground.lightness() > 200);

        theme.setAppearance(Appearance::dark);
        QCOMPARE(changed.count(), 1);
        QVERIFY(theme.dark());
        QCOMPARE(theme.primary().lightness(), 255);
        QVERIFY(theme.windowBackground().lightness() < 60);
        QCOMPARE(theme.windowBackground().alpha(), 255);

        theme.setPortalPreference(PortalPreference::light); // the override still wins
        QCOMPARE(changed.count(), 1);
        // The light preference stored a moment ago without effect now decides, since the override
        // is gone: dark turns to light, which is the second change.
        theme.setAppearance(Appearance::system);
        QCOMPARE(changed.count(), 2);
        QVERIFY(!theme.dark());
    }

    void namedColors()
    {
        Theme theme(nullptr);
        for (const auto appearance : {Appearance::light, Appearance::dark}) {
            theme.setAppearance(appearance);
            // Brand, accent, the colour on the accent and the card stroke are the same in both
            // appearances, so the loop compares them with fixed values.
            QCOMPARE(theme.brand(), QColor::fromRgbF(1.0f, 0.8f, 0.0f));
            QCOMPARE(theme.accent(), theme.brand());
            QCOMPARE(theme.onAccent(), QColor(Qt::black));
            QCOMPARE(theme.cardStroke(), QColor::fromRgbF(1, 1, 1, 0.12f));
            // QColor keeps alpha as a whole number of steps, so 0.10 may not come back exactly; it
            // is compared in rounded percent.
            QCOMPARE(qRound(theme.selectionFill().alphaF() * 100), 10);
            QCOMPARE(qRound(theme.subtleFill().alphaF() * 100), 6);
            // rgb() leaves alpha out: the selection fill is the primary colour, only fainter, and
            // so turns with the appearance.
            QCOMPARE(theme.selectionFill().rgb(), theme.primary().rgb());
        }
    }

    // Colours the views use for text stand out at least 3:1 (the readability guard's
    // floor) from what they are drawn on, in both appearances: the window background, or
    // the brand fill of a hovered row or an accent button.
    void textColorsReadOnTheBackground_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("background");
        // Names of Theme properties, text colour first and what it is drawn on second. A new text
        // colour is covered by adding its pair here.
        const std::pair<const char *, const char *> pairs[] = {
            {"primary", "windowBackground"}, {"secondary", "windowBackground"}, {"accentText", "windowBackground"},
            {"warningText", "windowBackground"}, {"onAccent", "accent"}};
        // Two appearances by five pairs give ten rows, named like "light primary on
        // windowBackground".
        for (const auto &[appearance, name] : {std::pair{Appearance::light, "light"}, {Appearance::dark, "dark"}}) {
            for (const auto &[color, background] : pairs) {
                QTest::addRow("%s %s on %s", name, color, background)
                    << appearance << QString::fromLatin1(color) << QString::fromLatin1(background);
            }
        }
    }

    void textColorsReadOnTheBackground()
    {
        QFETCH(Appearance, appearance);
        QFETCH(QString, color);
        QFETCH(QString, background);
        Theme theme(nullptr);
        theme.setAppearance(appearance);
        const QColor under = theme.property(qPrintable(background)).value<QColor>();
        // A misspelt or removed property yields an invalid colour; without this check it would be
        // measured as if it were a real one.
        QVERIFY(under.isValid());
        const QColor text = theme.property(qPrintable(color)).value<QColor>();
        QVERIFY(text.isValid());
        // The text colour is composed with its background first, so that one with transparency is
        // measured as it appears there.
        const double ratio = TextReadability::contrast(TextReadability::composed(text, 1, under), under);
        QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
    }
};

FEXLO_TEST(ThemeTest)
#include "ThemeTest.moc"
