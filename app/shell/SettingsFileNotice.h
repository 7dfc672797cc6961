#pragma once

#include "app/services/SettingsValues.h"

#include <QCoro/QCoroTask>
#include <QString>

class DesktopNotifications;

// What the program says when its settings file could not be used as it was: once on the
// console and once as a desktop notification, as for a history file that can't be opened.
// An unreadable file was kept aside and the program starts with what could be read of it;
// a path that is not the user's file (a folder, another user's file) was left untouched
// and the settings of this run are not kept.
namespace SettingsFileNotice {

QString title(const SettingsValues::FileProblem &problem);
QString body(const SettingsValues::FileProblem &problem);
QString consoleLine(const SettingsValues::FileProblem &problem);

// Tells the user about `problem`, if there is one.
QCoro::Task<void> tell(std::optional<SettingsValues::FileProblem> problem, DesktopNotifications *notifications);

} // namespace SettingsFileNotice
