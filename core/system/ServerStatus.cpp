/*
 * Turns the connection state into the menu's text and a three-way health value; both switches name
 * each kind without a default, so the compiler can warn when a new kind is added.
 */
#include "core/system/ServerStatus.h"

QString ServerStatus::title() const
{
    switch (m_kind) {
    case Kind::online:
        return QStringLiteral("Server: online · ") + m_host;
    case Kind::checking:
        return QStringLiteral("Server: checking…");
    case Kind::offline:
        return QStringLiteral("Server: offline · local answers");
    }
    return {};
}

std::optional<bool> ServerStatus::isHealthy() const
{
    switch (m_kind) {
    case Kind::online:
        return true;
    case Kind::offline:
        return false;
    case Kind::checking:
        break;
    }
    return std::nullopt;
}
