#pragma once

#include "core/FexloCoreExport.h"

#include <QString>

// Files that hold the user's private data (the store, the settings) are readable by the
// user alone: 0600, in a folder of the program's own that is 0700. The program changes
// the mode only of what is the user's own, and only ever takes bits away: it follows no
// link to a file of another user and gives nothing back that the user took away.
namespace PrivateFiles {

// Why what is at `path` is not the user's to use as a file (`folder` false) or a folder,
// in plain words; empty when it is, or when nothing is there. Links are followed: the
// file or folder they lead to must be the user's own, of the kind asked for, and not
// made read-only by its owner (unless `readOnlyIsFine`).
FEXLOCORE_EXPORT QString refusal(const QString &path, bool folder, bool readOnlyIsFine = false);

// Makes the folder (and its parents) when missing and sets the folder itself to 0700;
// an existing one must pass refusal() and loses its group and other bits.
FEXLOCORE_EXPORT bool makeFolder(const QString &folder);
// Creates an empty file with 0600 when it is missing; an existing one is tightened.
FEXLOCORE_EXPORT bool makeFile(const QString &path);
// Takes the group and other bits from an existing file that passes refusal(); false for
// one that doesn't, which keeps its mode. A missing one is no failure.
FEXLOCORE_EXPORT bool tighten(const QString &path);

} // namespace PrivateFiles
