/*
 * Holds a fixed table of sample applications and builds from it the source that a sample check
 * claims to come from.
 */
#include "app/qa/ScreenshotSources.h"

namespace ScreenshotSources {

const QHash<QString, QString> &knownApps()
{
    static const QHash<QString, QString> apps{
        {QStringLiteral("Slack"), QStringLiteral("com.tinyspeck.slackmacgap")},
        {QStringLiteral("WhatsApp"), QStringLiteral("net.whatsapp.WhatsApp")},
        {QStringLiteral("Mail"), QStringLiteral("com.apple.mail")},
        {QStringLiteral("TextEdit"), QStringLiteral("com.apple.TextEdit")},
    };
    return apps;
}

SourceContext source(const QString &appName)
{
    SourceContext made;
    made.appName = appName;
    // The match is exact: "Slack" gets its id, while "slack" or an unknown name keeps the default
    // one.
    const auto known = knownApps().constFind(appName);
    if (known != knownApps().cend())
        made.bundleID = *known;
    made.pid = 0;
    made.hadSelection = true;
    return made;
}

} // namespace ScreenshotSources
