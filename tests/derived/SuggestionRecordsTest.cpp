/*
 * Follows suggestion records through runs of the derived computation: created when a suggestion is
 * first seen, kept while it stays, resolved when it vanishes, and opened again if it returns.
 * compute() swaps in hand-made findings and uses a new context and Settings for each run, so what
 * passes from one run to the next is the store file, the settings and the Derived the caller hands
 * back in. Tests move time through the fixture's now and read records through another new context,
 * so they see what was stored and not what a context still holds.
 */
#include "derived/ComputeDerived.h"
#include "derived/SuggestionRecords.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/StoreTestSupport.h"

#include <QDate>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace qf {
namespace {

using test::fileBytes;
using test::rawExec;
using test::rawInt;
using Progress = Suggestion::Progress;

// The kind follows the key's prefix: money. gives money, and any other key gives reviews, so
// conversion.country is a reviews suggestion here. The title is built from the key, which lets a
// test recognise it in a result.
Suggestion suggestion(const QString& key, double score, const QStringList& subject = {})
{
    Suggestion s;
    s.kind = key.startsWith("money.") ? Suggestion::Kind::money : Suggestion::Kind::reviews;
    s.key = key;
    s.title = "About " + key;
    s.score = score;
    s.subject = subject;
    return s;
}

QDateTime at(int month, int day)
{
    return QDateTime(QDate(2025, month, day), QTime(20, 0), Qt::UTC);
}

// The closing stages of the computation over a store file, fed hand-made findings, at an instant
// the test moves.
class SuggestionRecordsTest : public test::StoreTest
{
protected:
    void SetUp() override
    {
        test::StoreTest::SetUp();
        // The clock reads the member now at each call, so assigning to it moves the time for the
        // next run. The callback holds this fixture's address, so TearDown has to clear it before
        // the fixture is gone.
        setClockForTesting([this] { return now; });
    }
    void TearDown() override { setClockForTesting({}); }

    // Both arguments are worked on as copies, so the caller's objects stay as they were. Without a
    // second argument the run starts from an empty Derived and knows earlier runs only through the
    // store and the settings.
    Derived compute(const QList<Finding>& findings, Derived value = Derived::empty())
    {
        DerivedRunOptions options;
        // Replaces what the rules found instead of adding to it. Rows in the store can then decide
        // whether a record may be resolved, but not which suggestions the records stage receives.
        options.editFindings = [findings](QList<Finding>& found) { found = findings; };
        const std::unique_ptr<ModelContext> own = container->makeContext();
        Settings settings;
        computeDerived(value, *own, settings, options);
        return value;
    }

    void addApp(const QString& appleID)
    {
        context->insert(std::make_shared<TrackedApp>(appleID, "com.example." + appleID, "App " + appleID));
    }

    void storeRecord(const QString& appleID, const QString& key, const QDateTime& firstSeen, double score,
                     std::optional<QDateTime> resolvedAt = std::nullopt)
    {
        auto record = std::make_shared<SuggestionRecord>(appleID, key, "About " + key, firstSeen, score);
        record->resolvedAt = resolvedAt;
        context->insert(record);
        context->save();
    }

    // The stored row, read afresh.
    std::shared_ptr<SuggestionRecord> stored(const QString& appleID, const QString& key)
    {
        for (const auto& record : container->makeContext()->fetch<SuggestionRecord>()) {
            if (record->appleID == appleID && record->key == key)
                return record;
        }
        return nullptr;
    }

    QStringList storedKeys()
    {
        QStringList keys;
        for (const auto& record : container->makeContext()->fetch<SuggestionRecord>())
            keys.append(record->appleID + "|" + record->key);
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    // Used to check that a record keeps its row through every change. The query matches the key
    // alone, so it suits a test where one app has that key, and the key must not contain a quote.
    qint64 rowOf(const QString& key)
    {
        return rawInt(path, ("SELECT rowid FROM SuggestionRecord WHERE key = '" + key + "'").toUtf8().constData());
    }

    QString settingsPath() const { return home.file("settings.json"); }

    QDateTime now = at(3, 5);
};

void expectProgress(const Derived& d, const QString& key, Progress status, const QDateTime& since)
{
    ASSERT_TRUE(d.progress.contains(key)) << key.toStdString();
    EXPECT_EQ(d.progress.value(key).status, status) << rawValue(d.progress.value(key).status).toStdString();
    EXPECT_EQ(d.progress.value(key).since, since);
}

TEST_F(SuggestionRecordsTest, OneRecordsLife)
{
    addApp("1");
    // This row matters when the suggestion vanishes: reviews.ratings is resolved only for an app
    // with stored analytics, so without it the record would stay open.
    context->insert(std::make_shared<DailyEngagement>("1", "2025-03-01", 40, 10, 5));
    context->save();
    const QString key = "1|reviews.ratings";
    const QDateTime first = now;

    // A first sighting is new from now.
    Derived d = compute({{"1", {suggestion("reviews.ratings", 1.0, {"fr"})}}});
    auto record = stored("1", "reviews.ratings");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->firstSeen, first);
    EXPECT_EQ(record->firstScore, 1.0);
    EXPECT_FALSE(record->resolvedAt);
    expectProgress(d, key, Progress::new_, first);
    const qint64 row = rowOf("reviews.ratings");

    // New for its whole first day, open from exactly a day on.
    now = first.addSecs(3 * 3600);
    d = compute({{"1", {suggestion("reviews.ratings", 1.0)}}}, d);
    expectProgress(d, key, Progress::new_, first);
    now = first.addSecs(86400);
    d = compute({{"1", {suggestion("reviews.ratings", 1.0)}}}, d);
    expectProgress(d, key, Progress::open, first);

    // Improving only once the score is below three quarters of the first one.
    d = compute({{"1", {suggestion("reviews.ratings", 0.8)}}}, d);
    expectProgress(d, key, Progress::open, first);
    d = compute({{"1", {suggestion("reviews.ratings", 0.7)}}}, d);
    expectProgress(d, key, Progress::improving, first);
    EXPECT_EQ(stored("1", "reviews.ratings")->firstScore, 1.0);

    // Gone while the app has store analytics: fixed now, and measured.
    now = first.addDays(3);
    d = compute({}, d);
    record = stored("1", "reviews.ratings");
    EXPECT_EQ(record->resolvedAt, now);
    EXPECT_FALSE(d.progress.contains(key));
    ASSERT_EQ(d.results.value("1").size(), 1);
    EXPECT_EQ(d.results.value("1").first().title, "About reviews.ratings");
    EXPECT_EQ(d.results.value("1").first().day, "2025-03-08");

    // Back again: a new life with its own score and subjects, no longer a result.
    now = first.addDays(5);
    // The subjects start over with the record: only de is left, although fr was collected in the
    // first life. While a record stays open, new subjects are added to the old ones instead.
    d = compute({{"1", {suggestion("reviews.ratings", 0.5, {"de"})}}}, d);
    record = stored("1", "reviews.ratings");
    EXPECT_FALSE(record->resolvedAt);
    EXPECT_EQ(record->firstSeen, now);
    EXPECT_EQ(record->firstScore, 0.5);
    EXPECT_EQ(d.subjects.value(key), QStringList{"de"});
    EXPECT_FALSE(d.results.contains("1"));
    expectProgress(d, key, Progress::new_, now);

    EXPECT_EQ(rowOf("reviews.ratings"), row) << "every change kept the record's row";
    EXPECT_EQ(storedKeys(), QStringList{key});
}

// A suggestion that vanishes counts as fixed only where the data that would show it is stored.
TEST_F(SuggestionRecordsTest, VanishedSuggestionsAreResolvedOnlyWhereTheirDataIsStored)
{
    enum class Has { reviews, sales, liveVersion, liveLocalization };
    struct Case
    {
        const char* key;
        Has has;
        bool resolved;
    };
    // A key is paired with one kind of stored data. Reviews are enough for reviews.unanswered but
    // not for reviews.ratings, sales are enough for money.refunds but not for monetize.free, and
    // listing.searchWords needs a localization of the live version, not the version alone.
    const QList<Case> cases{
        {"reviews.unanswered", Has::reviews, true},  {"reviews.ratings", Has::reviews, false},
        {"monetize.free", Has::sales, false},        {"money.refunds", Has::sales, true},
        {"listing.searchWords", Has::liveVersion, false}, {"listing.searchWords", Has::liveLocalization, true},
    };

    QList<Finding> findings;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QString app = QString::number(i);
        addApp(app);
        switch (cases[i].has) {
        case Has::reviews:
            context->insert(std::make_shared<CustomerReview>("r" + app, app, "2025-03-01", 2, "DEU", "Meh", "Slow"));
            break;
        case Has::sales:
            context->insert(std::make_shared<SalesRow>(app, "2025-03-01", "1.0", "1", "USD", 3, 0.0));
            break;
        case Has::liveVersion:
        case Has::liveLocalization: {
            auto version = std::make_shared<AppVersion>("v" + app, app, "1.0", "READY_FOR_SALE");
            version->createdDate = at(1, 1);
            context->insert(version);
            if (cases[i].has == Has::liveLocalization)
                context->insert(std::make_shared<VersionLocalization>("l" + app, "v" + app, "en-US", "words", "", "", ""));
            break;
        }
        }
        findings.append({app, {suggestion(cases[i].key, 1.0)}});
    }
    context->save();

    // The first run creates the records. The second starts from an empty Derived a day later, so
    // what it resolves comes from comparing the stored records with findings that are now empty.
    compute(findings);
    now = now.addDays(1);
    compute({});

    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(QString("%1 %2").arg(cases[i].key).arg(i).toStdString());
        const auto record = stored(QString::number(i), cases[i].key);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->resolvedAt.has_value(), cases[i].resolved);
    }
}

TEST_F(SuggestionRecordsTest, RetiredAndOtherLocalizationRecordsArePurged)
{
    for (const QString key : {"listing.space", "localization.other", "localization.missing", "reviews.ratings"})
        storeRecord("1", key, at(2, 1), 1.0);

    compute({});
    EXPECT_EQ(storedKeys(), (QStringList{"1|localization.missing", "1|reviews.ratings"}));
}

TEST_F(SuggestionRecordsTest, SubjectsGrowAsASortedSetAndAreStored)
{
    // The first result is passed on so that the second run has fr and de to add to. es joins, de
    // isn't doubled, and fr stays although the second finding no longer names it.
    const Derived first = compute({{"1", {suggestion("conversion.country", 1.0, {"fr", "de"})}}});
    const Derived d = compute({{"1", {suggestion("conversion.country", 1.0, {"de", "es"})}}}, first);

    const QStringList expected{"de", "es", "fr"};
    EXPECT_EQ(d.subjects.value("1|conversion.country"), expected);
    EXPECT_EQ(Settings().value("suggestionSubjects"),
              QVariant(QVariantMap{{"1|conversion.country", QVariantList{"de", "es", "fr"}}}));
}

// What the reconciliation hands to the result measurement: every resolved record of the store,
// releases on the day they were first seen live, and whether a release touched the listing.
TEST_F(SuggestionRecordsTest, ResultsComeFromEveryResolvedRecordWithItsReleases)
{
    storeRecord("1", "reviews.ratings", at(2, 1), 1.0, at(2, 25)); // resolved earlier
    storeRecord("2", "listing.searchWords", at(2, 10), 1.0);       // resolved now, after a subtitle change
    storeRecord("3", "listing.searchWords", at(2, 10), 1.0);       // resolved now, after a release without one

    Derived d;
    for (const QString app : {"2", "3"}) {
        ReleaseEvent event;
        event.id = "v" + app;
        event.appleID = app;
        event.version = "2.0";
        event.liveDay = "2025-02-20";
        event.change = app == "2" ? "English: subtitle" : "No listing change";
        d.events.append(event);
    }
    // Both releases were seen live two days after their liveDay, and after the records' first
    // sighting on 2025-02-10. The result takes that seen day, not the day of this run, 2025-03-05,
    // on which the records are resolved.
    d.liveSeen = {{"v2", "2025-02-22"}, {"v3", "2025-02-22"}};
    ResolvableApps apps;
    apps.withListing = {"2", "3"};

    const std::unique_ptr<ModelContext> own = container->makeContext();
    Settings settings;
    // Called directly, with the releases, live days and resolvable apps set by hand. The records
    // come from the same context that takes the changes, and the fresh read of app 4's record at
    // the end shows that this stage saves on its own.
    reconcileSuggestionRecords(d, own->fetch<SuggestionRecord>(), {{"4", {suggestion("reviews.problem", 1.0)}}}, *own,
                               settings, apps, now);

    ASSERT_EQ(d.results.value("1").size(), 1);
    EXPECT_EQ(d.results.value("1").first().day, "2025-02-25");
    ASSERT_EQ(d.results.value("2").size(), 1);
    const Brain::FixResult changed = d.results.value("2").first();
    EXPECT_EQ(changed.day, "2025-02-22") << "the day it was seen live, not its first live day";
    EXPECT_EQ(changed.version, "2.0");
    EXPECT_EQ(changed.how, Brain::Resolution::addressed);
    ASSERT_EQ(d.results.value("3").size(), 1);
    EXPECT_EQ(d.results.value("3").first().how, Brain::Resolution::afterRelease);
    EXPECT_FALSE(d.results.contains("4")) << "a record inserted by this run is open";
    EXPECT_EQ(stored("4", "reviews.problem")->firstSeen, now);
}

// The store refuses the save: the line is printed, nothing of the run is stored, and the next
// run starts over from what the store holds.
TEST_F(SuggestionRecordsTest, AFailedSaveIsPrintedAndRolledBack)
{
    addApp("1");
    context->insert(std::make_shared<DailyEngagement>("1", "2025-03-01", 40, 10, 5));
    context->save();
    storeRecord("1", "listing.space", at(2, 1), 1.0);
    storeRecord("1", "reviews.ratings", at(2, 1), 1.0);
    // The trigger comes after the seed records, since it would refuse those inserts too. The run
    // deletes listing.space, resolves reviews.ratings and inserts reviews.problem. Only the insert
    // is refused, yet the other two changes must be undone with it.
    rawExec(path, "CREATE TRIGGER refuse BEFORE INSERT ON SuggestionRecord BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QList<Finding> findings{{"1", {suggestion("reviews.problem", 1.0)}}};

    testing::internal::CaptureStderr();
    const Derived d = compute(findings);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Derived: couldn't save suggestion records: "), std::string::npos) << output;
    EXPECT_EQ(storedKeys(), (QStringList{"1|listing.space", "1|reviews.ratings"}));
    EXPECT_FALSE(stored("1", "reviews.ratings")->resolvedAt);
    expectProgress(d, "1|reviews.problem", Progress::new_, now);
    EXPECT_EQ(d.results.value("1").size(), 1) << "the run's own view still measures what it resolved";

    rawExec(path, "DROP TRIGGER refuse");
    now = now.addSecs(3600);
    compute(findings, d);
    EXPECT_EQ(storedKeys(), (QStringList{"1|reviews.problem", "1|reviews.ratings"}));
    // The record's life starts at the second attempt, an hour later, because the first attempt
    // left nothing of it in the store.
    EXPECT_EQ(stored("1", "reviews.problem")->firstSeen, now);
    EXPECT_EQ(stored("1", "reviews.ratings")->resolvedAt, now);
}

// A run that missed rows, the records' own included, changes no record, writes no key and keeps
// what the copy had.
TEST_F(SuggestionRecordsTest, AnIncompleteRunLeavesRecordsSettingsAndProgressAlone)
{
    for (const char* table : {"DailyEngagement", "SuggestionRecord"}) {
        SCOPED_TRACE(table);
        context->deleteAll<SuggestionRecord>();
        context->save();
        addApp("1");
        context->insert(std::make_shared<DailyEngagement>("1", "2025-03-01", 40, 10, 5));
        context->save();
        storeRecord("1", "listing.space", at(2, 1), 1.0);
        storeRecord("1", "reviews.ratings", at(2, 1), 1.0);
        const QByteArray settingsBefore = fileBytes(settingsPath());

        Derived copy;
        copy.progress = {{"1|reviews.ratings", SuggestionProgressEntry{Progress::improving, at(2, 1)}}};
        copy.subjects = {{"1|reviews.ratings", {"fr"}}};
        Brain::FixResult earlier;
        earlier.title = "Earlier";
        earlier.day = "2025-02-01";
        copy.results = {{"1", {earlier}}};

        // Renaming the table makes reading it fail while its rows stay intact. The name is put
        // back before the checks, because storedKeys() and stored() read SuggestionRecord
        // themselves.
        const QString moved = QString("%1Moved").arg(table);
        rawExec(path, QString("ALTER TABLE %1 RENAME TO %2").arg(table, moved).toUtf8().constData());
        testing::internal::CaptureStderr();
        // A complete run would purge listing.space, resolve reviews.ratings and add
        // reviews.problem with its subject de. None of that may happen here, because acting on
        // missing rows could resolve a suggestion that still holds or treat a known one as new.
        const Derived d = compute({{"1", {suggestion("reviews.problem", 1.0, {"de"})}}}, copy);
        const std::string output = testing::internal::GetCapturedStderr();
        rawExec(path, QString("ALTER TABLE %1 RENAME TO %2").arg(moved, table).toUtf8().constData());

        EXPECT_NE(output.find(std::string("Derived: couldn't read ") + table), std::string::npos) << output;
        EXPECT_EQ(storedKeys(), (QStringList{"1|listing.space", "1|reviews.ratings"}));
        EXPECT_FALSE(stored("1", "reviews.ratings")->resolvedAt);
        EXPECT_EQ(fileBytes(settingsPath()), settingsBefore);
        EXPECT_EQ(d.progress.keys(), copy.progress.keys());
        EXPECT_EQ(d.progress.value("1|reviews.ratings").status, Progress::improving);
        EXPECT_EQ(d.subjects, copy.subjects);
        ASSERT_EQ(d.results.value("1").size(), 1);
        EXPECT_EQ(d.results.value("1").first().title, "Earlier");
    }
}

TEST_F(SuggestionRecordsTest, ADemoStoresItsRecordsButWritesNoSettings)
{
    addApp("1");
    context->save();
    {
        // sync() writes the file and the block then ends this Settings object's life, so the bytes
        // read next hold a real entry, and an added suggestionSubjects key would show up as a
        // difference.
        Settings settings;
        settings.setValue("baseCurrency", "EUR");
        settings.sync();
    }
    const QByteArray settingsBefore = fileBytes(settingsPath());

    Derived demo;
    demo.demo = true;
    const Derived d = compute({{"1", {suggestion("money.refunds", 1.0, {"de"})}}}, demo);

    EXPECT_EQ(storedKeys(), QStringList{"1|money.refunds"});
    EXPECT_EQ(d.subjects.value("1|money.refunds"), QStringList{"de"});
    EXPECT_EQ(fileBytes(settingsPath()), settingsBefore);
    EXPECT_EQ(d.attention, d.news);
}

} // namespace
} // namespace qf
