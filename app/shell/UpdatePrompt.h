#pragma once

#include <QUrl>

class QNetworkAccessManager;

// The user's update check: fetches the feed, then says whether a newer version is out;
// for a newer one the user may open its download page in the browser. Nothing is
// downloaded or run. One check at a time; main thread.
namespace UpdatePrompt {

void checkAndTell(QNetworkAccessManager *session, const QUrl &feed);

} // namespace UpdatePrompt
