/*
 * Picks the client that serves each request and keeps the published connection in step with what
 * the health probes find. refresh() does the asking: it reads the stored token, tries the
 * candidate addresses in order, obtains a device token where one is needed and keeps the first
 * healthy client in m_live. client() then decides from that outcome without waiting, and
 * markOffline() lets a failed request overturn it between checks. startLoop() repeats refresh() on
 * a timer. The router may be destroyed while a coroutine waits, so its members are touched after a
 * wait only once a QPointer has been tested.
 */
#include "app/services/APIRouter.h"

#include "app/services/Preferences.h"
#include "core/client/Brand.h"
#include "core/client/DeviceAuth.h"
#include "core/client/LiveAPIClient.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRouter, "ai.tessolt.fexlo.router")

APIRouter::BaseAddresses APIRouter::BaseAddresses::brand()
{
    // Filled by position, so the order must follow the struct's fields. A swap would still
    // compile, as all four are URLs.
    return {Brand::defaultBaseURL(), Brand::publicFallbackURL(), Brand::tailnetBaseURL(), Brand::fallbackBaseURL()};
}

bool APIRouter::BaseAddresses::isBuiltIn(const QUrl &url) const
{
    return url == defaultBase || url == publicFallback || url == tailnet || url == fallback;
}

APIRouter::Backends APIRouter::Backends::standard()
{
    Backends backends;
    backends.tokens = DeviceTokenStore::shared();
    backends.makeLive = [](const QUrl &base, const QString &userID) -> std::shared_ptr<FexloAPI> {
        return std::make_shared<LiveAPIClient>(base, userID, LiveAPIClient::warmSession());
    };
    // A coroutine: its arguments come by value so that they live in its frame, and it captures
    // nothing, since captures would belong to the lambda object instead.
    backends.fetchAccount = [](QUrl base, QString userID) -> QCoro::Task<RemoteUser> {
        LiveAPIClient client(base, userID, LiveAPIClient::warmSession());
        QCoro::Task<RemoteUser> task = client.me();
        co_return co_await std::move(task);
    };
    std::shared_ptr<DeviceTokenStore> tokens = backends.tokens;
    backends.ensureDevice = [tokens](DeviceAuthRequest request) {
        return DeviceAuth::ensure(request.publicBase, request.tailnet, request.userID, request.legacy, request.name,
                                  tokens, LiveAPIClient::warmSession());
    };
    // The offline client is made by the program (makeOffline), which owns its clock.
    return backends;
}

// The warning about an unkept token starts from what an earlier start noted, and only if it was
// noted for the current user.
APIRouter::APIRouter(Preferences &prefs, Backends backends, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_backends(std::move(backends))
    , m_tokenNotKept(prefs.deviceTokenNotKeptFor() == prefs.userID())
{
    // The other methods dereference the store without a test, so there has to be one.
    if (!m_backends.tokens)
        m_backends.tokens = std::make_shared<DeviceTokenStore>(std::nullopt, false);
    if (m_backends.makeOffline)
        m_fake = m_backends.makeOffline();
    // These hooks are static and outlast the router, so they share ownership of the store and
    // don't refer to `this`.
    if (!m_prefs.isScratch()) {
        std::shared_ptr<DeviceTokenStore> tokens = m_backends.tokens;
        // Requests are built from what the store has already read (refresh() reads it);
        // neither hook ever waits for the keyring.
        LiveAPIClient::setToken([tokens](const QString &userID) { return tokens->cachedToken(userID); });
        LiveAPIClient::setOnInvalidToken([tokens](const QString &userID) { tokens->set(std::nullopt, userID); });
    }
}

APIRouter::~APIRouter()
{
    // Nothing awaits the loop's coroutine, and it can outlive the router; cancelling interrupts
    // its pause instead of leaving it to run out.
    if (m_loop)
        m_loop->cancel();
}

// The value is stored before the signal goes out, so a slot that reads connection() gets the new
// one. An unchanged value emits nothing.
void APIRouter::setConnection(const Connection &value)
{
    if (m_connection == value)
        return;
    m_connection = value;
    Q_EMIT connectionChanged();
}

void APIRouter::setLastChecked(const QDateTime &value)
{
    if (m_lastChecked == value)
        return;
    m_lastChecked = value;
    Q_EMIT lastCheckedChanged();
}

void APIRouter::setTokenNotKept(bool value)
{
    if (m_tokenNotKept == value)
        return;
    m_tokenNotKept = value;
    Q_EMIT tokenNotKeptChanged();
}

// The note goes into the preferences, where refresh() finds it at the next start. When the store
// holds no token at all, as after a failed request for one, neither branch runs and the earlier
// note stands.
void APIRouter::noteWhetherTheTokenWasKept(const QString &userID)
{
    if (m_backends.tokens->heldInMemoryOnly(userID)) {
        m_prefs.setDeviceTokenNotKeptFor(userID);
        setTokenNotKept(true);
    } else if (hasToken(userID)) {
        m_prefs.setDeviceTokenNotKeptFor(std::nullopt);
        setTokenNotKept(false);
    }
}

bool APIRouter::hasToken(const QString &userID) const
{
    return m_backends.tokens->cachedToken(userID).has_value();
}

std::shared_ptr<FexloAPI> APIRouter::client()
{
    // Tested before m_live, so a live client kept from an earlier check is not handed out once
    // consent is gone or work-offline is on.
    if (m_prefs.aiConsentVersion() < 1 || m_prefs.forceOffline())
        return m_fake;
    if (m_live)
        return m_live;
    // A QCoro task starts at once and runs on when its handle is dropped. m_refreshing is raised
    // before the first wait, so a burst of requests doesn't start a check each.
    if (m_outOfReach && m_fake) {
        // The local helper answers while the service is out of reach; a service that
        // came back answers a later request once this check has found it.
        if (!isRefreshing())
            refresh();
        return m_fake;
    }
    // This address has not been probed. The result is null when there is no makeLive.
    const QUrl base = chooseBaseURL().value_or(m_backends.addresses.defaultBase);
    return m_backends.makeLive ? m_backends.makeLive(base, m_prefs.userID()) : nullptr;
}

bool APIRouter::isLive() const
{
    return m_connection.kind() == Connection::Kind::live && m_prefs.aiConsentVersion() > 0;
}

// The client and the flag change before the signal, so a slot that calls client() no longer gets
// the dropped one. The time of the last check stays, since none was made.
void APIRouter::markOffline()
{
    m_live.reset();
    m_outOfReach = true;
    setConnection(Connection::offline());
}

// Which built-in address is stored makes no difference: a stored publicFallback still gives
// defaultBase, or tailnet for scratch settings and for legacy accounts without a token. hasToken()
// knows only what has been read, so refresh() looks the token up first.
std::optional<QUrl> APIRouter::chooseBaseURL() const
{
    const std::optional<QUrl> url = m_prefs.serverURL();
    if (!url)
        return std::nullopt;
    const BaseAddresses &a = m_backends.addresses;
    if (!a.isBuiltIn(*url))
        return url; // a developer's own server
    if (m_prefs.isScratch())
        return a.tailnet;
    if (m_prefs.legacyAuth())
        return hasToken(m_prefs.userID()) ? a.defaultBase : a.tailnet;
    return a.defaultBase;
}

// The order is the order of probing. A developer's own server has no substitute, so it alone
// decides between live and offline.
QList<QUrl> APIRouter::candidates(const QUrl &base) const
{
    const BaseAddresses &a = m_backends.addresses;
    if (base == a.tailnet)
        return {base, a.fallback};
    if (base == a.defaultBase)
        return {base, a.publicFallback};
    return {base};
}

// Null and any exception count as unhealthy, which lets refresh() go on to the next candidate. The
// client comes by value so that the frame keeps it alive during the wait.
QCoro::Task<bool> APIRouter::isHealthy(std::shared_ptr<FexloAPI> client)
{
    if (!client)
        co_return false;
    try {
        QCoro::Task<bool> task = client->health();
        co_return co_await std::move(task);
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<void> APIRouter::refresh()
{
    QPointer<APIRouter> self(this);
    // Counts this run while its frame lives, whichever way it ends.
    struct Running
    {
        QPointer<APIRouter> router;
        explicit Running(APIRouter *r)
            : router(r)
        {
            ++router->m_refreshing;
        }
        ~Running()
        {
            if (router)
                --router->m_refreshing;
        }
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;
    } running(this);
    // No probe is sent. m_live may stay, because client() asks for work-offline before it looks
    // there.
    if (m_prefs.forceOffline()) {
        m_outOfReach = true;
        setConnection(Connection::offline());
        co_return;
    }
    if (!m_prefs.isScratch()) {
        // The stored token is read here, before anything below asks whether there is one:
        // a keyring that is slow or never answers holds this check, not the program.
        QCoro::Task<DeviceTokenStore::Lookup> reading = m_backends.tokens->lookup(m_prefs.userID());
        co_await std::move(reading);
        if (!self)
            co_return;
    }
    const std::optional<QUrl> base = chooseBaseURL();
    if (!base) {
        m_outOfReach = true;
        setConnection(Connection::offline());
        co_return;
    }
    // A periodic check must not make a working connection flicker. Live at publicFallback with
    // defaultBase chosen, the addresses differ, but m_live is set and "live" stays published.
    if (m_connection != Connection::live(*base) && !m_live)
        setConnection(Connection::checking());

    // Locals, not temporaries, live across the waits below.
    const BaseAddresses addresses = m_backends.addresses;
    const QList<QUrl> candidateList = candidates(*base);
    for (const QUrl &candidate : candidateList) {
        const QString probeUserID = m_prefs.userID();
        std::shared_ptr<FexloAPI> probe =
            m_backends.makeLive ? m_backends.makeLive(candidate, probeUserID) : nullptr;
        QCoro::Task<bool> probing = isHealthy(probe);
        const bool healthy = co_await std::move(probing);
        if (!self)
            co_return;
        if (!healthy)
            continue;

        // With consent version 0 and no legacy account this is false: the service is still adopted
        // as live, but no device account is made until a check after consent.
        bool needsToken = !m_prefs.isScratch() && !hasToken(m_prefs.userID())
            && (m_prefs.aiConsentVersion() > 0 || m_prefs.legacyAuth());
        if (needsToken && m_prefs.deviceTokenNotKeptFor() == m_prefs.userID()) {
            // A new account at every start would split the user's history: while the
            // keyring can't keep a token, this account goes on without one.
            qCWarning(lcRouter, "the keyring could not keep this computer's device token at an earlier start; "
                                "no new device account is asked for");
            needsToken = false;
        }
        if (needsToken && m_backends.ensureDevice) {
            QUrl publicBase = candidate;
            // The device token comes from the public service. If tailnet answered, defaultBase and
            // then publicFallback are probed for it; when neither answers, defaultBase is asked
            // anyway.
            if (addresses.isDevelopment(candidate)) {
                publicBase = addresses.defaultBase;
                const QList<QUrl> publicBases{addresses.defaultBase, addresses.publicFallback};
                for (const QUrl &pub : publicBases) {
                    std::shared_ptr<FexloAPI> pubProbe =
                        m_backends.makeLive ? m_backends.makeLive(pub, QString()) : nullptr;
                    QCoro::Task<bool> probing = isHealthy(pubProbe);
                    const bool answers = co_await std::move(probing);
                    if (!self)
                        co_return;
                    if (answers) {
                        publicBase = pub;
                        break;
                    }
                }
            }
            DeviceAuthRequest request{publicBase, addresses.tailnet, m_prefs.userID(), m_prefs.legacyAuth(), deviceName};
            QCoro::Task<std::optional<QString>> authenticating = m_backends.ensureDevice(std::move(request));
            const std::optional<QString> issued = co_await std::move(authenticating);
            if (!self)
                co_return;
            // The token is stored under the issued id, which may differ from the current one.
            noteWhetherTheTokenWasKept(issued.value_or(m_prefs.userID()));
            if (issued) {
                m_prefs.setUserID(*issued);
                // The nested check doesn't come back here: with a token stored for the new id,
                // chooseBaseURL() turns from tailnet to defaultBase and needsToken is false.
                if (addresses.isDevelopment(candidate)) {
                    // The new id only works through the public service: check again.
                    QCoro::Task<void> again = refresh();
                    co_await std::move(again);
                    co_return;
                }
            }
        }

        // Set before the connection is published, so that slots reacting to the signal already get
        // this client from client().
        m_live = probe;
        m_outOfReach = false;
        setConnection(Connection::live(candidate));
        setLastChecked(m_backends.clock->now());
        // Asked after publishing, so a slow account record doesn't hold back the live state,
        // though isRefreshing() stays true until it ends.
        if (m_backends.fetchAccount) {
            try {
                QCoro::Task<RemoteUser> asking = m_backends.fetchAccount(candidate, probeUserID);
                const RemoteUser user = co_await std::move(asking);
                if (self)
                    m_prefs.adoptServerDefaults(user.level, user.explainIn);
            } catch (...) {
                // The account's suggestions are optional.
            }
        }
        co_return;
    }
    // Reached only when no candidate was healthy. This counts as a check, so the time is recorded,
    // unlike the early exits above.
    m_live.reset();
    m_outOfReach = true;
    setConnection(Connection::offline());
    setLastChecked(m_backends.clock->now());
}

void APIRouter::startLoop()
{
    // Each loop watches its own token; without this the earlier one would run on beside the new
    // one.
    if (m_loop)
        m_loop->cancel();
    m_loop = std::make_unique<CancellationSource>();
    loop(QPointer<APIRouter>(this), m_loop->token(), m_backends.clock);
}

// Static and given everything by value, so the frame never relies on `this`. The clock is a plain
// pointer and must outlive the loop.
QCoro::Task<void> APIRouter::loop(QPointer<APIRouter> router, CancellationToken cancel, Clock *clock)
{
    while (!cancel.isCancelled()) {
        if (!router)
            co_return;
        QCoro::Task<void> checking = router->refresh();
        co_await std::move(checking);
        if (cancel.isCancelled())
            co_return;
        try {
            QCoro::Task<void> pause = clock->sleep(recheckInterval, cancel);
            co_await std::move(pause);
        } catch (const OperationCancelled &) {
            // Only a replaced or ended loop interrupts the pause; the check above ends it.
        }
    }
}

QString APIRouter::Connection::kindName() const
{
    switch (m_kind) {
    case Kind::live:
        return QStringLiteral("live");
    case Kind::checking:
        return QStringLiteral("checking");
    case Kind::offline:
        break;
    }
    return QStringLiteral("offline");
}
