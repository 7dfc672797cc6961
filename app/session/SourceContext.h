#pragma once

#include <QString>

#include <optional>

// Where a text came from: the application it was read from.
struct SourceContext
{
    QString appName;
    std::optional<QString> bundleID;
    qint64 pid = 0;
    bool hadSelection = false;

    bool operator==(const SourceContext &other) const = default;
};
