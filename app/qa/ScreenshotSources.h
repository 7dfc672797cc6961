#pragma once

#include "app/services/SourceContext.h"

#include <QHash>
#include <QString>

// The sample applications that screenshot mode's checks come from.
namespace ScreenshotSources {

// Sample application name to its application id.
const QHash<QString, QString> &knownApps();
// `appName` with its id from knownApps() (none for another name), process 0, and a
// selection that was read.
SourceContext source(const QString &appName);

} // namespace ScreenshotSources
