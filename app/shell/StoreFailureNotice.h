#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class DesktopNotifications;
class ModelContainer;
class QObject;

// What the program says when its history file can't be opened and the program runs on a
// store in memory instead: once on the console and once as a desktop notification, in
// plain words (what happened, that checks still work but are not kept, where the file
// is), because the status menu alone may be nowhere on screen.
namespace StoreFailureNotice {

// `waiting`: the file could not be made (the disk full, most often) and the checks kept
// in memory are written into it once writing works, instead of a file left as it is.
QString consoleLine(const QString &location, bool waiting = false);
QString title();
QString body(const QString &location, bool waiting = false);

// Tells the user when `container` stands in for the on-disk store at `location` (it was
// asked for on disk and is in memory); says nothing otherwise. A desktop without a
// notification service gets the console line only.
QCoro::Task<void> tellIfUnopened(bool askedInMemory, const ModelContainer &container, QString location,
                                 DesktopNotifications *notifications);

// What is said when the opened history file stops taking writes while the program runs
// (a full disk, most often): the checks wait in memory and are written when writing
// works again (`pending`), or, when the file turned out damaged, are not kept.
QString writeConsoleLine(const QString &location, bool pending);
QString writeBody(const QString &location, bool pending);

// From now on, tells the user the first time in this run that `container`'s on-disk
// store fails to save, on the console and as a notification. Nothing for a store in
// memory that does not wait for its file. The connection lives as long as `receiver`.
void tellWhenWritesFail(QObject *receiver, ModelContainer &container, QString location,
                        DesktopNotifications *notifications);

} // namespace StoreFailureNotice
