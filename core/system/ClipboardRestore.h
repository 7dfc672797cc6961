#pragma once

#include "core/FexloCoreExport.h"

#include <QtGlobal>

// The rule for putting back the clipboard saved before a replacement.
namespace ClipboardRestore {

// True only when nobody has written to the clipboard since the replacement text was:
// the change count read now equals the one read right after writing.
FEXLOCORE_EXPORT bool shouldRestore(qint64 writtenChangeCount, qint64 currentChangeCount);

} // namespace ClipboardRestore
