#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Where the measurement modes put their files and how they write them. Nothing goes to
// fixed names in the shared temporary folder, where another local user could plant a
// file or a link first: reports go to the user's own runtime folder and are written
// whole through a temporary file that then replaces the target.
namespace QAOutput {

// $XDG_RUNTIME_DIR when it is an existing folder of this user's, else cacheFolder().
QString runtimeFolder();
// The per-user cache folder of the program.
QString cacheFolder();
// `fileName` in runtimeFolder(), unless `chosen` names a path (from "--qa-output").
QString reportPath(const QString &fileName, const QString &chosen = {});
// The default folder of the bench's recorded audio.
QString benchAudioFolder();

// Makes `folder` and whichever of its parents are missing, each made for the user alone
// (0700); folders that exist keep their modes. False when it can't be made.
bool makeFolder(const QString &folder);

// Writes `path` whole through `write` (true when it wrote everything): a temporary file
// beside it, readable by the user alone (0600), then replaces the target. Missing folders
// are made by makeFolder(). Empty when written, else why not.
QString writePrivately(const QString &path, const std::function<bool(QIODevice &)> &write);

// Writes `text` as UTF-8 to `path` by writePrivately(). Says on the
// console where it went, or why it could not be written; true when written.
bool writeReport(const QString &path, const QString &text);

// Writes `text` to standard output as it stands and flushes it.
void printOut(const QString &text);

} // namespace QAOutput
