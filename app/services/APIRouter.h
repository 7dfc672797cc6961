#pragma once

#include "core/client/DeviceTokenStore.h"
#include "core/client/FexloAPI.h"
#include "core/models/RemoteUser.h"
#include "core/system/Cancellation.h"
#include "core/system/Clock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class Preferences;

// Decides which client serves each request (the offline client, or the live service at
// the first base address that answers its health probe) and publishes the connection
// that the menu, the popover, the panel and the settings show. Main thread only.
class APIRouter final : public QObject
{
    Q_OBJECT

public:
    // The published state of the server connection. Equal when the same case and, for
    // live, the same address.
    class Connection
    {
    public:
        enum class Kind { live, checking, offline };
        static Connection live(QUrl url) { return Connection(Kind::live, std::move(url)); }
        static Connection checking() { return Connection(Kind::checking, {}); }
        static Connection offline() { return Connection(Kind::offline, {}); }
        Connection() = default;
        Kind kind() const { return m_kind; }
        // "live", "checking" or "offline": the name views style the state by.
        QString kindName() const;
        // The live address; empty for the other cases.
        QUrl url() const { return m_url; }
        bool operator==(const Connection &other) const = default;

    private:
        Connection(Kind kind, QUrl url)
            : m_kind(kind)
            , m_url(std::move(url))
        {
        }
        Kind m_kind = Kind::checking;
        QUrl m_url;
    };

    // The four built-in base addresses: production, its public fallback, and the
    // development server by name and by address.
    struct BaseAddresses
    {
        QUrl defaultBase;
        QUrl publicFallback;
        QUrl tailnet;
        QUrl fallback;
        static BaseAddresses brand();
        bool isBuiltIn(const QUrl &url) const;
        bool isDevelopment(const QUrl &url) const { return url == tailnet || url == fallback; }
    };

    // What device authentication is asked with.
    struct DeviceAuthRequest
    {
        QUrl publicBase;
        QUrl tailnet;
        QString userID;
        bool legacy = false;
        QString name;
    };

    // Everything the router makes or asks outside itself; standard() is the program's.
    struct Backends
    {
        BaseAddresses addresses = BaseAddresses::brand();
        // A live client for a base address and a user id (nothing when none can be made).
        std::function<std::shared_ptr<FexloAPI>(const QUrl &base, const QString &userID)> makeLive;
        // The offline client, made once with the router.
        std::function<std::shared_ptr<FexloAPI>()> makeOffline;
        // Stores a device token for the user when none is stored; gives the user id it
        // stored one for, or nothing. Never throws.
        std::function<QCoro::Task<std::optional<QString>>(DeviceAuthRequest)> ensureDevice;
        // The service's account record ("me") for a base address and a user id.
        std::function<QCoro::Task<RemoteUser>(QUrl base, QString userID)> fetchAccount;
        std::shared_ptr<DeviceTokenStore> tokens;
        Clock *clock = &Clock::system();

        static Backends standard();
    };

    // The device name sent when a new device account is asked for.
    static inline const QString deviceName = QStringLiteral("Quendix Linux");
    static constexpr std::chrono::seconds recheckInterval{60};

    // Installs the live client's token hooks over `backends.tokens`, unless the settings
    // are scratch settings.
    APIRouter(Preferences &prefs, Backends backends, QObject *parent = nullptr);
    ~APIRouter() override;

    Connection connection() const { return m_connection; }
    std::optional<QDateTime> lastChecked() const { return m_lastChecked; }
    // The live client that passed its health probe, if any.
    std::shared_ptr<FexloAPI> live() const { return m_live; }
    std::shared_ptr<FexloAPI> fake() const { return m_fake; }

    // The client for the next request, decided at each call: the offline client without
    // AI consent or with work-offline on, else the live client; else, when the last check
    // or a request found no server, the offline client (whose mistakes wait for the
    // sync), and a new check starts unless one is under way; else (before the first
    // check has ended) a new live client for the chosen address (not kept).
    std::shared_ptr<FexloAPI> client();
    // Connected live and consent given.
    bool isLive() const;
    // A request elsewhere found the service unreachable: drop the live client.
    void markOffline();

    std::optional<QUrl> chooseBaseURL() const;
    // Probes the candidates and adopts the first healthy one. Never throws.
    QCoro::Task<void> refresh();
    // Whether a refresh is under way.
    bool isRefreshing() const { return m_refreshing > 0; }
    // The periodic re-check: now, then 60 s after each check ends; replaces an earlier loop.
    void startLoop();
    // The keyring refused to keep the current account's device token (for the settings'
    // account row): it lives in memory only, or was lost at an earlier start.
    bool tokenNotKept() const { return m_tokenNotKept; }

Q_SIGNALS:
    void connectionChanged();
    void lastCheckedChanged();
    void tokenNotKeptChanged();

private:
    void setConnection(const Connection &value);
    void setLastChecked(const QDateTime &value);
    void setTokenNotKept(bool value);
    void noteWhetherTheTokenWasKept(const QString &userID);
    // Whether the store holds a token for the user, as far as it has read (never asks the keyring).
    bool hasToken(const QString &userID) const;
    QList<QUrl> candidates(const QUrl &base) const;
    QCoro::Task<bool> isHealthy(std::shared_ptr<FexloAPI> client);
    static QCoro::Task<void> loop(QPointer<APIRouter> router, CancellationToken cancel, Clock *clock);

    Preferences &m_prefs;
    Backends m_backends;
    Connection m_connection = Connection::checking();
    std::optional<QDateTime> m_lastChecked;
    std::shared_ptr<FexloAPI> m_fake;
    std::shared_ptr<FexloAPI> m_live;
    std::unique_ptr<CancellationSource> m_loop;
    bool m_tokenNotKept = false;
    // Refreshes under way (one may await another).
    int m_refreshing = 0;
    // The last check, or a request since, found no server; a live client ends it. Unlike
    // `m_connection` it stays through the `checking` of a new check.
    bool m_outOfReach = false;
};

Q_DECLARE_METATYPE(APIRouter::Connection)
