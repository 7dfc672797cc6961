#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The installed desktop entries (the .desktop files of the applications folders). An
// application id or a command line that another program gave us is only ever compared
// with the entries found there: nothing from outside becomes part of a path, and an
// entry's Exec is read as words, never run.
namespace DesktopEntries {

struct Entry
{
    QString id;             // the desktop file id: its path under the applications folder, '/' as '-', without ".desktop"
    QString name;           // the entry's Name
    QString icon;           // its Icon: a theme icon name, or an absolute path the entry names
    QStringList command;    // its Exec as words, without field codes or an env prefix
    QString startupWMClass; // the window class its windows carry, when the entry says
    bool noDisplay = false; // kept out of menus, yet still the application's entry

    friend bool operator==(const Entry &, const Entry &) = default;
};

// Whether an id may be looked up: letters, digits, '.', '-', '_' and '+', not starting
// with a dot.
bool isValidID(const QString &id);

// Every installed entry, the user's folder first, then the system's in XDG order; an id
// is taken from the first folder that has it, and an entry marked Hidden there counts as
// deleted. Read again when a folder changes.
QList<Entry> all();

// A number that changes whenever the entries are read again (a folder changed), so that
// what was drawn from an entry (an application's icon) can be told apart from the next.
quint64 generation();

// Starts reading the entries (and finding their programs in PATH) on a worker thread,
// once, so that the first lookup finds them read.
void readAhead();

// The entry of an application id (a window class), matched as desktops match a window:
// the entry of that id (also lower-cased), then one whose StartupWMClass is the id, one
// whose reverse-DNS id ends in it ("org.example.Editor" for "editor"), one whose command
// is a program of that name. Shown entries before NoDisplay ones at each step. Nothing
// for an id that is not valid or matches no entry.
std::optional<Entry> find(const QString &id);

// The entry of a running program, by its executable's path and its command line: an
// entry matches when its command's program is that executable (or the command line's
// first word names it, or it is the script an interpreter runs) and each of its fixed
// arguments is on the command line. The most specific match wins.
std::optional<Entry> forCommand(const QString &executable, const QStringList &arguments);

} // namespace DesktopEntries
