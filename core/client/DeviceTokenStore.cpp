#include "core/client/DeviceTokenStore.h"

#include "core/system/Completion.h"

#include <QList>
#include <QLoggingCategory>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(lcTokens, "ai.tessolt.fexlo.auth.tokens")

struct DeviceTokenStore::State
{
    mutable std::mutex lock;
    QHash<QString, Lookup> cache;
    // The look-ups waiting for a keychain read under way, by user id.
    QHash<QString, QList<Completion<Lookup>>> waiting;
    QSet<QString> inMemoryOnly;
};

namespace {

DeviceTokenStore::Lookup outcomeOf(const Keychain::Read &read)
{
    switch (read.status) {
    case Keychain::Status::Ok:
        break;
    case Keychain::Status::NotFound:
        return {std::nullopt, true};
    case Keychain::Status::Failed:
        return {};
    }
    // Bytes that are no UTF-8 are no token we wrote: none, so that a new one is asked for.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString token = utf8.decode(read.data);
    if (utf8.hasError())
        return {std::nullopt, true};
    return {std::move(token), true};
}

} // namespace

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
    , m_state(std::make_shared<State>())
{
}

std::optional<DeviceTokenStore::Lookup> DeviceTokenStore::cached(const QString &userID) const
{
    std::lock_guard guard(m_state->lock);
    if (auto found = m_state->cache.constFind(userID); found != m_state->cache.cend())
        return *found;
    return std::nullopt;
}

std::optional<QString> DeviceTokenStore::cachedToken(const QString &userID) const
{
    const std::optional<Lookup> found = cached(userID);
    return found ? found->token : std::nullopt;
}

QCoro::Task<DeviceTokenStore::Lookup> DeviceTokenStore::lookup(QString userID)
{
    // Only locals from here on: the store may be gone when the keychain answers.
    const std::shared_ptr<State> state = m_state;
    const std::shared_ptr<Keychain> backend = m_backend;
    std::optional<Completion<Lookup>> follower;
    {
        std::lock_guard guard(state->lock);
        if (auto found = state->cache.constFind(userID); found != state->cache.cend())
            co_return *found;
        if (!m_keychain)
            co_return Lookup{std::nullopt, true};
        if (auto reading = state->waiting.find(userID); reading != state->waiting.end()) {
            follower.emplace();
            reading->append(*follower);
        } else {
            state->waiting.insert(userID, {});
        }
    }
    if (follower) {
        const Lookup shared = co_await follower->wait();
        co_return shared;
    }

    // Tasks are named before they are awaited (g++ 12 mishandles an awaited temporary).
    QCoro::Task<Keychain::Read> reading = backend->read(service, userID);
    const Keychain::Read read = co_await std::move(reading);
    Lookup found = outcomeOf(read);
    QList<Completion<Lookup>> followers;
    {
        std::lock_guard guard(state->lock);
        followers = state->waiting.take(userID);
        // A set() while the keychain was read wins over what the read found.
        if (auto set = state->cache.constFind(userID); set != state->cache.cend())
            found = *set;
        else
            state->cache.insert(userID, found);
    }
    for (Completion<Lookup> &waiter : followers)
        waiter.resolve(found);
    co_return found;
}

QCoro::Task<bool> DeviceTokenStore::set(std::optional<QString> token, QString userID)
{
    const std::shared_ptr<State> state = m_state;
    const std::shared_ptr<Keychain> backend = m_backend;
    {
        std::lock_guard guard(state->lock);
        state->cache.insert(userID, Lookup{token, true});
        state->inMemoryOnly.remove(userID);
    }
    if (!m_keychain)
        co_return true;
    // A write replaces the item in place, so the old token is never gone before the new
    // one is stored; only forgetting a token removes the item. A failed write leaves the
    // token in the cache for the rest of the process.
    if (!token) {
        QCoro::Task<Keychain::Status> removing = backend->remove(service, userID);
        co_await std::move(removing);
        co_return true;
    }
    QCoro::Task<Keychain::Status> writing = backend->write(service, userID, token->toUtf8());
    const Keychain::Status written = co_await std::move(writing);
    if (written == Keychain::Status::Ok)
        co_return true;
    {
        std::lock_guard guard(state->lock);
        // Unless another token was set meanwhile.
        if (state->cache.value(userID).token == token)
            state->inMemoryOnly.insert(userID);
    }
    qCWarning(lcTokens, "the keyring could not keep this computer's device token; it lives in memory until the program quits");
    co_return false;
}

bool DeviceTokenStore::heldInMemoryOnly(const QString &userID) const
{
    std::lock_guard guard(m_state->lock);
    return m_state->inMemoryOnly.contains(userID);
}
