#pragma once

#include <QString>
#include <QStringList>

namespace DesktopEntries {

// An entry's Exec value as the words of the command it names, by the desktop entry
// rules: the value's escapes, double-quoted words, and the field codes (%f, %U, ...)
// dropped with the words that hold them ("%%" is a plain '%'). A leading "env" with its
// NAME=value settings is dropped too, so that the first word is the program. Empty when
// the value can't be read (an open quote).
QStringList execWords(const QString &exec);

} // namespace DesktopEntries
