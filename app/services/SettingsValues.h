#pragma once

#include <QDateTime>
#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Typed reading and writing of one settings domain. The INI file keeps strings, so a
// value read back in a later run is text even when an integer or a Boolean was written:
// each reader converts, and gives nothing when the stored value is of another kind.
namespace SettingsValues {

// The standard domain, or a named suite: one INI file each in the user's config folder.
std::shared_ptr<QSettings> openDomain(const QString &name);
// The standard domain's file is made readable by the user alone (0600), created so.
std::shared_ptr<QSettings> openStandardDomain();
void makePrivate(const QSettings &settings);

std::optional<bool> readBool(const QSettings &settings, const QString &key);
std::optional<qint64> readInteger(const QSettings &settings, const QString &key);
std::optional<QString> readString(const QSettings &settings, const QString &key);
// A value that is text in another form: a string, a whole number (in decimal) or bytes
// that are valid UTF-8.
std::optional<QString> readText(const QSettings &settings, const QString &key);
// A list of strings; a stored empty list counts as present.
std::optional<QStringList> readStringList(const QSettings &settings, const QString &key);
// A list whose elements are all whole numbers; nothing when any element is not.
std::optional<QList<qint64>> readIntegerList(const QSettings &settings, const QString &key);
// An ISO 8601 time with or without milliseconds, as UTC.
std::optional<QDateTime> readDate(const QSettings &settings, const QString &key);

void writeDate(QSettings &settings, const QString &key, const QDateTime &value);
void writeIntegerList(QSettings &settings, const QString &key, const QList<qint64> &values);

// Writes every pending change to the file now and has the system put it on the disk
// (the file's data and the folder entry that the replacing save renamed into place):
// for a value that must outlive a crash of the program or of the machine right after.
// False when the file could not be written.
bool syncToDisk(QSettings &settings);

} // namespace SettingsValues
