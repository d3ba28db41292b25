#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

// Benchmarks fill their stores straight through SQLite: far faster than through the store's own
// writes, which are not what they measure.
namespace qf::bench {

[[noreturn]] inline void fail(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "bench: %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
}

inline void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, sql);
}

// One prepared statement bound from texts and numbers in order.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            fail(db, sql);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& text(const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(m_statement, ++m_index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& integer(qint64 value)
    {
        sqlite3_bind_int64(m_statement, ++m_index, value);
        return *this;
    }
    Statement& real(double value)
    {
        sqlite3_bind_double(m_statement, ++m_index, value);
        return *this;
    }
    void run()
    {
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            fail(m_db, "insert");
        sqlite3_reset(m_statement);
        m_index = 0;
    }
    // Steps through every row, reading every column as a reader of the row would.
    qint64 scan()
    {
        qint64 rows = 0;
        while (sqlite3_step(m_statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(m_statement);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(m_statement, c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(sqlite3_column_text16(m_statement, c));
                else
                    benchmark::DoNotOptimize(sqlite3_column_double(m_statement, c));
            }
            ++rows;
        }
        sqlite3_reset(m_statement);
        m_index = 0;
        return rows;
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    int m_index = 0;
};

} // namespace qf::bench
