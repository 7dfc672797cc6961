#include "app/platform/DesktopEntries.h"

#include "app/platform/DesktopEntriesExec.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <mutex>

#include <sys/stat.h>

namespace {

using DesktopEntries::Entry;

// Entries are a few kilobytes; anything far larger is not one.
constexpr qint64 maxEntrySize = 256 * 1024;

struct ReadEntry
{
    Entry entry;
    bool hidden = false;
};

std::optional<ReadEntry> readEntry(const QString &path, const QString &id)
{
    QFile file(path);
    if (file.size() > maxEntrySize || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    ReadEntry read;
    read.entry.id = id;
    bool inEntry = false;
    bool application = true;
    QString exec;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inEntry || equals <= 0 || line.startsWith(QLatin1Char('#')))
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        const auto takeFirst = [&](QString &field) {
            if (field.isEmpty())
                field = value;
        };
        if (key == QLatin1String("Name"))
            takeFirst(read.entry.name);
        else if (key == QLatin1String("Icon"))
            takeFirst(read.entry.icon);
        else if (key == QLatin1String("Exec"))
            takeFirst(exec);
        else if (key == QLatin1String("StartupWMClass"))
            takeFirst(read.entry.startupWMClass);
        else if (key == QLatin1String("NoDisplay"))
            read.entry.noDisplay = value == QLatin1String("true");
        else if (key == QLatin1String("Hidden"))
            read.hidden = value == QLatin1String("true");
        else if (key == QLatin1String("Type"))
            application = value == QLatin1String("Application");
    }
    if (!application)
        return std::nullopt;
    read.entry.command = DesktopEntries::execWords(exec);
    return read;
}

// The applications folders, highest precedence first.
QStringList folders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

// What the cached list was read from: each folder and when it last changed.
QStringList folderStamps(const QStringList &dirs)
{
    // stat() itself: a local-time QDateTime would cost a time-zone look-up per folder and
    // call, and this runs at every opening of the panel.
    QStringList stamps;
    for (const QString &dir : dirs) {
        struct stat info{};
        const bool exists = ::stat(QFile::encodeName(dir).constData(), &info) == 0;
        stamps.append(dir + QLatin1Char('@')
                      + (exists ? QString::number(info.st_mtim.tv_sec) + QLatin1Char('.') + QString::number(info.st_mtim.tv_nsec)
                                : QStringLiteral("-")));
    }
    return stamps;
}

QList<Entry> readAll(const QStringList &dirs)
{
    QList<Entry> entries;
    QSet<QString> seen;
    for (const QString &dir : dirs) {
        const QDir root(dir);
        QStringList paths;
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(it.next());
        paths.sort();
        for (const QString &path : paths) {
            QString id = root.relativeFilePath(path);
            id.chop(int(qstrlen(".desktop")));
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const auto read = readEntry(path, id);
            if (read && !read->hidden)
                entries.append(read->entry);
        }
    }
    return entries;
}

bool same(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first entry that passes the test, shown entries before NoDisplay ones.
std::optional<Entry> firstWhere(const QList<Entry> &entries, const std::function<bool(const Entry &)> &test)
{
    std::optional<Entry> hiddenMatch;
    for (const Entry &entry : entries) {
        if (!test(entry))
            continue;
        if (!entry.noDisplay)
            return entry;
        if (!hiddenMatch)
            hiddenMatch = entry;
    }
    return hiddenMatch;
}

QString lastPart(const QString &name)
{
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

QString canonical(const QString &path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

// What the entries were read from and what was found for them, kept between calls: an
// opening of the panel asks for the entry of the application in front, and reading every
// entry and looking each program up in PATH again would cost it milliseconds.
struct Cache
{
    QMutex mutex;
    QStringList stamps;
    QList<Entry> entries;
    quint64 generation = 0;
    QHash<QString, QString> programFiles; // program word -> the file it runs ("" when none)
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

// The file a command's program word runs: itself when it is a path, else found in PATH.
QString findProgramFile(const QString &program)
{
    if (program.contains(QLatin1Char('/')))
        return QDir::isAbsolutePath(program) ? canonical(program) : QString();
    return canonical(QStandardPaths::findExecutable(program));
}

// The same, remembered until the entries are read again (installing a program changes the
// applications folders too).
QString programFile(const QString &program)
{
    Cache &state = cache();
    {
        QMutexLocker lock(&state.mutex);
        const auto found = state.programFiles.constFind(program);
        if (found != state.programFiles.cend())
            return *found;
    }
    const QString file = findProgramFile(program);
    QMutexLocker lock(&state.mutex);
    state.programFiles.insert(program, file);
    return file;
}

bool programMatches(const QString &program, const QString &executable, const QStringList &arguments)
{
    const QString file = programFile(program);
    if (!file.isEmpty() && file == executable)
        return true;
    if (!arguments.isEmpty() && lastPart(program) == lastPart(arguments.first()))
        return true;
    // A script: the interpreter is the executable and the script its first argument.
    return !file.isEmpty() && arguments.size() > 1 && QDir::isAbsolutePath(arguments.at(1))
           && canonical(arguments.at(1)) == file;
}

} // namespace

bool DesktopEntries::isValidID(const QString &id)
{
    if (id.isEmpty() || id.size() > 255 || id.startsWith(QLatin1Char('.')) || id.contains(QLatin1String("..")))
        return false;
    return std::all_of(id.cbegin(), id.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '_'
               || u == '+' || u == '-';
    });
}

QList<DesktopEntries::Entry> DesktopEntries::all()
{
    Cache &state = cache();
    const QStringList dirs = folders();
    const QStringList now = folderStamps(dirs);
    QMutexLocker lock(&state.mutex);
    if (now != state.stamps) {
        state.entries = readAll(dirs);
        state.programFiles.clear();
        state.stamps = now;
        ++state.generation;
    }
    return state.entries;
}

quint64 DesktopEntries::generation()
{
    all();
    Cache &state = cache();
    QMutexLocker lock(&state.mutex);
    return state.generation;
}

void DesktopEntries::readAhead()
{
    static std::once_flag started;
    std::call_once(started, [] {
        QThreadPool::globalInstance()->start([] {
            for (const Entry &entry : all()) {
                if (!entry.command.isEmpty())
                    programFile(entry.command.first());
            }
        });
    });
}

std::optional<DesktopEntries::Entry> DesktopEntries::find(const QString &id)
{
    if (!isValidID(id))
        return std::nullopt;
    const QList<Entry> entries = all();
    const std::function<bool(const Entry &)> steps[] = {
        [&](const Entry &e) { return e.id == id; },
        [&](const Entry &e) { return e.id == id.toLower(); },
        [&](const Entry &e) { return same(e.startupWMClass, id); },
        [&](const Entry &e) { return e.id.contains(QLatin1Char('.')) && same(e.id.section(QLatin1Char('.'), -1), id); },
        [&](const Entry &e) { return !e.command.isEmpty() && same(lastPart(e.command.first()), id); },
    };
    for (const auto &step : steps) {
        if (auto entry = firstWhere(entries, step))
            return entry;
    }
    return std::nullopt;
}

std::optional<DesktopEntries::Entry> DesktopEntries::forCommand(const QString &executable, const QStringList &arguments)
{
    if (executable.isEmpty() && arguments.isEmpty())
        return std::nullopt;
    const QString file = canonical(executable);
    const QStringList given = arguments.mid(1);
    std::optional<Entry> best;
    qsizetype bestScore = -1;
    for (const Entry &entry : all()) {
        if (entry.command.isEmpty() || !programMatches(entry.command.first(), file, arguments))
            continue;
        const QStringList fixed = entry.command.mid(1);
        if (!std::all_of(fixed.begin(), fixed.end(), [&](const QString &word) { return given.contains(word); }))
            continue;
        // More fixed arguments is more specific; a shown entry beats a NoDisplay one.
        const qsizetype score = fixed.size() * 2 + (entry.noDisplay ? 0 : 1);
        if (score > bestScore) {
            best = entry;
            bestScore = score;
        }
    }
    return best;
}
