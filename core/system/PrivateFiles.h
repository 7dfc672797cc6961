#pragma once

#include "core/FexloCoreExport.h"

#include <QString>

// Files that hold the user's private data (the store, the settings) are readable by the
// user alone: 0600, in a folder of the program's own that is 0700.
namespace PrivateFiles {

// Makes the folder (and its parents) when missing and sets the folder itself to 0700.
FEXLOCORE_EXPORT bool makeFolder(const QString &folder);
// Creates an empty file with 0600 when it is missing; an existing one is set to 0600.
FEXLOCORE_EXPORT bool makeFile(const QString &path);
// Sets an existing file to 0600; a missing one is no failure.
FEXLOCORE_EXPORT bool tighten(const QString &path);

} // namespace PrivateFiles
