#include "core/client/DeviceTokenStore.h"

#include <QLoggingCategory>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(lcTokens, "ai.tessolt.fexlo.auth.tokens")

const QString DeviceTokenStore::service = QStringLiteral("ai.tessolt.fexlo.device-token");
const std::optional<QString> DeviceTokenStore::defaultAccessGroup = std::nullopt;

std::shared_ptr<DeviceTokenStore> DeviceTokenStore::shared()
{
    static auto *instance = new std::shared_ptr<DeviceTokenStore>(
        std::make_shared<DeviceTokenStore>(defaultAccessGroup, true));
    return *instance;
}

DeviceTokenStore::DeviceTokenStore(std::optional<QString> accessGroup, bool keychain)
    : DeviceTokenStore(std::move(accessGroup), keychain, keychain ? Keychain::secretService() : nullptr)
{
}

DeviceTokenStore::DeviceTokenStore(std::optional<QString> accessGroup, bool keychain,
                                   std::shared_ptr<Keychain> backend)
    : m_accessGroup(std::move(accessGroup))
    , m_keychain(keychain && backend)
    , m_backend(std::move(backend))
{
}

std::optional<QString> DeviceTokenStore::token(const QString &userID)
{
    return lookup(userID).token;
}

DeviceTokenStore::Lookup DeviceTokenStore::lookup(const QString &userID)
{
    std::lock_guard guard(m_lock);
    if (auto cached = m_cache.constFind(userID); cached != m_cache.cend())
        return Lookup{*cached, true};
    if (!m_keychain)
        return Lookup{std::nullopt, true};

    const Keychain::Read read = m_backend->read(service, userID);
    switch (read.status) {
    case Keychain::Status::NotFound:
        m_cache.insert(userID, std::nullopt);
        return Lookup{std::nullopt, true};
    case Keychain::Status::Failed:
        // Not cached: a keychain that is locked or not up yet may answer next time.
        return Lookup{};
    case Keychain::Status::Ok:
        break;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString token = utf8.decode(read.data);
    if (utf8.hasError())
        return Lookup{}; // an item that is not a token we wrote: no verdict either way
    m_cache.insert(userID, token);
    return Lookup{std::move(token), true};
}

bool DeviceTokenStore::set(const std::optional<QString> &token, const QString &userID)
{
    std::lock_guard guard(m_lock);
    m_cache.insert(userID, token);
    m_inMemoryOnly.remove(userID);
    if (!m_keychain)
        return true;
    // A write replaces the item in place, so the old token is never gone before the new
    // one is stored; only forgetting a token removes the item. A failed write leaves the
    // token in the cache for the rest of the process.
    if (!token) {
        m_backend->remove(service, userID);
        return true;
    }
    if (m_backend->write(service, userID, token->toUtf8()) == Keychain::Status::Ok)
        return true;
    m_inMemoryOnly.insert(userID);
    qCWarning(lcTokens, "the keyring could not keep this computer's device token; it lives in memory until the program quits");
    return false;
}

bool DeviceTokenStore::heldInMemoryOnly(const QString &userID)
{
    std::lock_guard guard(m_lock);
    return m_inMemoryOnly.contains(userID);
}
