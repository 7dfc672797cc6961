/*
 * Pads a cap by grapheme count; empty and one-grapheme names get none.
 */
#include "app/ui/Keycap.h"

#include "core/text/Unicode.h"

bool Keycap::padded(const QString &key)
{
    return Unicode::graphemeCount(key) > 1;
}
