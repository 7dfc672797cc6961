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
    // Gives nothing and sets `error` when it can't be opened or has another schema.
    static std::unique_ptr<ModelContainer> open(const QString &path, QString *error = nullptr);

    ModelContext &mainContext() { return *m_context; }
    bool isInMemory() const { return m_inMemory; }

    // Where the on-disk store lives: "store.sqlite" in the user's data folder.
    static QString defaultLocation();

private:
    ModelContainer() = default;
    QString m_connectionName;
    bool m_inMemory = false;
    std::unique_ptr<ModelContext> m_context;
};

// The store the program runs on. An on-disk store that can't be opened is replaced by
// an in-memory one after a console line; when even that fails the program ends.
std::unique_ptr<ModelContainer> makeModelContainer(bool inMemory,
                                                   const QString &location = ModelContainer::defaultLocation());
