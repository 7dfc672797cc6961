#pragma once

#include <QList>
#include <QString>

// The outside AI services that get the user's text, and what each one gets. The consent
// window lists them, and so does the "Use AI services" setting.
namespace AIConsent {

struct Service
{
    QString name; // also what identifies it in a list
    QString gets;
    bool operator==(const Service &) const = default;
};

// The three services, in the order they are shown.
const QList<Service> &services();

// The version of the consent text shown; a stored version of at least this counts as consent.
inline constexpr int version = 1;

} // namespace AIConsent
