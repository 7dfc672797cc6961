#pragma once

#include "core/FexloCoreExport.h"
#include "core/client/Keychain.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// The device tokens of this computer: one keychain item per user id, read through an
// in-memory cache. The keychain is only ever awaited, never waited for: what the cache
// holds can be asked at once from any thread; reading and writing the keychain is done
// by tasks on the main thread.
class FEXLOCORE_EXPORT DeviceTokenStore
{
public:
    // What a look-up found. A keychain that failed (locked, unavailable, no answer in
    // time) leaves `known` false; every other outcome is known, a token or none.
    struct Lookup
    {
        std::optional<QString> token;
        bool known = false;
        bool operator==(const Lookup &other) const = default;
    };

    static const QString service; // "ai.tessolt.fexlo.device-token"
    static const std::optional<QString> defaultAccessGroup; // always none

    // The process-wide store: no access group, keychain on.
    static std::shared_ptr<DeviceTokenStore> shared();

    // `keychain` false keeps tokens in memory only. The Secret Service has no access
    // groups; `accessGroup` is kept for callers that name one.
    DeviceTokenStore(std::optional<QString> accessGroup, bool keychain);
    DeviceTokenStore(std::optional<QString> accessGroup, bool keychain, std::shared_ptr<Keychain> backend);

    DeviceTokenStore(const DeviceTokenStore &) = delete;
    DeviceTokenStore &operator=(const DeviceTokenStore &) = delete;

    const std::optional<QString> &accessGroup() const { return m_accessGroup; }
    bool usesKeychain() const { return m_keychain; }

    // What the cache holds for a user id, without asking the keychain: nothing when the
    // id was neither looked up (to its end) nor set.
    std::optional<Lookup> cached(const QString &userID) const;
    // The cached token of a user id, or none.
    std::optional<QString> cachedToken(const QString &userID) const;

    // The token for a user id. The keychain is asked once per id and its outcome kept
    // until set() is called for the id: a keychain that failed or did not answer in time
    // is not asked again. Look-ups of one id that overlap share one keychain read. An
    // item that is not valid UTF-8 reads as no token. Never fails.
    QCoro::Task<Lookup> lookup(QString userID);
    // Stores a token for a user id, or forgets it (none). The cache holds it from the
    // call on; the task ends once the keychain has answered. Never fails: when the
    // keychain cannot keep it, the token still lives in memory for the rest of the
    // process, and the answer is false (the failure is logged, the token never).
    QCoro::Task<bool> set(std::optional<QString> token, QString userID);
    // True while the token of this user id lives in memory only because the keychain
    // refused to keep it.
    bool heldInMemoryOnly(const QString &userID) const;

private:
    // Shared with the store's tasks, which may outlive the store.
    struct State;

    const std::optional<QString> m_accessGroup;
    const bool m_keychain;
    const std::shared_ptr<Keychain> m_backend;
    const std::shared_ptr<State> m_state;
};
