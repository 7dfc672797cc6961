#pragma once

#include "core/system/Cancellation.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

// The update check: the feed at the configured address lists releases, the newest is
// compared with this build's version, and the user is told (and may open the release's
// download page). Nothing is downloaded or run. Main thread only.
//
// The feed is RSS: each <item> names a release by a child element whose local name is
// "version" (any namespace) and its download page by <link> (http or https).
namespace UpdateCheck {

struct Release
{
    QString version;
    QUrl downloadPage;
    bool operator==(const Release &other) const = default;
};

struct Outcome
{
    enum class Kind { newer, upToDate, failed };
    Kind kind = Kind::failed;
    // The newest release of the feed (newer and upToDate).
    Release release;
    // Why the check failed.
    QString message;
};

// Dotted numeric versions, compared part by part; missing parts count as 0 ("1.2" ==
// "1.2.0"). Nothing for text that is not such a version.
std::optional<int> compareVersions(const QString &a, const QString &b);
// The newest release the feed lists. Throws std::runtime_error for a feed that is not
// well-formed or lists no readable release.
Release newestRelease(const QByteArray &feed);
// Fetches the feed and compares its newest release with `currentVersion`.
QCoro::Task<Outcome> check(QNetworkAccessManager *session, QUrl feed, QString currentVersion,
                           CancellationToken cancel = {});

// What the user is told: a title and a line.
QString title(const Outcome &outcome);
QString text(const Outcome &outcome, const QString &currentVersion);

} // namespace UpdateCheck
