#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <QtEndian>

// The bytes of an _XSETTINGS_SETTINGS property as a settings daemon writes them: each
// setting an integer (int), a string (QByteArray) or a colour (four 16-bit channels).
namespace XSettingsBlob {

struct Setting
{
    QByteArray name;
    QVariant value; // int, QByteArray, or QList<int> of red, green, blue, alpha
};

inline QByteArray make(const QList<Setting> &settings, bool bigEndian = false, quint32 serial = 7)
{
    QByteArray bytes;
    const auto card16 = [&](quint16 v) {
        char b[2];
        bigEndian ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        bytes.append(b, 2);
    };
    const auto card32 = [&](quint32 v) {
        char b[4];
        bigEndian ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        bytes.append(b, 4);
    };
    const auto padded = [&](const QByteArray &text) {
        bytes.append(text);
        bytes.append(QByteArray((4 - text.size() % 4) % 4, '\0'));
    };
    bytes.append(char(bigEndian ? 1 : 0));
    bytes.append(QByteArray(3, '\0'));
    card32(serial);
    card32(quint32(settings.size()));
    for (const Setting &setting : settings) {
        const bool isInt = setting.value.typeId() == QMetaType::Int;
        const bool isString = setting.value.typeId() == QMetaType::QByteArray;
        bytes.append(char(isInt ? 0 : isString ? 1 : 2));
        bytes.append('\0');
        card16(quint16(setting.name.size()));
        padded(setting.name);
        card32(serial);
        if (isInt) {
            card32(quint32(setting.value.toInt()));
        } else if (isString) {
            card32(quint32(setting.value.toByteArray().size()));
            padded(setting.value.toByteArray());
        } else {
            for (const QVariant &channel : setting.value.toList())
                card16(quint16(channel.toInt()));
        }
    }
    return bytes;
}

} // namespace XSettingsBlob
