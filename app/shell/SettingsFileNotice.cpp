/*
 * Builds the texts for two kinds of settings file trouble and tells them on the console first,
 * then through the notifier when there is one. A problem found at start is passed in as a value,
 * whose keptAs and notUtf8 fields pick the wording. Failing writes are announced by the writer's
 * signal, and a shared flag limits them to one telling for each call of tellWhenWritesFail.
 */
#include "app/shell/SettingsFileNotice.h"

#include "app/platform/DesktopNotifications.h"
#include "app/services/ConsoleLine.h"
#include "app/services/SettingsWriter.h"
#include "core/client/Brand.h"

namespace SettingsFileNotice {

QString title(const SettingsValues::FileProblem &problem)
{
    return problem.keptAs.isEmpty() ? QStringLiteral("Settings are not being saved")
                                    : QStringLiteral("Settings could not be read");
}

QString body(const SettingsValues::FileProblem &problem)
{
    // Tested before notUtf8, because both texts further down name the kept file and need a path to
    // show.
    if (problem.keptAs.isEmpty()) {
        return QStringLiteral("%1 can't use its settings file (%2), so it starts with default settings and does not "
                          "keep changes to them after it quits. Nothing there was changed.")
            .arg(Brand::name(), problem.reason);
    }
    if (problem.notUtf8) {
        return QStringLiteral("%1 found bytes in its settings file that are not UTF-8 text, so it starts with the "
                              "settings as it could read them, with \u201C\uFFFD\u201D in place of those bytes. The file was "
                              "kept as it was: %2")
            .arg(Brand::name(), problem.keptAs);
    }
    return QStringLiteral("%1 could not read its settings file, so it starts with the settings it could read and "
                          "default ones for the rest. The file was kept as it was: %2")
        .arg(Brand::name(), problem.keptAs);
}

QString consoleLine(const SettingsValues::FileProblem &problem)
{
    // Both markers are filled in one pass, so a "%1" in a path or reason within the body is left
    // alone.
    return QStringLiteral("%1: %2").arg(Brand::name(), body(problem));
}

QString writeTitle()
{
    return QStringLiteral("Settings can't be saved right now");
}

QString writeBody(const QString &path)
{
    return QStringLiteral("%1 could not write its settings file (is the disk full?). Changed settings are kept and "
                          "written as soon as writing works again, unless %1 quits first; until then, mistakes "
                          "already synced can't be taken out of the drill and local data can't be erased. The file "
                          "is: %2")
        .arg(Brand::name(), path);
}

QString writeConsoleLine(const QString &path)
{
    return QStringLiteral("%1: %2").arg(Brand::name(), writeBody(path));
}

namespace {

// The path is taken by value: the coroutine can outlast the caller's string while it waits for the
// notification.
QCoro::Task<void> tellWriteFailure(QString path, DesktopNotifications *notifications)
{
    ConsoleLine::write(writeConsoleLine(path));
    if (!notifications)
        co_return;
    auto sending = notifications->notify(writeTitle(), writeBody(path));
    co_await std::move(sending);
}

} // namespace

void tellWhenWritesFail(QObject *receiver, SettingsWriter &writer, QString path, DesktopNotifications *notifications)
{
    // Shared on the heap because connect copies the lambda; the slot and the direct call below
    // must see the same flag.
    auto told = std::make_shared<bool>(false);
    // The raw `notifications` pointer is kept in the connection, so a notifier that is given must
    // stay alive as long as failures can be reported.
    const auto tellOnce = [path, notifications, told] {
        if (*told)
            return;
        *told = true;
        // Nobody awaits this task: a QCoro task starts running at once and goes on after its
        // handle is dropped.
        tellWriteFailure(path, notifications);
    };
    QObject::connect(&writer, &SettingsWriter::failed, receiver, tellOnce);
    // A write at start-up may have failed already.
    if (writer.isFailing())
        tellOnce();
}

// The problem is held by value, so it stays valid in the coroutine across the wait.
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
