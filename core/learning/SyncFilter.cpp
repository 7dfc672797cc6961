/*
 * Makes one pass over the remote identifiers with a hash lookup in each set, so large sets do not
 * slow it down much.
 */
#include "core/learning/SyncFilter.h"

namespace SyncFilter {

QList<qint64> importable(const QList<qint64> &remoteIDs, const QSet<qint64> &known, const QSet<qint64> &deleted)
{
    QList<qint64> result;
    for (const qint64 id : remoteIDs) {
        if (!known.contains(id) && !deleted.contains(id))
            result.append(id);
    }
    return result;
}

} // namespace SyncFilter
