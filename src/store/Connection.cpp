#include "store/Connection.h"

#include "store/ModelContainer.h"

#include <sqlite3.h>

namespace qf::detail {

namespace {

// SQLite's memdb file system has no write-ahead log, only a rollback journal's locks: a commit
// waits until every reader has ended its read, and no reader starts while a writer holds its
// lock. A read takes as long as the rows it reads (the recompute reads the whole store), so a
// limit would only turn a slow read into a failed save; every wait ends with the read or write
// it waits for.
int waitWithoutLimit(void*, int attempt)
{
    sqlite3_sleep(attempt < 10 ? 1 : 5);
    return 1;
}

bool isMemoryStore(const QString& filePath)
{
    return filePath.startsWith(QLatin1String("file:")) && filePath.contains(QLatin1String("vfs=memdb"));
}

} // namespace

Connection::Connection(const QString& filePath, bool create)
{
    // URIs name the in-memory store; a store file's path is absolute, never one.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(filePath.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StoreError(QStringLiteral("couldn't open %1: %2").arg(filePath, message).toStdString());
    }
    sqlite3_extended_result_codes(m_db, 1);
    if (isMemoryStore(filePath))
        sqlite3_busy_handler(m_db, waitWithoutLimit, nullptr);
    else
        setBusyTimeout(defaultBusyTimeoutMs);
}

Connection::~Connection()
{
    for (sqlite3_stmt* statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

void Connection::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(m_db, milliseconds);
}

void Connection::applyStorePragmas()
{
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA foreign_keys=OFF");
}

sqlite3_stmt* Connection::prepare(const QByteArray& sql)
{
    if (sqlite3_stmt* cached = m_statements.value(sql))
        return cached;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.constData(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr)
        != SQLITE_OK)
        fail(QStringLiteral("couldn't prepare a statement"));
    m_statements.insert(sql, statement);
    return statement;
}

void Connection::exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw StoreError(message.toStdString());
    }
}

qint64 Connection::scalar(const char* sql)
{
    sqlite3_stmt* statement = prepare(QByteArray(sql));
    StatementReset reset(statement);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        return sqlite3_column_int64(statement, 0);
    if (rc == SQLITE_DONE)
        return 0;
    fail(QStringLiteral("couldn't read the store"));
}

bool Connection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

void Connection::rollbackQuietly()
{
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Connection::fail(const QString& doing) const
{
    throw StoreError(QStringLiteral("%1: %2").arg(doing, QString::fromUtf8(sqlite3_errmsg(m_db))).toStdString());
}

StatementReset::~StatementReset()
{
    sqlite3_reset(m_statement);
}

QByteArray quoted(const char* name)
{
    return '"' + QByteArray(name) + '"';
}

} // namespace qf::detail
