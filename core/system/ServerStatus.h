#pragma once

#include "core/FexloCoreExport.h"

#include <QString>

#include <optional>

// The connection to the correction service as the status menu shows it.
class FEXLOCORE_EXPORT ServerStatus
{
public:
    enum class Kind { online, checking, offline };

    static ServerStatus online(const QString &host) { return ServerStatus(Kind::online, host); }
    static ServerStatus checking() { return ServerStatus(Kind::checking, {}); }
    static ServerStatus offline() { return ServerStatus(Kind::offline, {}); }

    Kind kind() const { return m_kind; }
    // The service's host name when online; empty otherwise.
    QString host() const { return m_host; }

    QString title() const;
    // True online, false offline, nothing while still checking.
    std::optional<bool> isHealthy() const;

    bool operator==(const ServerStatus &other) const = default;

private:
    ServerStatus(Kind kind, QString host)
        : m_kind(kind)
        , m_host(std::move(host))
    {
    }
    Kind m_kind;
    QString m_host;
};
