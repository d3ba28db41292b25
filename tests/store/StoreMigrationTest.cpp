/*
 * Checks what ModelContainer::open does with a missing file, with stores of earlier layouts and
 * with files it must refuse. A test builds its file through createVersion1Store or a plain open,
 * alters it with raw SQL over a separate connection, opens it again and then looks at it both
 * through a context and from outside. The parameterised part at the end runs one check over a list
 * of bad files: opening throws StoreError and the bytes stay as they were.
 */
#include "StoreTestSupport.h"

#include "store/Entities.h"
#include "store/ReportEntities.h"
#include "store/StoreSchema.h"

#include <functional>

namespace qf::test {
namespace {

class StoreMigrationTest : public ::testing::Test {
protected:
    TempHome home;
    // Initialised from home, so it has to stay declared after it.
    QString path = home.file(QStringLiteral("Quillfen.store"));
};

TEST_F(StoreMigrationTest, NewFileIsCreatedAtVersionTwoInWalMode)
{
    ModelContainer::open(path);
    EXPECT_EQ(rawInt(path, "PRAGMA user_version"), 2);
    // The type filter is needed because sqlite_master lists indexes as well. Adding a table to the
    // schema changes this number.
    EXPECT_EQ(rawInt(path, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), 14);
    // rawInt can only return a number, so the journal mode is turned into a count of 1 or 0. WAL
    // mode is recorded in the file, which is why a separate connection sees it.
    EXPECT_EQ(rawInt(path, "SELECT count(*) FROM pragma_journal_mode WHERE journal_mode = 'wal'"), 1);
    // Reopening the current version changes nothing.
    ModelContainer::open(path)->makeContext()->save();
    EXPECT_EQ(rawInt(path, "PRAGMA user_version"), 2);
}

TEST_F(StoreMigrationTest, VersionOneStoreGainsEmptyRepliesAndKeepsEveryRow)
{
    StoreSchema::createVersion1Store(path);
    ASSERT_EQ(rawInt(path, "PRAGMA user_version"), 1);
    // These inserts name no columns, so the values have to follow the order and number of version
    // 1's columns.
    rawExec(path,
            "INSERT INTO TrackedApp VALUES ('1', 'com.a', 'Alpha', 'https://icon', x'0102', 1, "
            "'[{\"id\":\"p1\",\"name\":\"Pro\",\"subscription\":true}]');"
            "INSERT INTO SalesRow VALUES ('1', '2024-03-01', '1.0', '1', 'USD', 5, 3.5, 'p1', 'Pro', 2, -1.25, 'US');"
            "INSERT INTO FXRate VALUES ('EUR', 'USD', '2024-03-01', 1.09);"
            "INSERT INTO CustomerReview VALUES ('r1', '1', '2024-03-02', 4, 'DE', 'Nice', 'Works well', 1);"
            "INSERT INTO CustomerReview VALUES ('r2', '1', '2024-03-03', 1, 'FR', 'Bad', 'Crashes', 0);");

    auto context = ModelContainer::open(path)->makeContext();
    EXPECT_EQ(rawInt(path, "PRAGMA user_version"), 2);

    // Sorted by ID, so index 0 is r1, which was answered, and index 1 is r2, which wasn't.
    auto reviews = context->fetch(Query<CustomerReview>().orderBy(&CustomerReview::reviewID));
    ASSERT_EQ(reviews.size(), 2u);
    EXPECT_EQ(reviews[0]->body, "Works well");
    EXPECT_EQ(reviews[0]->territory, "DE");
    EXPECT_EQ(reviews[0]->day, "2024-03-02");
    EXPECT_EQ(reviews[0]->rating, 4);
    EXPECT_TRUE(reviews[0]->answered);
    EXPECT_FALSE(reviews[1]->answered);
    for (const auto& review : reviews) {
        EXPECT_EQ(review->reply, std::nullopt);
        EXPECT_EQ(review->replyDay, std::nullopt);
        EXPECT_FALSE(review->replyPending);
    }

    auto app = context->fetchFirst<TrackedApp>();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->iconData, QByteArray("\x01\x02", 2));
    EXPECT_EQ(app->monetized, true);
    EXPECT_EQ(app->catalog, (QList<CatalogProduct>{{"p1", "Pro", true}}));
    auto sale = context->fetchFirst<SalesRow>();
    ASSERT_TRUE(sale);
    // The inserted row's 5 and 2 add up to this 7.
    EXPECT_EQ(sale->grossUnits(), 7);
    EXPECT_EQ(sale->refundProceeds, -1.25);
    EXPECT_EQ(sale->country, "US");
    EXPECT_EQ(context->fetchFirst<FXRate>()->rate, 1.09);

    // The migrated table takes a reply like a new one.
    reviews[1]->reply = QStringLiteral("Fixed in 1.1");
    reviews[1]->replyPending = true;
    context->save();
    // Read through a new container, so the reply has to come from the file and not from the object
    // changed above.
    EXPECT_EQ(ModelContainer::open(path)->makeContext()->fetchFirst(
                  Query<CustomerReview>().where(&CustomerReview::reviewID, "r2"))->reply,
              QStringLiteral("Fixed in 1.1"));
}

// Drops the container at once, so the raw SQL that follows works on a store this test no longer
// holds open.
void currentStore(const QString& path)
{
    ModelContainer::open(path);
}

// How SQLite answers a read.
QString queryPlan(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* statement = nullptr;
    QStringList steps;
    // EXPLAIN QUERY PLAN describes the query without running it, so the placeholders can stay
    // unbound. SQL that can't be prepared, for instance because a table is missing, gives an empty
    // text, which equals none of the expected plans.
    if (sqlite3_prepare_v2(db, (QByteArray("EXPLAIN QUERY PLAN ") + sql).constData(), -1, &statement, nullptr)
        == SQLITE_OK) {
        // Column 3 holds the readable description of a step. All steps are joined, so an added
        // sort step makes the text differ.
        while (sqlite3_step(statement) == SQLITE_ROW)
            steps << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return steps.join(QLatin1Char('\n'));
}

// Stores of earlier releases lack the indexes that answer the tools' span of one metric and the
// dashboard's reads of every review and rating snapshot by day; opening adds them.
TEST_F(StoreMigrationTest, EveryVersionGainsTheReadIndexesAndKeepsItsRows)
{
    struct Read {
        const char* sql;
        const char* plan;
    };
    // The plans are compared in SQLite's own wording, which writes day>? even for >=. COVERING
    // means the index alone supplies the whole row without a visit to the table. For reviews, an
    // index on ascending day read backwards would give the rowids of one day in falling order and
    // need a sort, so the direction of the index matters.
    const std::vector<Read> reads{
        {"SELECT rowid, * FROM DailyBreakdown WHERE appleID IS ? AND metric IS ? AND day >= ? AND day <= ?",
         "SEARCH DailyBreakdown USING COVERING INDEX DailyBreakdown_metric "
         "(appleID=? AND metric=? AND day>? AND day<?)"},
        // No sort of the rows: the index gives them in the order asked for.
        {"SELECT rowid, * FROM CustomerReview ORDER BY day DESC, rowid",
         "SCAN CustomerReview USING INDEX CustomerReview_day"},
        {"SELECT rowid, * FROM RatingSnapshot ORDER BY day, rowid",
         "SCAN RatingSnapshot USING INDEX RatingSnapshot_day"},
    };
    // The second case already has the current user_version and lacks just the indexes. Adding them
    // only in the step from version 1 to 2 would leave such a store without them.
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> earlier{
        {"version 1", [](const QString& p) { StoreSchema::createVersion1Store(p); }},
        {"version 2", [](const QString& p) {
             currentStore(p);
             rawExec(p, "DROP INDEX DailyBreakdown_metric; DROP INDEX CustomerReview_day;"
                        "DROP INDEX RatingSnapshot_day");
         }},
    };
    for (const auto& [name, make] : earlier) {
        const QString file = home.file(QString::fromUtf8(name) + QStringLiteral(".store"));
        make(file);
        // The review insert names its columns because the two cases differ there: version 1 has no
        // reply columns, and values without names would have to match the full number.
        rawExec(file, "INSERT INTO DailyBreakdown VALUES ('1', '2024-03-01', 'downloads.source', 'Web', 4);"
                      "INSERT INTO DailyBreakdown VALUES ('1', '2024-03-02', 'downloads.source', 'Web', 6);"
                      "INSERT INTO DailyBreakdown VALUES ('1', '2024-03-02', 'installs.version', '1.0', 9);"
                      "INSERT INTO CustomerReview (reviewID, appleID, day, rating, territory, title, body, "
                      "answered) VALUES ('r1', '1', '2024-03-02', 4, 'DE', 'A', 'a', 0),"
                      " ('r2', '1', '2024-03-03', 5, 'DE', 'B', 'b', 0),"
                      " ('r3', '2', '2024-03-02', 3, 'FR', 'C', 'c', 1);"
                      "INSERT INTO RatingSnapshot (appleID, day, average, count) VALUES"
                      " ('2', '2024-03-02', 4.5, 10), ('1', '2024-03-01', 4.1, 7), ('1', '2024-03-02', 4.2, 8);");
        // If a plan already matched before opening, the check after it would prove nothing.
        for (const Read& read : reads)
            ASSERT_NE(queryPlan(file, read.sql), QString::fromUtf8(read.plan)) << name << ": " << read.sql;

        auto context = ModelContainer::open(file)->makeContext();
        for (const Read& read : reads)
            EXPECT_EQ(queryPlan(file, read.sql), QString::fromUtf8(read.plan)) << name << ": " << read.sql;
        const auto rows = context->read(Query<DailyBreakdown>()
                                            .where(&DailyBreakdown::appleID, "1")
                                            .where(&DailyBreakdown::metric, "downloads.source")
                                            .whereBetween(&DailyBreakdown::day, "2024-03-01", "2024-03-31"));
        // Two of the three rows have the metric asked for, with counts 4 and 6. The third belongs
        // to "installs.version" and shows up only in the total of 3.
        ASSERT_EQ(rows.size(), 2u) << name;
        EXPECT_EQ(rows[0]->count + rows[1]->count, 10) << name;
        EXPECT_EQ(context->count<DailyBreakdown>(), 3) << name;

        // Rows of one day keep the order they were written in.
        QStringList reviews;
        const auto newestFirst = Query<CustomerReview>().orderBy(&CustomerReview::day, SortOrder::Descending);
        for (const auto& review : context->fetch(newestFirst))
            reviews << review->reviewID;
        // r1 and r3 share 2 March and r1 was inserted first, so it stays ahead although the days
        // run backwards.
        EXPECT_EQ(reviews, QStringList({"r2", "r1", "r3"})) << name;
        QStringList snapshots;
        for (const auto& snapshot : context->fetch(Query<RatingSnapshot>().orderBy(&RatingSnapshot::day)))
            snapshots << snapshot->appleID + u'/' + snapshot->day;
        // For 2 March, app 2 was inserted before app 1 and therefore comes first; sorting by ID
        // would swap them.
        EXPECT_EQ(snapshots, QStringList({"1/2024-03-01", "2/2024-03-02", "1/2024-03-02"})) << name;
    }
}

struct RejectedFile {
    // Becomes part of the test's name, so it may hold only letters and digits and has to be unique
    // in the list.
    const char* name;
    std::function<void(const QString& path)> make;
};

class StoreRejectionTest : public StoreMigrationTest, public ::testing::WithParamInterface<RejectedFile> {};

TEST_P(StoreRejectionTest, FailsAndLeavesTheFileUnchanged)
{
    GetParam().make(path);
    // Read after the file is prepared. The check for content matters because an unreadable file
    // gives empty bytes, and two empty results would compare equal.
    const QByteArray before = fileBytes(path);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_THROW(ModelContainer::open(path), StoreError);
    EXPECT_EQ(fileBytes(path), before);
}

// Version 3 is one past the current 2. A file with tables but no version reads as 0, just like an
// empty new one, so only its tables give it away. The missing column, table and key leave
// user_version at 2, so the number alone can't vouch for the layout. Unlike the three read indexes
// above, a missing SalesRow_key isn't added but refused.
INSTANTIATE_TEST_SUITE_P(
    Files, StoreRejectionTest,
    ::testing::Values(
        RejectedFile{"LaterVersion",
                     [](const QString& p) { currentStore(p); rawExec(p, "PRAGMA user_version = 3"); }},
        RejectedFile{"UnversionedWithTables", [](const QString& p) { rawExec(p, "CREATE TABLE Other (x)"); }},
        RejectedFile{"MissingColumn",
                     [](const QString& p) {
                         currentStore(p);
                         rawExec(p, "ALTER TABLE SalesRow DROP COLUMN productName");
                     }},
        RejectedFile{"MissingTable", [](const QString& p) { currentStore(p); rawExec(p, "DROP TABLE FXRate"); }},
        RejectedFile{"MissingUniqueKey",
                     [](const QString& p) { currentStore(p); rawExec(p, "DROP INDEX SalesRow_key"); }},
        RejectedFile{"VersionOneWithoutReviewColumn",
                     [](const QString& p) {
                         // This store is due for migration, so the missing column has to be
                         // noticed without leaving a half-migrated file behind.
                         StoreSchema::createVersion1Store(p);
                         rawExec(p, "ALTER TABLE CustomerReview DROP COLUMN answered");
                     }},
        RejectedFile{"NotADatabase",
                     [](const QString& p) {
                         // A whole page of one letter lacks the header that every SQLite file
                         // starts with.
                         QFile file(p);
                         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                         file.write(QByteArray(4096, 'x'));
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qf::test
