#include "app/store/ModelContainer.h"

#include "app/store/StoreSchema.h"
#include "core/system/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

namespace {

QString pragma(QSqlDatabase &database, const QString &statement, QString *value = nullptr)
{
    QSqlQuery query(database);
    if (!query.exec(statement))
        return query.lastError().text();
    if (value && query.next())
        *value = query.value(0).toString();
    return {};
}

void writeConsoleLine(const QString &line)
{
    // Written as it is: the text is never used as a format.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Why the files at the store's path can't be this store before a database is opened
// on them (empty when they can): a folder or another kind of file, a file of another
// user (also behind a link), or a store the user made read-only, which is neither made
// writable nor written.
QString unusablePath(const QStringList &files)
{
    for (const QString &file : files) {
        if (QString problem = PrivateFiles::refusal(file, false); !problem.isEmpty())
            return problem;
    }
    return {};
}

} // namespace

ModelContainer::~ModelContainer()
{
    // Checks that waited for room on the disk get a last try.
    if (m_context && (m_context->isWritePending() || m_context->waitsForFile()))
        (void)m_context->save();
    m_context.reset();
    {
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString ModelContainer::defaultLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/store.sqlite");
}

std::unique_ptr<ModelContainer> ModelContainer::open(const QString &path, QString *error, bool *canWait)
{
    if (canWait)
        *canWait = false;
    if (path.isEmpty())
        return openAt(path, error, nullptr);
    const QStringList files{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
    QList<bool> existed;
    for (const QString &file : files) {
        const QFileInfo info(file);
        existed.append(info.exists() || info.isSymLink());
    }
    const bool noStore = !existed.first() || QFileInfo(path).size() == 0;
    bool refused = false;
    if (auto container = openAt(path, error, &refused))
        return container;
    // What this try made is no store: left behind, an empty file would pass for one.
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!existed[i])
            QFile::remove(files[i]);
    }
    if (canWait)
        *canWait = !refused && noStore;
    return nullptr;
}

std::unique_ptr<ModelContainer> ModelContainer::openAt(const QString &path, QString *error, bool *refused)
{
    auto fail = [error](const QString &text) -> std::unique_ptr<ModelContainer> {
        if (error)
            *error = text;
        return nullptr;
    };
    auto refuse = [&fail, refused](const QString &text) {
        if (refused)
            *refused = true;
        return fail(text);
    };
    const bool inMemory = path.isEmpty();
    const QStringList files{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
    if (!inMemory) {
        // The store holds the user's texts: its folder and files are the user's alone.
        const QString folder = QFileInfo(path).absolutePath();
        if (!PrivateFiles::makeFolder(folder)) {
            const QString problem = PrivateFiles::refusal(folder, true);
            return problem.isEmpty() ? fail(QStringLiteral("can't create the folder %1").arg(folder)) : refuse(problem);
        }
        if (QString problem = unusablePath(files); !problem.isEmpty())
            return refuse(problem);
        // A new file is made private from the start; an existing one keeps its mode until
        // it has proved to be ours.
        if (!QFileInfo::exists(path) && !PrivateFiles::makeFile(path))
            return fail(QStringLiteral("can't create %1").arg(path));
    }

    std::unique_ptr<ModelContainer> container(new ModelContainer);
    container->m_inMemory = inMemory;
    container->m_connectionName = QStringLiteral("fexlo-store-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), container->m_connectionName);
    if (!database.isValid())
        return fail(QStringLiteral("the SQLite driver is not available"));
    database.setDatabaseName(inMemory ? QStringLiteral(":memory:") : path);
    if (!database.open())
        return fail(database.lastError().text());

    // The layout is checked before anything is written: a file that is not ours is
    // never changed, not even switched to write-ahead logging.
    bool isEmpty = false;
    if (QString problem = StoreSchema::inspect(database, &isEmpty); !problem.isEmpty())
        return fail(problem);
    if (!inMemory) {
        for (const QString &file : files)
            PrivateFiles::tighten(file);
        QString mode;
        if (QString problem = pragma(database, QStringLiteral("PRAGMA journal_mode = WAL"), &mode); !problem.isEmpty())
            return fail(problem);
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("the store can't use write-ahead logging"));
        // With WAL, NORMAL survives a crash of the program; only a power loss may drop
        // the last commits, never corrupt the file.
        if (QString problem = pragma(database, QStringLiteral("PRAGMA synchronous = NORMAL")); !problem.isEmpty())
            return fail(problem);
    }
    if (isEmpty) {
        if (QString problem = StoreSchema::create(database); !problem.isEmpty())
            return fail(problem);
    }
    if (QString problem = StoreSchema::addIndexes(database); !problem.isEmpty())
        return fail(problem);

    container->m_context = std::make_unique<ModelContext>(database);
    return container;
}

bool ModelContainer::moveToFile(const QString &path)
{
    std::unique_ptr<ModelContainer> file = open(path);
    if (!file)
        return false;
    m_context->moveTo(file->m_context->database());
    // This container keeps the file's connection; `file` closes the memory's as it goes.
    std::swap(m_connectionName, file->m_connectionName);
    m_inMemory = false;
    return true;
}

std::unique_ptr<ModelContainer> makeModelContainer(bool inMemory, const QString &location)
{
    QString error;
    bool canWait = false;
    if (auto container = ModelContainer::open(inMemory ? QString() : location, &error, &canWait))
        return container;
    writeConsoleLine(QStringLiteral("Quendix: store failed (") + error + QStringLiteral("); using an in-memory store"));
    const QString reason = error;
    if (auto container = ModelContainer::open(QString(), &error)) {
        // A file that is not this store is left as it is and tried again at the next
        // start; a store that could not be made is made once writing works. Until then
        // the user is told that history is not being kept.
        std::function<bool()> openFile;
        if (canWait)
            openFile = [standIn = container.get(), location] { return standIn->moveToFile(location); };
        container->mainContext().standInForFile(reason, std::move(openFile));
        return container;
    }
    writeConsoleLine(QStringLiteral("Quendix: the in-memory store can't be made either (") + error + QStringLiteral(")"));
    std::exit(EXIT_FAILURE);
}
