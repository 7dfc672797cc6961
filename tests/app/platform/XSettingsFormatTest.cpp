/*
 * Checks XSettingsFormat::parse against property bytes built by XSettingsBlob::make. The static
 * helpers are a pair: sample() gives the bytes of five settings and whole() the hash they must
 * turn into, so a setting changed in one has to be changed in the other. The table rows take such
 * bytes and damage or cut them at one known offset; settings that stand whole before that point
 * must still come back.
 */
#include "app/platform/x11/XSettingsFormat.h"
#include "tests/app/platform/XSettingsBlob.h"
#include "tests/support/TestRegistry.h"

#include <QColor>

using Settings = QHash<QByteArray, QVariant>;
// The alias keeps the comma of QHash<QByteArray, QVariant> out of the macro, which would take it
// as the start of a second argument.
Q_DECLARE_METATYPE(Settings)

// The X settings daemon's property read from its bytes, in either byte order, with each
// kind of value, and cut short at any point.
class XSettingsFormatTest : public QObject
{
    Q_OBJECT

    static QByteArray sample(bool bigEndian)
    {
        return XSettingsBlob::make({{"Net/ThemeName", QByteArray("Adwaita")},
                                    {"Gtk/EnableAnimations", 0},
                                    {"Net/CursorBlinkTime", 1200},
                                    {"Gtk/Color", QVariantList{0xffff, 0x8000, 0, 0xffff}},
                                    {"Xft/DPI", -1}},
                                   bigEndian);
    }
    static Settings whole()
    {
        return {{"Net/ThemeName", QByteArray("Adwaita")},
                {"Gtk/EnableAnimations", 0},
                {"Net/CursorBlinkTime", 1200},
                {"Gtk/Color", QColor::fromRgba64(0xffff, 0x8000, 0, 0xffff)},
                {"Xft/DPI", -1}};
    }

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Settings>("settings");
        QTest::newRow("least significant byte first") << sample(false) << whole();
        QTest::newRow("most significant byte first") << sample(true) << whole();
        QTest::newRow("no settings") << XSettingsBlob::make({}) << Settings();
        QTest::newRow("nothing") << QByteArray() << Settings();
        QByteArray badOrder = sample(false);
        badOrder[0] = 'l';
        QTest::newRow("unknown byte order") << badOrder << Settings();
        // Cut inside the third setting: the first two stand.
        const QByteArray twoAndABit = XSettingsBlob::make({{"Net/ThemeName", QByteArray("Adwaita")},
                                                           {"Gtk/EnableAnimations", 0},
                                                           {"Net/CursorBlinkTime", 1200}});
        // Two bytes off the end leave half of the last setting's four-byte value, with its name
        // whole.
        QTest::newRow("cut short") << twoAndABit.left(twoAndABit.size() - 2)
                                   << Settings{{"Net/ThemeName", QByteArray("Adwaita")}, {"Gtk/EnableAnimations", 0}};
        QByteArray moreThanThere = XSettingsBlob::make({{"Gtk/EnableAnimations", 1}});
        moreThanThere[8] = char(200); // claims 200 settings
        QTest::newRow("fewer settings than counted") << moreThanThere << Settings{{"Gtk/EnableAnimations", 1}};
        QByteArray unknownType = XSettingsBlob::make({{"Gtk/EnableAnimations", 1}, {"Later/Kind", 5}});
        // The header is 12 bytes; the first setting has 4 for type, filler and name length, 20 for
        // its name, 4 for the serial and 4 for the value. Byte 44 is therefore the type of the
        // second setting.
        unknownType[12 + 4 + 20 + 4 + 4] = char(9);
        QTest::newRow("a type of a later version") << unknownType << Settings{{"Gtk/EnableAnimations", 1}};
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Settings, settings);
        QCOMPARE(XSettingsFormat::parse(bytes), settings);
    }

    // Every cut of a property ends the reading without reading past its end.
    void everyCutIsSafe()
    {
        const QByteArray bytes = sample(false);
        // The last setting ends in its value with no padding behind it, so even a cut of one byte
        // loses it.
        for (qsizetype length = 0; length < bytes.size(); ++length)
            QVERIFY(XSettingsFormat::parse(bytes.left(length)).size() < whole().size());
    }
};

FEXLO_TEST(XSettingsFormatTest)
#include "XSettingsFormatTest.moc"
