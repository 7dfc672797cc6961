#pragma once

#include "app/services/SettingsValues.h"

#include <QCoro/QCoroTask>
#include <QString>

class DesktopNotifications;
class QObject;
class SettingsWriter;

// What the program says when its settings file could not be used as it was: once on the
// console and once as a desktop notification, as for a history file that can't be opened.
// An unreadable file (or one with bytes that are not UTF-8 text) was kept aside and the
// program starts with what could be read of it; a path that is not the user's file (a
// folder, another user's file) was left untouched and the settings of this run are not
// kept. And, once in a run, that the file stopped taking writes.
namespace SettingsFileNotice {

QString title(const SettingsValues::FileProblem &problem);
QString body(const SettingsValues::FileProblem &problem);
QString consoleLine(const SettingsValues::FileProblem &problem);

// Tells the user about `problem`, if there is one.
QCoro::Task<void> tell(std::optional<SettingsValues::FileProblem> problem, DesktopNotifications *notifications);

// What is said when the settings file at `path` stops taking writes while the program
// runs (a full disk, most often): changes wait and are written when writing works again.
QString writeTitle();
QString writeBody(const QString &path);
QString writeConsoleLine(const QString &path);

// Tells the user the first time in this run that `writer` fails to write the file at
// `path` (at once when it is failing already), on the console and as a notification. The connection lives as long
// as `receiver`.
void tellWhenWritesFail(QObject *receiver, SettingsWriter &writer, QString path, DesktopNotifications *notifications);

} // namespace SettingsFileNotice
