#pragma once

#include <QByteArray>
#include <QHash>
#include <QVariant>

// The X settings that a settings daemon (gsd-xsettings, xsettingsd) publishes on its
// _XSETTINGS_SETTINGS property, read from the property's bytes: integers as qint32,
// strings as QByteArray, colours as QColor. A setting cut short ends the reading; what
// came before it is kept.
namespace XSettingsFormat {

QHash<QByteArray, QVariant> parse(const QByteArray &bytes);

} // namespace XSettingsFormat
