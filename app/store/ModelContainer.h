#pragma once

#include "app/store/ModelContext.h"

#include <QString>

#include <memory>

// The local store: one SQLite database (a file in the user's data folder, or memory)
// holding the schema of StoreSchema, with one main context for every reader and writer.
class ModelContainer
{
public:
    ~ModelContainer();
    ModelContainer(const ModelContainer &) = delete;
    ModelContainer &operator=(const ModelContainer &) = delete;

    // Opens the database file at `path`, or an in-memory database when `path` is empty.
    // Gives nothing and sets `error` when it can't be opened or has another schema; then
    // `canWait` tells whether nothing at the path was refused and no store was there (no
    // file, or an empty one): the store could not be made, most often for want of room,
    // and a later try may make it. Files made by a failed try are removed.
    static std::unique_ptr<ModelContainer> open(const QString &path, QString *error = nullptr,
                                                bool *canWait = nullptr);

    ModelContext &mainContext() { return *m_context; }
    // The records live in memory: asked for, or in place of a file that could not be opened.
    bool isInMemory() const { return m_inMemory; }
    // In memory in place of the file that could not be opened.
    bool standsInForFile() const { return m_context->isStandIn(); }
    // In memory until the file that could not be made can be: the records kept are
    // written into it then.
    bool waitsForFile() const { return m_context->waitsForFile(); }

    // Where the on-disk store lives: "store.sqlite" in the user's data folder.
    static QString defaultLocation();

private:
    ModelContainer() = default;
    static std::unique_ptr<ModelContainer> openAt(const QString &path, QString *error, bool *canWait);
    friend std::unique_ptr<ModelContainer> makeModelContainer(bool, const QString &);
    // Opens the file at `path` and moves the records kept in memory there; false when it
    // can't be opened yet.
    bool moveToFile(const QString &path);

    QString m_connectionName;
    bool m_inMemory = false;
    std::unique_ptr<ModelContext> m_context;
};

// The store the program runs on. An on-disk store that can't be opened is replaced by
// an in-memory one after a console line; when even that fails the program ends. When the
// store could not be made (see open's `canWait`), the file is tried again while the
// program runs and what was kept in memory is written there once it opens.
std::unique_ptr<ModelContainer> makeModelContainer(bool inMemory,
                                                   const QString &location = ModelContainer::defaultLocation());
