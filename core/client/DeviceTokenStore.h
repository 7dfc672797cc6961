#pragma once

#include "core/FexloCoreExport.h"
#include "core/client/Keychain.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// The device tokens of this computer: one keychain item per user id, read through an
// in-memory cache. Safe to use from any thread: each call holds the store's lock for its
// whole run, keychain calls included.
class FEXLOCORE_EXPORT DeviceTokenStore
{
public:
    // What a look-up found. Only the keychain's "no such item" is a known absence;
    // a keychain that failed (locked, unavailable, no answer) leaves `known` false.
    struct Lookup
    {
        std::optional<QString> token;
        bool known = false;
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

    // The token for a user id, or none. Never fails.
    std::optional<QString> token(const QString &userID);
    // The same look-up, telling a known absence from a keychain that did not answer.
    Lookup lookup(const QString &userID);
    // Stores a token for a user id, or forgets it (none). Never fails: when the keychain
    // cannot keep it, the token still lives in memory for the rest of the process, and
    // the answer is false (the failure is logged, the token never).
    bool set(const std::optional<QString> &token, const QString &userID);
    // True while the token of this user id lives in memory only because the keychain
    // refused to keep it.
    bool heldInMemoryOnly(const QString &userID);

private:
    const std::optional<QString> m_accessGroup;
    const bool m_keychain;
    const std::shared_ptr<Keychain> m_backend;
    std::mutex m_lock;
    // An entry holding none records a known absence.
    QHash<QString, std::optional<QString>> m_cache;
    QSet<QString> m_inMemoryOnly;
};
