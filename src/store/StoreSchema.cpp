#include "store/StoreSchema.h"

#include "store/Connection.h"
#include "store/Entities.h"
#include "store/ModelContainer.h"
#include "store/ReportEntities.h"

#include <sqlite3.h>

#include <QByteArrayList>

namespace qf {

namespace {

// CustomerReview's reply columns arrived with version 2 and are dropped from the version-1 layout.
constexpr int replyColumnCount = 3;

const char* sqlType(detail::ColumnType type)
{
    switch (type) {
    case detail::ColumnType::Text: return "TEXT";
    case detail::ColumnType::Integer: return "INTEGER";
    case detail::ColumnType::Real: return "REAL";
    case detail::ColumnType::Blob: return "BLOB";
    }
    return "TEXT";
}

// The columns of an entity in the given schema version.
std::vector<detail::ColumnInfo> columnsIn(const detail::EntityInfo& info, int version)
{
    std::vector<detail::ColumnInfo> columns = info.columns;
    if (version == 1 && &info == &CustomerReview::entityInfo())
        columns.resize(columns.size() - replyColumnCount);
    return columns;
}

void createTables(detail::Connection& connection, int version)
{
    for (const detail::EntityInfo* info : StoreSchema::entities()) {
        QByteArrayList columns;
        for (const detail::ColumnInfo& column : columnsIn(*info, version)) {
            QByteArray definition = detail::quoted(column.name) + ' ' + sqlType(column.type);
            if (qstrcmp(column.name, "replyPending") == 0)
                definition += " NOT NULL DEFAULT 0";
            columns << definition;
        }
        connection.exec("CREATE TABLE " + detail::quoted(info->table) + " (" + columns.join(", ") + ")");
        if (!info->key.empty()) {
            QByteArrayList keys;
            for (int column : info->key)
                keys << detail::quoted(info->columns[static_cast<size_t>(column)].name);
            connection.exec("CREATE UNIQUE INDEX " + detail::quoted(QByteArray(info->table).append("_key"))
                            + " ON " + detail::quoted(info->table) + " (" + keys.join(", ") + ")");
        }
    }
    connection.exec(QByteArray("PRAGMA user_version=" + QByteArray::number(version)).constData());
}

// Indexes for reads the unique keys answer badly, added to stores of every version when they
// open. The tools total one app's breakdown metric over a span of days: ordered by metric before
// day, and holding every column, the index answers that with one range and no table lookups,
// where the key (day before metric) steps over every other metric's rows of those days. The
// dashboard reads every review, newest day first, and every rating snapshot by day after each
// published value: in index order, SQLite hands the rows over as they come instead of sorting
// tens of megabytes of review text through temporary files first. A descending day, then the
// rowid ascending, is the order the read asks for.
struct ReadIndex {
    const char* name;
    const char* table;
    const char* columns;
};
constexpr ReadIndex readIndexes[] = {
    {"DailyBreakdown_metric", "DailyBreakdown", "\"appleID\", \"metric\", \"day\", \"key\", \"count\""},
    {"CustomerReview_day", "CustomerReview", "\"day\" DESC"},
    {"RatingSnapshot_day", "RatingSnapshot", "\"day\""},
};

void createReadIndexes(detail::Connection& connection)
{
    for (const ReadIndex& index : readIndexes)
        connection.exec("CREATE INDEX IF NOT EXISTS " + detail::quoted(index.name) + " ON " + detail::quoted(index.table)
                        + " (" + index.columns + ")");
}

QByteArrayList textColumn(detail::Connection& connection, const char* sql, const QByteArray& argument)
{
    sqlite3_stmt* statement = connection.prepare(QByteArray(sql));
    detail::StatementReset reset(statement);
    sqlite3_bind_text(statement, 1, argument.constData(), static_cast<int>(argument.size()), SQLITE_TRANSIENT);
    QByteArrayList values;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        values << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    if (rc != SQLITE_DONE)
        connection.fail(QStringLiteral("couldn't read the store's layout"));
    return values;
}

[[noreturn]] void mismatch(const QString& what)
{
    throw StoreError(QStringLiteral("the store's layout doesn't match this release (%1)").arg(what).toStdString());
}

bool hasUniqueIndex(detail::Connection& connection, const detail::EntityInfo& info)
{
    QByteArrayList key;
    for (int column : info.key)
        key << info.columns[static_cast<size_t>(column)].name;
    const QByteArrayList indexes = textColumn(
        connection, "SELECT name FROM pragma_index_list(?1) WHERE \"unique\" = 1", info.table);
    for (const QByteArray& index : indexes) {
        if (textColumn(connection, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno", index) == key)
            return true;
    }
    return false;
}

// Every table with exactly the columns (names and types, in order) of the version, and every key.
void checkLayout(detail::Connection& connection, int version)
{
    for (const detail::EntityInfo* info : StoreSchema::entities()) {
        QByteArrayList expected;
        for (const detail::ColumnInfo& column : columnsIn(*info, version))
            expected << QByteArray(column.name) + ' ' + sqlType(column.type);
        const QByteArrayList actual = textColumn(
            connection, "SELECT name || ' ' || upper(type) FROM pragma_table_info(?1) ORDER BY cid", info->table);
        if (actual.isEmpty())
            mismatch(QStringLiteral("no table %1").arg(QLatin1String(info->table)));
        if (actual != expected)
            mismatch(QStringLiteral("columns of %1").arg(QLatin1String(info->table)));
        if (!info->key.empty() && !hasUniqueIndex(connection, *info))
            mismatch(QStringLiteral("unique key of %1").arg(QLatin1String(info->table)));
    }
}

void migrateVersion1(detail::Connection& connection)
{
    connection.exec("ALTER TABLE \"CustomerReview\" ADD COLUMN \"reply\" TEXT");
    connection.exec("ALTER TABLE \"CustomerReview\" ADD COLUMN \"replyDay\" TEXT");
    connection.exec("ALTER TABLE \"CustomerReview\" ADD COLUMN \"replyPending\" INTEGER NOT NULL DEFAULT 0");
    connection.exec("PRAGMA user_version=2");
}

} // namespace

const std::vector<const detail::EntityInfo*>& StoreSchema::entities()
{
    static const std::vector<const detail::EntityInfo*> list{
        &TrackedApp::entityInfo(),       &AppVersion::entityInfo(),     &VersionLocalization::entityInfo(),
        &AppInfoSnapshot::entityInfo(),  &SalesRow::entityInfo(),       &ReleaseNote::entityInfo(),
        &DailyEngagement::entityInfo(),  &FXRate::entityInfo(),         &DailyBreakdown::entityInfo(),
        &SuggestionRecord::entityInfo(), &CustomerReview::entityInfo(), &RatingSnapshot::entityInfo(),
        &SubscriptionEvent::entityInfo(), &SubscriptionDay::entityInfo()};
    return list;
}

void StoreSchema::prepare(detail::Connection& connection)
{
    // IMMEDIATE: a second process opening a new file at the same moment waits instead of racing.
    connection.exec("BEGIN IMMEDIATE");
    try {
        const qint64 version = connection.scalar("PRAGMA user_version");
        const qint64 objects = connection.scalar("SELECT count(*) FROM sqlite_master");
        if (version == 0 && objects == 0) {
            createTables(connection, currentVersion);
        } else if (version == currentVersion) {
            checkLayout(connection, currentVersion);
        } else if (version == 1) {
            checkLayout(connection, 1);
            migrateVersion1(connection);
        } else {
            throw StoreError(
                QStringLiteral("the store has schema version %1, which this release can't read").arg(version).toStdString());
        }
        createReadIndexes(connection);
        connection.exec("COMMIT");
    } catch (...) {
        connection.rollbackQuietly();
        throw;
    }
}

void StoreSchema::createVersion1Store(const QString& filePath)
{
    detail::Connection connection(filePath, true);
    connection.exec("BEGIN IMMEDIATE");
    createTables(connection, 1);
    connection.exec("COMMIT");
    connection.applyStorePragmas();
}

} // namespace qf
