#pragma once

#include <QString>

#include <optional>

// The installed desktop entries (the .desktop files of the applications folders). An
// application id that another program gave us is only ever a name to look up there:
// anything that could name a path (a slash, a leading dot, "..") is refused.
namespace DesktopEntries {

struct Entry
{
    QString name; // the entry's Name
    QString icon; // its Icon: a theme icon name, or an absolute path the entry names
};

// Whether an id may be looked up: letters, digits, '.', '-', '_' and '+', not starting
// with a dot.
bool isValidID(const QString &id);
// The entry of an application id: "<id>.desktop", then the lower-cased id. Nothing for
// an id that is not valid or has no entry.
std::optional<Entry> find(const QString &id);

} // namespace DesktopEntries
