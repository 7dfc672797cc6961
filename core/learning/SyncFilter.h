#pragma once

#include "core/FexloCoreExport.h"

#include <QList>
#include <QSet>

// Which of the service's mistakes the mistake sync imports into the local store.
namespace SyncFilter {

// The identifiers of `remoteIDs`, in order (repeats included), that are neither known to
// the store nor deleted by the user.
FEXLOCORE_EXPORT QList<qint64> importable(const QList<qint64> &remoteIDs, const QSet<qint64> &known,
                                          const QSet<qint64> &deleted);

} // namespace SyncFilter
