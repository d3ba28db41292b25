/*
 * Gives store tests a fixture with an open store in a temporary home, and helpers that look at a
 * store file from outside. The SQL helpers open and close their own connection on each call, so
 * they see what was saved to the file and not the unsaved objects of a context.
 */
#pragma once

#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "support/TempHome.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace qf::test {

// Runs SQL on the file through a connection of its own, as another program would.
inline void rawExec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

// Gives -1 when the SQL can't be prepared or yields no row; a NULL reads as 0.
inline qint64 rawInt(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* statement = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A store file in a temporary home with one context on it.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = home.file(QStringLiteral("Quillfen.store"));
        container = ModelContainer::open(path);
        context = container->makeContext();
    }

    // Destroyed in reverse order: context, container, then the home with the file.
    TempHome home;
    QString path;
    std::shared_ptr<ModelContainer> container;
    std::unique_ptr<ModelContext> context;
};

} // namespace qf::test
