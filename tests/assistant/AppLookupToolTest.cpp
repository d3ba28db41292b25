/*
 * Drives the app_lookup tool through the live harness, with a fake lookup service answering in
 * place of the public one. The fixture registers two apps, call() runs the tool, and sent() reads
 * back which targets the service received. The tests follow one lookup in order: arguments refused
 * before any request, the exact target built from good ones, the sentence given for each kind of
 * service answer, and the reshaping of an app into a row. That last step also calls MCP::lookupRow
 * directly, so odd field values need no request.
 */
#include "LiveToolHarness.h"

#include "assistant/AppLookupTool.h"
#include "support/FakeLookupService.h"

namespace qf {
namespace {

using namespace test;

const QString idsSentence = "app_ids are up to 20 numeric App Store IDs, comma-separated.";
const QString countrySentence = "country is ISO alpha-2, e.g. us or de.";

class AppLookupToolTest : public LiveToolFixture
{
protected:
    void SetUp() override
    {
        LiveToolFixture::SetUp();
        // Both apps are known in each test. ID 1 is not among them, which the no-such-app case
        // further down relies on.
        lookup.addApp(FakeLookupService::app(284882215, "com.example.notes"));
        lookup.addApp(FakeLookupService::app(389801252, "com.example.ink"));
    }

    // The targets the lookup received; none may carry an Authorization header.
    QStringList sent() const
    {
        QStringList list;
        for (const RecordedRequest& request : lookup.requests()) {
            // An EXPECT doesn't end the helper, so the list still comes back whole and the header
            // rule is checked wherever a test compares targets.
            EXPECT_TRUE(request.header("Authorization").isEmpty());
            list.append(request.target);
        }
        return list;
    }

    // GoogleTest builds a new fixture object per test, so the service exists before SetUp() runs,
    // outlives TearDown(), and starts each test with its own replies and requests.
    FakeLookupService lookup;
};

TEST_F(AppLookupToolTest, ChecksItsArgumentsBeforeAsking)
{
    // Gives 21 IDs, 100 to 120, one more than the limit. Each is a valid number, so the count
    // alone must cause the refusal.
    QStringList many;
    for (int i = 0; i < 21; ++i)
        many.append(QString::number(100 + i));
    struct Case
    {
        QJsonObject arguments;
        QString sentence;
    };
    // Blank items are dropped, so " , ,\t, " counts as no IDs at all, and a JSON number counts as
    // absent, not as text. An empty country is refused rather than replaced by the default, and "
    // de" is refused because country isn't trimmed, unlike bundle_id in the next test.
    const Case cases[] = {
        {{{"app_ids", many.join(",")}}, idsSentence},
        {{{"app_ids", "id284882215"}}, idsSentence},
        {{{"app_ids", "284882215"}, {"bundle_id", "com.example notes"}}, "bundle_id looks like com.example.app."},
        {{{"app_ids", "284882215"}, {"bundle_id", "com/example"}}, "bundle_id looks like com.example.app."},
        {{{"app_ids", " , ,\t, "}}, "Pass app_ids or bundle_id."},
        {{{"app_ids", 284882215}}, "Pass app_ids or bundle_id."},
        {{{"app_ids", "284882215"}, {"country", "usa"}}, countrySentence},
        {{{"app_ids", "284882215"}, {"country", "u1"}}, countrySentence},
        {{{"app_ids", "284882215"}, {"country", ""}}, countrySentence},
        {{{"app_ids", "284882215"}, {"country", " de"}}, countrySentence},
    };
    for (const Case& c : cases) {
        const ToolOutcome outcome = call("app_lookup", c.arguments);
        const std::string shown = QJsonDocument(c.arguments).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_TRUE(outcome.error) << shown;
        EXPECT_EQ(outcome.text, c.sentence) << shown;
    }
    // Checked once after the loop: nothing clears the list in between, so a request from any of
    // the cases would show here.
    EXPECT_TRUE(lookup.requests().isEmpty());
}

TEST_F(AppLookupToolTest, AsksOnceWithTheItemsEncoded)
{
    struct Case
    {
        QJsonObject arguments;
        QString target;
    };
    // Blank items vanish while the commas between IDs stay literal. When both arguments are given,
    // app_ids wins and bundle_id isn't sent. The country is lowercased and defaults to us. Letters
    // and digits are meant in the Unicode sense: ÄÖ passes as two letters and goes out as äö, with
    // ä as the UTF-8 bytes C3 A4, and the Arabic digits pass as an ID.
    const Case cases[] = {
        {{{"app_ids", "284882215, , 389801252"}}, "/lookup?id=284882215,389801252&country=us&entity=software"},
        {{{"app_ids", "284882215"}, {"bundle_id", "com.example.other"}, {"country", "DE"}},
         "/lookup?id=284882215&country=de&entity=software"},
        {{{"bundle_id", " com.example.ink\t"}}, "/lookup?bundleId=com.example.ink&country=us&entity=software"},
        {{{"bundle_id", "com.exämple_1-a"}, {"country", "ÄÖ"}},
         "/lookup?bundleId=com.ex%C3%A4mple_1-a&country=%C3%A4%C3%B6&entity=software"},
        {{{"app_ids", "\u0661\u0662"}}, "/lookup?id=%D9%A1%D9%A2&country=us&entity=software"},
    };
    for (const Case& c : cases) {
        // Without this the targets of earlier cases would pile up; with it, the one-element list
        // also proves that one call makes one request. The outcome itself is ignored.
        lookup.clearRequests();
        call("app_lookup", c.arguments);
        EXPECT_EQ(sent(), QStringList{c.target});
    }
}

TEST_F(AppLookupToolTest, TurnsTheServiceAnswersIntoSentences)
{
    // The replies are keyed by lowercase country because the tool lowercases before it asks.
    // "[1,2]" and "5" are valid JSON but no object, and zy has a result that is no object; all
    // three are reported by status, here 200. Text that doesn't parse is reported as a failure to
    // reach the service instead.
    lookup.onCountry("xx").reply(400, R"({"errorMessage":"Invalid value(s) for key(s): [country]"})");
    lookup.onCountry("yy").reply(200, "[1,2]");
    lookup.onCountry("yz").reply(200, "5");
    lookup.onCountry("zy").reply(200, R"({"results":[1]})");
    lookup.onCountry("zz").reply(200, "{not json");
    lookup.onCountry("zx").reply(503, "");
    const QJsonObject notes{{"app_ids", "284882215"}};
    const auto in = [&](const QString& country) {
        QJsonObject arguments = notes;
        arguments.insert("country", country);
        const ToolOutcome outcome = call("app_lookup", arguments);
        EXPECT_TRUE(outcome.error) << country.toStdString();
        return outcome.text;
    };
    EXPECT_EQ(in("XX"), "No App Store in country xx.");
    EXPECT_EQ(in("yy"), "Apple's public lookup returned HTTP 200.");
    EXPECT_EQ(in("yz"), "Apple's public lookup returned HTTP 200.");
    EXPECT_EQ(in("zy"), "Apple's public lookup returned HTTP 200.");
    // Just the start is compared; the reason that follows it is left open.
    EXPECT_TRUE(in("zz").startsWith("Couldn't reach Apple's public lookup: "));
    EXPECT_EQ(in("zx"), "Apple's public lookup returned HTTP 503.");

    // This sentence shows the country in capitals although it was passed as fr, whereas the one
    // for an unknown store keeps it lowercase.
    const ToolOutcome unknown = call("app_lookup", {{"app_ids", "1"}, {"country", "fr"}});
    EXPECT_EQ(unknown.text, "Apple's public lookup found no such app in the FR App Store (it may not be sold there).");

    // Nothing is expected to listen on port 1 of the loopback address, so connecting fails. The
    // tool picks up the changed address without a restart. The variable belongs to the whole
    // process, so it is put back right after the call.
    qputenv("QUILLFEN_LOOKUP_URL", "http://127.0.0.1:1");
    const ToolOutcome unreachable = call("app_lookup", notes);
    qputenv("QUILLFEN_LOOKUP_URL", lookup.baseAddress().toUtf8());
    EXPECT_TRUE(unreachable.error);
    EXPECT_EQ(unreachable.text, "Couldn't reach Apple's public lookup: Couldn't connect to the server.");
}

TEST_F(AppLookupToolTest, ReshapesEachApp)
{
    // A flag is one visible character made of two code points, each a surrogate pair. The text
    // thus has 1500 characters but 1501 code points and 1503 UTF-16 units, and it passes uncut
    // only if the limit counts characters.
    const QString long1500 = QString(1499, u'a') + QString::fromUtf8("🇩🇪");
    const QJsonObject full{
        {"trackId", 700}, {"trackName", "Full"}, {"bundleId", "com.example.full"}, {"artistName", "Ostwick"},
        {"formattedPrice", "Free"}, {"currency", "USD"}, {"averageUserRating", 4.678}, {"userRatingCount", 1234},
        {"averageUserRatingForCurrentVersion", "4.5"}, {"userRatingCountForCurrentVersion", QJsonValue::Null},
        {"version", "2.1"}, {"currentVersionReleaseDate", "2026-11-02T08:00:00Z"}, {"releaseDate", "2020-01-01T08:00:00Z"},
        {"releaseNotes", "Fixes."}, {"primaryGenreName", "Productivity"}, {"genres", QJsonArray{"Productivity", "Utilities"}},
        {"contentAdvisoryRating", "4+"}, {"minimumOsVersion", "16.0"}, {"fileSizeBytes", "1048576"},
        {"languageCodesISO2A", QJsonArray{"DE", "EN"}}, {"trackViewUrl", "https://apps.example/app/id700"},
        {"description", long1500}};
    lookup.addApp(full);
    const QJsonObject answer = call("app_lookup", {{"bundle_id", "com.example.full"}}).object();
    EXPECT_EQ(answer.value("country"), "us");
    const QJsonObject row = answer.value("apps").toArray().first().toObject();
    // Pins the number of fields, so a field added to the row or dropped from it fails here even if
    // no line below names it.
    EXPECT_EQ(row.size(), 22);
    EXPECT_EQ(row.value("app_id"), 700);
    EXPECT_EQ(row.value("rating"), 4.68);
    EXPECT_EQ(row.value("rating_count"), 1234);
    EXPECT_EQ(row.value("rating_current_version"), QJsonValue::Null) << "a text is not a rating";
    EXPECT_EQ(row.value("rating_count_current_version"), QJsonValue::Null);
    EXPECT_EQ(row.value("categories"), (QJsonArray{"Productivity", "Utilities"}));
    EXPECT_EQ(row.value("size_mb"), 1);
    EXPECT_EQ(row.value("url"), "https://apps.example/app/id700");
    EXPECT_EQ(row.value("description"), long1500) << "1500 characters, a flag of two code points among them";

    struct SizeCase
    {
        QJsonValue bytes;
        QJsonValue megabytes;
    };
    // The size must be a text holding a finite number above zero; the plain number 1048576 gives
    // null. It is divided by 1048576 and rounded to two places: 1.5e6 gives 1.4305, so 1.43, and
    // "3145728.5" gives 3.
    const SizeCase sizes[] = {
        {"0", QJsonValue::Null}, {QJsonValue::Undefined, QJsonValue::Null}, {1048576, QJsonValue::Null},
        {"-5", QJsonValue::Null}, {"inf", QJsonValue::Null}, {"3145728.5", 3}, {"1.5e6", 1.43},
    };
    for (const SizeCase& c : sizes) {
        QJsonObject result = full;
        // The copied app already has a size, so it has to go first; otherwise the Undefined case
        // would test 1048576 instead of a missing field.
        result.remove("fileSizeBytes");
        if (!c.bytes.isUndefined())
            result.insert("fileSizeBytes", c.bytes);
        EXPECT_EQ(MCP::lookupRow(result).value("size_mb"), c.megabytes) << c.bytes.toString().toStdString();
    }

    // One character over the limit: the first 1500 are kept, flag intact, and the ellipsis comes
    // on top of them.
    QJsonObject bare{{"trackId", 701}, {"description", long1500 + "b"}};
    const QJsonObject cut = MCP::lookupRow(bare);
    EXPECT_EQ(cut.value("description"), long1500 + "…");
    EXPECT_EQ(cut.value("name"), QJsonValue::Null);
    // A description of the wrong type becomes an empty text, while a missing name becomes null.
    EXPECT_EQ(MCP::lookupRow({{"description", 5}}).value("description"), "");
}

} // namespace
} // namespace qf
