#include "app/shell/SettingsFileNotice.h"

#include "app/platform/DesktopNotifications.h"
#include "app/services/ConsoleLine.h"
#include "core/client/Brand.h"

namespace SettingsFileNotice {

QString title(const SettingsValues::FileProblem &problem)
{
    return problem.keptAs.isEmpty() ? QStringLiteral("Settings are not being saved")
                                    : QStringLiteral("Settings could not be read");
}

QString body(const SettingsValues::FileProblem &problem)
{
    if (problem.keptAs.isEmpty()) {
        return QStringLiteral("%1 can't use its settings file (%2), so it starts with default settings and does not "
                          "keep changes to them after it quits. Nothing there was changed.")
            .arg(Brand::name(), problem.reason);
    }
    return QStringLiteral("%1 could not read its settings file, so it starts with the settings it could read and "
                          "default ones for the rest. The file was kept as it was: %2")
        .arg(Brand::name(), problem.keptAs);
}

QString consoleLine(const SettingsValues::FileProblem &problem)
{
    return QStringLiteral("%1: %2").arg(Brand::name(), body(problem));
}

QCoro::Task<void> tell(std::optional<SettingsValues::FileProblem> problem, DesktopNotifications *notifications)
{
    if (!problem)
        co_return;
    ConsoleLine::write(consoleLine(*problem));
    if (!notifications)
        co_return;
    auto sending = notifications->notify(title(*problem), body(*problem));
    co_await std::move(sending);
}

} // namespace SettingsFileNotice
