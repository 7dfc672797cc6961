/*
 * Compares the two change counts for equality alone, so a lower current count refuses the restore
 * too.
 */
#include "core/system/ClipboardRestore.h"

bool ClipboardRestore::shouldRestore(qint64 writtenChangeCount, qint64 currentChangeCount)
{
    return writtenChangeCount == currentChangeCount;
}
