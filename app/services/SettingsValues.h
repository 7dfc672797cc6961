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

// What became of a standard domain's file that could not be used as it was.
struct FileProblem
{
    QString path;
    // Where the unreadable file was kept; empty when it was left in place untouched.
    QString keptAs;
    QString reason;
    // The file was kept aside because some of its bytes are not UTF-8 text: the settings
    // begun from it have those bytes replaced, and only the kept file still has them.
    bool notUtf8 = false;
};

// The standard domain, or a named suite: one INI file each in the user's config folder.
std::shared_ptr<QSettings> openDomain(const QString &name);
// Where openDomain(name) keeps its file, found without opening it.
QString domainPath(const QString &name);
// The standard domain's file is made readable by the user alone (0600), created so. What
// is at its path is looked at (owner, kind) before anything reads it. A file that can't be
// read, or that holds bytes that are not UTF-8 text (which the INI reader would replace on
// the next write), is kept aside (renamed, never overwritten) and a new one begun with
// whatever of it could be read; what is not the user's file to use (a folder, another
// user's file or a link to one) is left as it is and never read, and the settings of this
// run are kept in a private scratch file instead. Either is given in `problem` and noted
// for fileProblem().
std::shared_ptr<QSettings> openStandardDomain(std::optional<FileProblem> *problem = nullptr);
// Makes the file of `settings` (and a missing folder) private; false when what is at the
// file's path is not the user's to change.
bool makePrivate(const QSettings &settings);

// The standard domain's problem in this run, if it had one.
std::optional<FileProblem> fileProblem();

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

// Writes every change not yet in the file (made through any settings object of this file
// in this process) now; false when the file could not be written, in which case the
// changes wait for the next write. Each call tells of its own write: a failure earlier in
// the run (a full disk since freed) does not make later writes count as failed.
bool writePending(QSettings &settings);

// Writes every pending change to the file now and has the system put it on the disk
// (the file's data and the folder entry that the replacing save renamed into place):
// for a value that must outlive a crash of the program or of the machine right after.
// False when the file could not be written.
bool syncToDisk(QSettings &settings);

} // namespace SettingsValues
