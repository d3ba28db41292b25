#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace qf::detail {

// One SQLite connection with its prepared statements. Errors are thrown as StoreError.
class Connection {
public:
    // How long a connection to a store file waits for another's lock. A connection to an
    // in-memory store waits without a limit instead (see the constructor).
    static constexpr int defaultBusyTimeoutMs = 5000;

    // Opens the file (or an SQLite URI) read-write; `create` allows a missing file to be created.
    Connection(const QString& filePath, bool create);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }

    // A limit of its own, also for an in-memory store.
    void setBusyTimeout(int milliseconds);
    // WAL journal, synchronous=NORMAL, foreign keys off. Writes the journal mode into the file.
    void applyStorePragmas();

    // A cached prepared statement; callers reset it after use (StatementReset).
    sqlite3_stmt* prepare(const QByteArray& sql);
    void exec(const char* sql);
    void exec(const QByteArray& sql) { exec(sql.constData()); }
    qint64 scalar(const char* sql);
    bool inTransaction() const;
    void rollbackQuietly();

    [[noreturn]] void fail(const QString& doing) const;

private:
    sqlite3* m_db = nullptr;
    QHash<QByteArray, sqlite3_stmt*> m_statements;
};

class StatementReset {
public:
    explicit StatementReset(sqlite3_stmt* statement) : m_statement(statement) {}
    ~StatementReset();
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

private:
    sqlite3_stmt* m_statement;
};

// A table or column name in double quotes; names only ever come from the entity descriptors.
QByteArray quoted(const char* name);

} // namespace qf::detail
