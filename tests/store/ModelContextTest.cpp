/*
 * Exercises a context's working cycle against a database: objects are inserted, edited, removed,
 * fetched, saved or rolled back, and a fresh context of the same container then shows what was
 * really stored. The rules behind the tests are that changes stay private to a context until its
 * save, that a save writes all of them or none, and that fetches in one context hand out one
 * shared object per row. Later tests cover rows read as separate copies, reused rowids, in-memory
 * stores and read snapshots. Raw SQL plays the part of another user of the database.
 */
#include "StoreTestSupport.h"

#include "store/Connection.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace qf::test {
namespace {

// Version, product type and currency are fixed, so within these tests appleID, day and country
// decide whether two sales have the same key. Proceeds follow from the units at 0.7 each, so 3
// units give about 2.1.
std::shared_ptr<SalesRow> sale(const QString& appleID, const QString& day, qint64 units, const QString& country = "US")
{
    auto row = std::make_shared<SalesRow>(appleID, day, "1.0", "1", "USD", units, units * 0.7);
    row->country = country;
    return row;
}

// Turns each row into text such as "1/2024-01-01/US=9", so a failed comparison prints readable
// rows. It is a template because fetch gives pointers to SalesRow and read gives pointers to const
// SalesRow. Proceeds are left out and need checks of their own.
template <class Row>
QStringList describe(const std::vector<std::shared_ptr<Row>>& rows)
{
    QStringList out;
    for (const auto& row : rows)
        out << row->appleID + "/" + row->day + "/" + row->country + "=" + QString::number(row->units);
    return out;
}

using ModelContextTest = StoreTest;

TEST_F(ModelContextTest, FetchIncludesUnsavedInsertsAndOneKeyMakesOneRow)
{
    context->insert(sale("1", "2024-01-01", 3));
    context->insert(sale("1", "2024-01-01", 9)); // same key: the later values win
    context->insert(sale("1", "2024-01-02", 4));

    EXPECT_EQ(describe(context->fetch<SalesRow>()), QStringList({"1/2024-01-01/US=9", "1/2024-01-02/US=4"}));
    EXPECT_EQ(context->count<SalesRow>(), 2);
    // A new context asks the store itself, where nothing has arrived before the save.
    EXPECT_EQ(container->makeContext()->count<SalesRow>(), 0);

    context->save();
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(describe(container->makeContext()->fetch<SalesRow>()),
              QStringList({"1/2024-01-01/US=9", "1/2024-01-02/US=4"}));
}

// Each query must give the same rows whether some of them are still unsaved or all are stored.
TEST_F(ModelContextTest, QueriesAgreeBeforeAndAfterSave)
{
    const std::vector<std::pair<const char*, Query<SalesRow>>> queries{
        {"all", Query<SalesRow>()},
        {"by key",
         Query<SalesRow>().where(&SalesRow::appleID, "1").where(&SalesRow::day, "2024-01-03").where(&SalesRow::country, "DE")},
        {"app and day range",
         Query<SalesRow>().where(&SalesRow::appleID, "1").whereBetween(&SalesRow::day, "2024-01-02", "2024-01-03")
             .orderBy(&SalesRow::day).orderBy(&SalesRow::country, SortOrder::Descending)},
        {"latest", Query<SalesRow>().orderBy(&SalesRow::day, SortOrder::Descending).limit(1)},
        {"not this app", Query<SalesRow>().where(&SalesRow::appleID, Compare::NotEqual, "1").orderBy(&SalesRow::units)},
        {"more than 4 units", Query<SalesRow>().where(&SalesRow::units, Compare::Greater, 4).orderBy(&SalesRow::units).limit(2)},
    };
    // Entry i belongs to query i. In the day range, US comes before DE on 2024-01-03 because
    // country sorts descending. More than 4 units matches 5, 6 and 8, and the limit keeps the
    // first two. The first list is in no special order, since that query is compared after
    // sorting.
    const std::vector<QStringList> expected{
        {"1/2024-01-01/US=5", "1/2024-01-02/US=2", "2/2024-01-05/US=8", "1/2024-01-03/DE=6", "1/2024-01-03/US=1"},
        {"1/2024-01-03/DE=6"},
        {"1/2024-01-02/US=2", "1/2024-01-03/US=1", "1/2024-01-03/DE=6"},
        {"2/2024-01-05/US=8"},
        {"2/2024-01-05/US=8"},
        {"1/2024-01-01/US=5", "1/2024-01-03/DE=6"},
    };

    // Three rows are stored and three changes stay pending, so the first pass has to merge both
    // sources. The stored 7 units for 2024-01-02 would match the query for more than 4, but the
    // pending 2 replaces them and must keep the row out.
    context->insert(sale("1", "2024-01-01", 5));
    context->insert(sale("1", "2024-01-02", 7));
    context->insert(sale("2", "2024-01-05", 8));
    context->save();
    context->insert(sale("1", "2024-01-03", 6, "DE"));
    context->insert(sale("1", "2024-01-03", 1));
    context->insert(sale("1", "2024-01-02", 2)); // replaces a stored row

    // Pass 0 runs with the pending inserts, pass 1 after they were saved; the expected rows are
    // the same for both.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < queries.size(); ++i) {
            const auto& [name, query] = queries[i];
            QStringList rows = describe(context->fetch(query));
            QStringList want = expected[i];
            if (query.spec().sort.empty()) { // no order asked for: compare as sets
                rows.sort();
                want.sort();
            }
            EXPECT_EQ(rows, want) << name << (pass ? " after save" : " unsaved");
            // The count respects the limit too: "latest" gives 1 although five rows exist.
            EXPECT_EQ(context->count(query), expected[i].size()) << name;
            QStringList read = describe(context->read(query));
            if (query.spec().sort.empty())
                read.sort();
            EXPECT_EQ(read, want) << name << (pass ? " read after save" : " read unsaved");
        }
        context->save();
    }
}

TEST_F(ModelContextTest, FailedSaveKeepsChangesForTheNextSave)
{
    // The trigger makes the database refuse one particular row, so the save fails partway through
    // real work and not before it starts.
    rawExec(path, "CREATE TRIGGER refuse BEFORE INSERT ON SalesRow WHEN NEW.units < 0 "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto stored = sale("1", "2024-01-01", 1);
    context->insert(stored);
    context->save();

    // One edit, one acceptable insert and one refused insert share a save. The first two must not
    // reach the store without the third.
    stored->units = 2;
    context->insert(sale("1", "2024-01-02", 3));
    context->insert(sale("1", "2024-01-03", -1));
    try {
        context->save();
        FAIL() << "save should fail";
    } catch (const StoreError& error) {
        // The text raised by the trigger has to come through in the exception, so that a caller
        // can tell why the save failed.
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf("refused"), -1) << error.what();
    }
    EXPECT_EQ(container->makeContext()->count<SalesRow>(), 1); // nothing of the failed save is visible
    EXPECT_TRUE(context->hasChanges());

    // Nothing is inserted or edited again here: the second save has to find all three changes
    // still pending, including the edit to 2 units.
    rawExec(path, "DROP TRIGGER refuse");
    context->save();
    EXPECT_EQ(describe(container->makeContext()->fetch(Query<SalesRow>().orderBy(&SalesRow::day))),
              QStringList({"1/2024-01-01/US=2", "1/2024-01-02/US=3", "1/2024-01-03/US=-1"}));
}

TEST_F(ModelContextTest, RollbackDiscardsInsertsDeletesAndEdits)
{
    context->insert(std::make_shared<ReleaseNote>("v1", "first"));
    context->insert(std::make_shared<ReleaseNote>("v2", "second"));
    context->save();

    auto note = context->fetchFirst(Query<ReleaseNote>().where(&ReleaseNote::versionID, "v1"));
    note->text = "edited";
    context->remove(context->fetchFirst(Query<ReleaseNote>().where(&ReleaseNote::versionID, "v2")));
    context->insert(std::make_shared<ReleaseNote>("v3", "third"));
    // Two rows stored, one removed and one inserted make two: v1 and v3.
    EXPECT_EQ(context->count<ReleaseNote>(), 2);

    context->rollback();
    EXPECT_FALSE(context->hasChanges());
    // The rollback resets the object that the caller still holds; it doesn't just forget that it
    // was edited.
    EXPECT_EQ(note->text, "first");
    // This save must have nothing left to write. If a discarded change were still queued, it would
    // show in the fetch below.
    context->save();
    const auto notes = container->makeContext()->fetch(Query<ReleaseNote>().orderBy(&ReleaseNote::versionID));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0]->text, "first");
    EXPECT_EQ(notes[1]->text, "second");
}

TEST_F(ModelContextTest, ContextsOnOtherThreadsSeeOnlySavedRows)
{
    context->insert(sale("1", "2024-01-01", 1));
    // Starting from -1 tells a count that was never taken from a real count of 0. Plain integers
    // are enough because each thread is joined before the value is read.
    qint64 seenBeforeSave = -1;
    qint64 seenAfterSave = -1;
    std::thread([&] {
        // The worker makes its own context on its own thread; the two threads share the container,
        // not a context.
        auto worker = container->makeContext();
        worker->insert(sale("2", "2024-01-01", 1));
        seenBeforeSave = worker->count<SalesRow>();
        worker->save();
    }).join();
    EXPECT_EQ(seenBeforeSave, 1); // its own row only
    // The worker's saved row plus this context's own row, which is still unsaved.
    EXPECT_EQ(context->count<SalesRow>(), 2);
    context->save();
    std::thread([&] { seenAfterSave = container->makeContext()->count<SalesRow>(); }).join();
    EXPECT_EQ(seenAfterSave, 2);
}

TEST_F(ModelContextTest, DeletesAllMatchingAndSingleRowsAtSave)
{
    for (const char* day : {"2024-01-01", "2024-01-02", "2024-01-03"}) {
        context->insert(sale("1", day, 1));
        context->insert(sale("2", day, 1));
    }
    context->insert(std::make_shared<FXRate>("EUR", "USD", "2024-01-01", 1.1));
    context->save();

    // Less leaves out the bound itself, so app 2 loses 2024-01-01 and 2024-01-02 and keeps
    // 2024-01-03.
    context->deleteAll(Query<SalesRow>().where(&SalesRow::appleID, "2").where(&SalesRow::day, Compare::Less, "2024-01-03"));
    context->remove(context->fetchFirst(Query<SalesRow>().where(&SalesRow::appleID, "1").where(&SalesRow::day, "2024-01-02")));
    context->insert(sale("2", "2024-01-01", 5)); // inserted after the delete: stays
    EXPECT_EQ(describe(context->fetch(Query<SalesRow>().orderBy(&SalesRow::appleID).orderBy(&SalesRow::day))),
              QStringList({"1/2024-01-01/US=1", "1/2024-01-03/US=1", "2/2024-01-01/US=5", "2/2024-01-03/US=1"}));
    // Deletes wait for the save as well: the store still has all six sales. After it, six minus
    // three deleted plus one inserted leaves four.
    EXPECT_EQ(container->makeContext()->count<SalesRow>(), 6);
    context->save();
    EXPECT_EQ(container->makeContext()->count<SalesRow>(), 4);

    // Without a filter this clears the one entity type; the exchange rate stored above must
    // remain. The sale inserted next comes after the delete and so is not caught by it.
    context->deleteAll<SalesRow>();
    context->insert(sale("3", "2024-01-01", 1));
    EXPECT_EQ(context->count<SalesRow>(), 1);
    context->save();
    auto other = container->makeContext();
    EXPECT_EQ(describe(other->fetch<SalesRow>()), QStringList({"3/2024-01-01/US=1"}));
    EXPECT_EQ(other->count<FXRate>(), 1);
}

TEST_F(ModelContextTest, EditsOfFetchedAndSavedObjectsAreWritten)
{
    context->insert(std::make_shared<ReleaseNote>("v1", "draft"));
    auto record = std::make_shared<SuggestionRecord>("1", "reviews.unanswered", "Reply",
                                                     QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC), 0.5);
    context->insert(record);
    context->save();

    auto note = context->fetchFirst<ReleaseNote>();
    // A plain assignment is enough. The context finds edits of the objects it knows by itself,
    // without being told about them.
    note->text = "final";
    const QDateTime resolved = QDateTime::fromMSecsSinceEpoch(1'700'000'123'456, Qt::UTC);
    record->resolvedAt = resolved; // saved earlier through this context, still held
    EXPECT_TRUE(context->hasChanges());
    context->save();
    EXPECT_FALSE(context->hasChanges());

    auto other = container->makeContext();
    EXPECT_EQ(other->fetchFirst<ReleaseNote>()->text, "final");
    auto stored = other->fetchFirst<SuggestionRecord>();
    EXPECT_EQ(stored->resolvedAt, resolved);
    EXPECT_EQ(stored->firstSeen, record->firstSeen);
    // Comparing with nullopt selects rows where the value is absent. The one record has a time by
    // now, so none match.
    EXPECT_EQ(other->count(Query<SuggestionRecord>().where(&SuggestionRecord::resolvedAt, std::nullopt)), 0);
}

TEST_F(ModelContextTest, InMemoryStoreIsSharedByItsContextsAndRemovedWithIt)
{
    auto memory = ModelContainer::inMemory();
    EXPECT_TRUE(memory->isInMemory());
    // The name lets a raw connection open the same in-memory database, which is how the checks
    // below look at it from outside.
    const QString name = memory->filePath();
    auto writer = memory->makeContext();
    auto reader = memory->makeContext();
    writer->insert(std::make_shared<TrackedApp>("1", "com.a", "Alpha"));
    writer->save();
    EXPECT_EQ(reader->count<TrackedApp>(), 1);
    EXPECT_EQ(rawInt(name, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), 14);
    // No file behind it, and a second store is a database of its own.
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_EQ(ModelContainer::inMemory()->makeContext()->count<TrackedApp>(), 0);

    // Writers wait for each other as on a file.
    std::thread other([&] {
        auto context = memory->makeContext();
        context->insert(std::make_shared<TrackedApp>("2", "com.b", "Beta"));
        context->save();
    });
    writer->insert(std::make_shared<TrackedApp>("3", "com.c", "Gamma"));
    writer->save();
    other.join();
    EXPECT_EQ(reader->count<TrackedApp>(), 3);

    // The contexts go first, then the container. After that the same name opens an empty database,
    // so the table count falls from 14 to 0.
    writer.reset();
    reader.reset();
    memory.reset();
    EXPECT_EQ(rawInt(name, "SELECT count(*) FROM sqlite_master"), 0) << "the database went with its container";
}

TEST_F(ModelContextTest, ObjectsBelongToOneContext)
{
    auto app = std::make_shared<TrackedApp>("1", "com.a", "Alpha");
    context->insert(app);
    context->insert(app); // again: nothing new
    EXPECT_EQ(context->count<TrackedApp>(), 1);
    auto other = container->makeContext();
    // An object is tied to the context it was inserted into; a second context refuses it with an
    // exception instead of sharing it.
    EXPECT_THROW(other->insert(app), std::logic_error);
}

// One object per row and context.

std::shared_ptr<SalesRow> fetchSale(ModelContext& c, const QString& day)
{
    // Looks up a sale of app 1 by its day, so callers keep to one row per day. As a fetch it also
    // brings an unedited object up to date with what other contexts have saved.
    return c.fetchFirst(Query<SalesRow>().where(&SalesRow::appleID, "1").where(&SalesRow::day, day));
}

TEST_F(ModelContextTest, FetchesOfOneRowShareAnObjectAndItsEdits)
{
    context->insert(sale("1", "2024-01-01", 1));
    context->insert(sale("1", "2024-01-02", 2));
    context->save();

    auto first = fetchSale(*context, "2024-01-01");
    const auto all = context->fetch(Query<SalesRow>().orderBy(&SalesRow::day));
    ASSERT_EQ(all.size(), 2u);
    // These compare pointers, not values: the same row reached through different queries has to be
    // the same object.
    EXPECT_EQ(all[0], first);
    EXPECT_EQ(context->fetchFirst(Query<SalesRow>().orderBy(&SalesRow::day, SortOrder::Descending)), all[1]);

    // Two holders editing different fields of one row: neither edit is lost.
    first->units = 5;
    all[0]->proceeds = 9.5;
    EXPECT_EQ(fetchSale(*context, "2024-01-01")->units, 5);
    // Filters read stored values; the edit is not stored yet.
    EXPECT_EQ(context->fetch(Query<SalesRow>().where(&SalesRow::units, 1)), std::vector<std::shared_ptr<SalesRow>>{first});
    EXPECT_TRUE(context->fetch(Query<SalesRow>().where(&SalesRow::units, 5)).empty());
    // With an unsaved insert in the result, sorting is in memory but still by stored values.
    context->insert(sale("1", "2024-01-03", 3));
    // The first row sorts by its stored 1 but prints its edited 5, so it still comes before the
    // rows with 2 and 3.
    EXPECT_EQ(describe(context->fetch(Query<SalesRow>().orderBy(&SalesRow::units))),
              QStringList({"1/2024-01-01/US=5", "1/2024-01-02/US=2", "1/2024-01-03/US=3"}));

    context->save();
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(fetchSale(*context, "2024-01-01"), first);
    auto stored = fetchSale(*container->makeContext(), "2024-01-01");
    EXPECT_EQ(stored->units, 5);
    EXPECT_EQ(stored->proceeds, 9.5);
    // After the save the stored value has caught up, so the filter for 5 that found nothing before
    // now finds the row.
    EXPECT_EQ(context->fetch(Query<SalesRow>().where(&SalesRow::units, 5)), std::vector<std::shared_ptr<SalesRow>>{first});
}

TEST_F(ModelContextTest, ReadGivesStoredValuesAndLeavesTheContextsObjectsAlone)
{
    context->insert(sale("1", "2024-01-01", 1));
    context->insert(sale("1", "2024-01-02", 2));
    context->save();
    auto edited = fetchSale(*context, "2024-01-01");
    edited->units = 5;
    context->remove(fetchSale(*context, "2024-01-02"));
    context->insert(sale("1", "2024-01-03", 3));

    const auto rows = context->read(Query<SalesRow>().orderBy(&SalesRow::day));
    // The read leaves out the removed row and includes the pending insert, but shows the edited
    // row with its stored 1 unit and not the 5 set above.
    ASSERT_EQ(describe(rows), QStringList({"1/2024-01-01/US=1", "1/2024-01-03/US=3"}));
    // The row comes as a separate object, so reading can't overwrite the edit held by the context.
    EXPECT_NE(rows[0].get(), edited.get());
    EXPECT_EQ(rows[0]->persistentID(), edited->persistentID()); // still the same row

    // The read left the edit, the removal and the insert to the save alone.
    context->save();
    EXPECT_EQ(describe(container->makeContext()->read(Query<SalesRow>().orderBy(&SalesRow::day))),
              QStringList({"1/2024-01-01/US=5", "1/2024-01-03/US=3"}));
    // The read must not take the row over either: a fetch still returns the object held from
    // before.
    EXPECT_EQ(fetchSale(*context, "2024-01-01"), edited);
}

// Read rows share blocks of objects: rows across several blocks keep their own values, rows left
// out (deleted, or replaced by an unsaved insert) leave nothing behind, and a row kept alone
// outlives the list and the context it came from.
TEST_F(ModelContextTest, ReadRowsAcrossBlocksKeepTheirOwnValues)
{
    const QDate first(2024, 1, 1);
    // ISO dates sort as text in the order of the calendar, so ordering by day gives back the order
    // of i.
    const auto day = [&](int i) { return first.addDays(i).toString(Qt::ISODate); };
    for (int i = 0; i < 200; ++i)
        context->insert(sale("1", day(i), i + 1));
    context->save();
    // Row i has i + 1 units, so fewer than 30 means i from 0 to 28. That removes 29 rows and
    // leaves 171.
    context->deleteAll(Query<SalesRow>().where(&SalesRow::units, Compare::Less, 30));
    // The key matches the stored row for i = 100, so its 101 units give way to 5000 and the number
    // of rows stays the same.
    context->insert(sale("1", day(100), 5000, "US"));

    QStringList want;
    for (int i = 29; i < 200; ++i)
        want << "1/" + day(i) + "/US=" + QString::number(i == 100 ? 5000 : i + 1);
    auto rows = context->read(Query<SalesRow>().orderBy(&SalesRow::day));
    EXPECT_EQ(describe(rows), want);

    // The list starts at i = 29, so index 150 is i = 179: day(179) with 180 units.
    const std::shared_ptr<const SalesRow> kept = rows[150];
    rows.clear();
    // With the list and the context both gone, the kept pointer is the last thing that holds the
    // row's values in place.
    context.reset();
    EXPECT_EQ(kept->day, day(179));
    EXPECT_EQ(kept->units, 180);
}

TEST_F(ModelContextTest, RollbackRestoresTheSharedObjectAndDropsInserts)
{
    context->insert(sale("1", "2024-01-01", 1));
    context->save();
    auto row = fetchSale(*context, "2024-01-01");
    row->units = 7;
    context->insert(sale("1", "2024-01-02", 2));

    context->rollback();
    EXPECT_EQ(row->units, 1);
    const auto rows = context->fetch<SalesRow>();
    // The object fetched before the rollback is still the row's object, and the dropped insert is
    // not in the list.
    EXPECT_EQ(rows, std::vector<std::shared_ptr<SalesRow>>{row});
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(ModelContextTest, DroppedObjectsAreReadAfreshAndHeldOnesSurviveCompaction)
{
    // Units grow with the day, so ordering by either one gives the same sequence and index i
    // always has i + 1 units.
    for (int day = 1; day <= 600; ++day)
        context->insert(sale("1", QDate(2024, 1, 1).addDays(day).toString(Qt::ISODate), day));
    context->save();

    std::vector<std::shared_ptr<SalesRow>> held;
    // A weak pointer can watch the object go without keeping it alive itself.
    std::weak_ptr<SalesRow> dropped;
    {
        // The block ends the life of this list. Indexes 0, 50 and so on up to 550 are kept, 12
        // objects in all; the other 588 lose their last owner at the closing brace.
        const auto rows = context->fetch(Query<SalesRow>().orderBy(&SalesRow::units));
        for (size_t i = 0; i < rows.size(); i += 50)
            held.push_back(rows[i]);
        dropped = rows[1];
        rows[1]->units = 1000; // an edit of an object nobody keeps is gone with it
    }
    EXPECT_TRUE(dropped.expired());
    EXPECT_FALSE(context->hasChanges());
    for (const auto& row : held)
        row->units += 10'000;

    // Each pass makes new objects for the dropped rows, so the context's records grow and are compacted.
    for (int pass = 0; pass < 4; ++pass) {
        const auto rows = context->fetch(Query<SalesRow>().orderBy(&SalesRow::day));
        ASSERT_EQ(rows.size(), 600u);
        // Read from the store again, the row has its 2 units; the 1000 set on the dropped object
        // must not come back.
        EXPECT_EQ(rows[1]->units, 2) << pass;
        // The held objects carry unsaved edits, so they must be the ones returned on each pass. A
        // new object in place of one of them would split the row from its edit.
        for (size_t i = 0; i < rows.size(); i += 50)
            EXPECT_EQ(rows[i], held[i / 50]) << pass << " " << i;
    }
    context->save();
    // The held rows now have 10'001 to 10'551 units, and no other row is above 600. Fewer than 12
    // would mean that an edit was lost when the records were compacted.
    EXPECT_EQ(container->makeContext()->count(Query<SalesRow>().where(&SalesRow::units, Compare::Greater, 10'000)), 12);
}

// One starting situation for an insert. heldBefore is looked at just when storedBefore is set,
// since an object can't be held for a row that isn't there.
struct InsertedCase {
    const char* name;
    bool storedBefore;    // a row with the key exists before the insert
    bool heldBefore;      // and this context holds an object for it
    bool askIdentityFirst; // persistentID() before the next fetch
};

class InsertedObjectTest : public StoreTest, public ::testing::WithParamInterface<InsertedCase> {};

TEST_P(InsertedObjectTest, SavedInsertIsTheRowsObject)
{
    const InsertedCase& c = GetParam();
    std::shared_ptr<SalesRow> earlier;
    if (c.storedBefore) {
        // The earlier row is written by another context, so the tested one knows no object for it
        // unless the case fetches it first.
        auto writer = container->makeContext();
        writer->insert(sale("1", "2024-01-01", 1));
        writer->save();
        if (c.heldBefore)
            earlier = fetchSale(*context, "2024-01-01");
    }
    auto inserted = sale("1", "2024-01-01", 4);
    context->insert(inserted);
    context->save();
    // The identity may be settled by this call or by the fetch below. Both paths have to end with
    // the inserted object standing for the row.
    if (c.askIdentityFirst) {
        EXPECT_TRUE(inserted->persistentID().isValid());
    }

    auto fetched = fetchSale(*context, "2024-01-01");
    EXPECT_EQ(fetched, inserted);
    EXPECT_EQ(fetched->units, 4);
    if (earlier) {
        // The object fetched earlier gives up its place to the inserted one. The two stay separate
        // objects, and callers can still tell that they mean one row.
        EXPECT_NE(earlier, inserted);
        EXPECT_TRUE(*earlier == *inserted); // still the same row
    }
    // An edit after the save has to update that same row; the count of 1 below shows that no
    // second one was made.
    inserted->units = 6;
    context->save();
    EXPECT_EQ(fetchSale(*container->makeContext(), "2024-01-01")->units, 6);
    EXPECT_EQ(context->count<SalesRow>(), 1);
}

// Three situations, each with and without asking for the identity first. The names become part of
// the test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, InsertedObjectTest,
                         ::testing::Values(InsertedCase{"NewRow", false, false, false},
                                           InsertedCase{"NewRowAskedFirst", false, false, true},
                                           InsertedCase{"UpsertOverStoredRow", true, false, false},
                                           InsertedCase{"UpsertOverStoredRowAskedFirst", true, false, true},
                                           InsertedCase{"UpsertOverHeldRow", true, true, false},
                                           InsertedCase{"UpsertOverHeldRowAskedFirst", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelContextTest, EachContextHasItsOwnObjects)
{
    context->insert(sale("1", "2024-01-01", 1));
    context->insert(sale("1", "2024-01-02", 2));
    context->save();
    auto other = container->makeContext();
    auto mine = fetchSale(*context, "2024-01-01");
    auto mineEdited = fetchSale(*context, "2024-01-02");
    auto theirs = fetchSale(*other, "2024-01-01");
    // Sharing ends at the context: the pointers differ, while comparing the objects themselves
    // still says that they are the same row.
    ASSERT_NE(mine, theirs);
    EXPECT_TRUE(*mine == *theirs);

    mineEdited->units = 20;
    theirs->units = 3;
    // The other context has set 3 but not saved it, so the fetch here still gives the stored 1.
    EXPECT_EQ(fetchSale(*context, "2024-01-01")->units, 1);
    other->fetchFirst(Query<SalesRow>().where(&SalesRow::day, "2024-01-02"))->units = 30;
    other->save();

    // The unedited object follows what the other context saved; the edited one keeps its edit.
    EXPECT_EQ(fetchSale(*context, "2024-01-01"), mine);
    EXPECT_EQ(mine->units, 3);
    EXPECT_EQ(fetchSale(*context, "2024-01-02"), mineEdited);
    EXPECT_EQ(mineEdited->units, 20);
    EXPECT_EQ(fetchSale(*other, "2024-01-01"), theirs);
}

// SQLite hands the rowids of deleted rows to new ones; an object of a deleted row must not
// write over its successor.
TEST_F(ModelContextTest, ObjectsOfDeletedRowsNeverReachTheRowsThatReuseTheirRowids)
{
    context->insert(sale("1", "2024-01-01", 1));
    context->save();

    auto gone = fetchSale(*context, "2024-01-01");
    context->deleteAll<SalesRow>();
    context->save();
    // The table is empty at this point, so SQLite gives the new row the rowid the deleted one had.
    // An object that went by rowid alone would now point at the wrong row.
    context->insert(sale("1", "2024-01-05", 5));
    context->save();
    gone->units = 99;
    // An edit of an object whose row is gone doesn't count as a change, so the save after it has
    // nothing to write.
    EXPECT_FALSE(context->hasChanges());
    context->save();
    EXPECT_EQ(describe(container->makeContext()->fetch<SalesRow>()), QStringList({"1/2024-01-05/US=5"}));
    context->insert(gone); // it left the context, so it can come back as a new row
    context->save();
    EXPECT_EQ(container->makeContext()->count<SalesRow>(), 2);

    // The same through another connection: this context learns of it when it reads the row.
    auto held = fetchSale(*context, "2024-01-05");
    auto writer = container->makeContext();
    writer->deleteAll<SalesRow>();
    writer->save();
    writer->insert(sale("1", "2024-01-09", 9));
    writer->save();
    // This is a condition of the test: unless the new row really took over the held object's
    // rowid, the checks below would pass without showing anything.
    ASSERT_EQ(rawInt(path, "SELECT rowid FROM SalesRow"), held->persistentID().row);
    const auto rows = context->fetch<SalesRow>();
    ASSERT_EQ(rows.size(), 1u);
    // The rowid matches but the row behind it is another one, so the context has to make a new
    // object instead of filling the held one with the values of 2024-01-09.
    EXPECT_NE(rows[0], held);
    EXPECT_EQ(rows[0]->day, "2024-01-09");
    held->units = 77;
    context->save();
    EXPECT_EQ(fetchSale(*container->makeContext(), "2024-01-09")->units, 9);
}

} // namespace
} // namespace qf::test

namespace qf::test {
namespace {

class ReadSnapshotTest : public StoreTest {};

// Saves of another connection stay out of a snapshot until it ends; the context can't save
// inside one.
TEST_F(ReadSnapshotTest, KeepsTheStoreAsItWasUntilItEnds)
{
    context->insert(std::make_shared<SalesRow>("1", "2024-01-01", "1.0", "1", "USD", 3, 2.1));
    context->save();

    auto reader = container->makeContext();
    {
        ModelContext::ReadSnapshot snapshot(*reader);
        // The row is written with plain SQL, past the container's contexts, and then a second one
        // through a context. Both commits go through while the snapshot is open.
        rawExec(path, "INSERT INTO \"SalesRow\" (appleID, day, version, productType, currency, units, proceeds, product, "
                      "productName, refundUnits, refundProceeds, country) "
                      "VALUES ('2', '2024-01-01', '1.0', '1', 'USD', 5, 3.5, '', '', 0, 0, '')");
        context->insert(std::make_shared<SalesRow>("3", "2024-01-01", "1.0", "1", "USD", 1, 0.7));
        context->save();
        // The store has three rows by now; the reader still sees the one from before its snapshot.
        EXPECT_EQ(reader->fetch<SalesRow>().size(), 1u);
        EXPECT_EQ(reader->count<SalesRow>(), 1);

        reader->insert(std::make_shared<SalesRow>("4", "2024-01-01", "1.0", "1", "USD", 1, 0.7));
        // The refused save keeps the insert pending, which is why the same call succeeds once the
        // snapshot has ended.
        EXPECT_THROW(reader->save(), StoreError);
        EXPECT_THROW(ModelContext::ReadSnapshot second(*reader), StoreError);
        // Ending it by hand lets the reader save inside the block; the destructor then runs on a
        // snapshot that is already over.
        snapshot.end();
        reader->save();
    }
    // One row from the start, one from raw SQL, one from the first context and the reader's own.
    EXPECT_EQ(context->count<SalesRow>(), 4);
}

// The in-memory store keeps no write-ahead log: a commit waits until every reader is done, and
// the recompute's read may take longer than a file's busy timeout on a slow machine. The save
// waits for it however long it reads, and doesn't fail.
TEST_F(ReadSnapshotTest, AnInMemorySaveOutwaitsAReaderPastTheBusyTimeout)
{
    const auto memory = ModelContainer::inMemory();
    const auto writer = memory->makeContext();
    // The flags carry the order between the threads: reading says that the snapshot is in use and
    // the save may start, saveEnded tells the reader to stop waiting.
    std::atomic<bool> reading = false;
    std::atomic<bool> saveEnded = false;
    qint64 heldMs = 0;
    std::thread reader([&] {
        const auto own = memory->makeContext();
        const auto probe = memory->makeContext();
        // With no timeout a locked database throws at once, so the probe can notice the writer's
        // lock instead of waiting for it.
        probe->setBusyTimeout(0);
        ModelContext::ReadSnapshot snapshot(*own);
        // Reading before the flag goes up makes sure that the snapshot is really in use when the
        // writer begins.
        EXPECT_EQ(own->count<TrackedApp>(), 0);
        reading = true;
        // The writer holds its lock once no new reader gets in; from then on the read holds the
        // save back past the busy timeout a file's connection has.
        for (;;) {
            try {
                probe->count<TrackedApp>();
            } catch (const StoreError&) {
                break;
            }
            // If the save finishes without ever shutting the probe out, this ends a loop that
            // would otherwise run forever. heldMs then stays 0 and the check at the end fails.
            if (saveEnded)
                return;
            std::this_thread::yield();
        }
        // The clock starts once the lock has been seen, so the time measured is time in which the
        // save was really waiting.
        QElapsedTimer held;
        held.start();
        // Holds on for half a second more than the timeout. A save that gave up early sets
        // saveEnded and cuts the wait short, which leaves heldMs too small for the final check.
        while (!saveEnded && held.elapsed() < detail::Connection::defaultBusyTimeoutMs + 500)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        heldMs = held.elapsed();
        snapshot.end();
    });
    // Without this wait the save could be over before the snapshot exists, and nothing would hold
    // it back.
    while (!reading)
        std::this_thread::yield();

    writer->insert(std::make_shared<TrackedApp>("1", "com.a", "Alpha"));
    // The check doesn't leave the test when it fails, so the flag is still set and the thread
    // still joined.
    EXPECT_NO_THROW(writer->save());
    saveEnded = true;
    reader.join();
    EXPECT_GT(heldMs, detail::Connection::defaultBusyTimeoutMs) << "the save waited past a file's timeout";
    EXPECT_EQ(memory->makeContext()->count<TrackedApp>(), 1);
}

} // namespace
} // namespace qf::test
