#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

namespace qf {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ModelContext;

// The store: one SQLite file (or a database in this process's memory) with the current schema.
// Contexts made from it each hold their own connection.
class ModelContainer : public std::enable_shared_from_this<ModelContainer> {
public:
    // Opens the store file at filePath, creating it (version 2) or migrating a version-1 file;
    // throws StoreError when the file can't be opened or matches neither version (file left unchanged).
    static std::shared_ptr<ModelContainer> open(const QString& filePath);
    // A store with the same schema that lives in this process's memory only, shareable by several
    // contexts; it is gone with the container.
    static std::shared_ptr<ModelContainer> inMemory();

    ~ModelContainer();
    ModelContainer(const ModelContainer&) = delete;
    ModelContainer& operator=(const ModelContainer&) = delete;

    // The database file; for an in-memory store, the SQLite URI that names it in this process.
    QString filePath() const;
    bool isInMemory() const;

    // A new connection to this store; keep it on one thread.
    std::unique_ptr<ModelContext> makeContext();

private:
    struct Private;
    explicit ModelContainer(std::unique_ptr<Private> d);
    std::unique_ptr<Private> m_d;
};

} // namespace qf
