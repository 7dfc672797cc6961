#pragma once

#include "app/session/SyncBackoff.h"
#include "app/store/ModelContext.h"
#include "core/client/FexloAPI.h"
#include "core/system/Cancellation.h"
#include "core/system/Clock.h"

#include <QCoro/QCoroTask>

#include <memory>

class Preferences;

// One pass of the mistake sync with the service: first the mistakes recorded offline are
// sent (at most `pushesPerPass`, most recently seen first), then the service's mistakes
// that this computer neither knows nor deleted are imported. A record keeps its server
// id; a server duplicate of a record that has one is never imported. A record deleted
// while its push was answered (erased, taken out of the drill) gives its new server id to
// the deleted ones, on the disk at once. The first error of
// the service ends the pass unsaved and is thrown; so does cancelling through `token`.
// Except: a push that fails as out of reach while the service still answers its health
// probe is that record's own trouble (a long text that takes too long): the record waits
// in `backoff` and the pass goes on with the others. `prefs`, `context` and `backoff`
// live as long as the program. Main thread.
QCoro::Task<void> syncMistakes(std::shared_ptr<FexloAPI> client, Preferences &prefs, ModelContext &context,
                               SyncBackoff &backoff, Clock &clock = Clock::system(), CancellationToken token = {});

inline constexpr int pushesPerPass = 10;
// Where imported mistakes say they came from.
inline const QString syncedSourceApp = QStringLiteral("Synced");
