#include "core/client/DeviceTokenStore.h"

#include <QStringDecoder>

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

void DeviceTokenStore::set(const std::optional<QString> &token, const QString &userID)
{
    std::lock_guard guard(m_lock);
    m_cache.insert(userID, token);
    if (!m_keychain)
        return;
    // A write replaces the item in place, so the old token is never gone before the new
    // one is stored; only forgetting a token removes the item. Failures are not reported:
    // the cache keeps the token for the rest of the process.
    if (token)
        m_backend->write(service, userID, token->toUtf8());
    else
        m_backend->remove(service, userID);
}
