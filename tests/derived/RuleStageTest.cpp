/*
 * Runs the whole derived computation over a store and settings that each test fills, then checks
 * which suggestions an app gets, in what order and with what scores. Control goes one way: the
 * helpers insert rows into the fixture's context, compute() turns them into findings, and the
 * tests pick out one app or key. When the build defines QF_DERIVE_TOOL, the same data is saved and
 * qf-derive runs on the same home as a separate process. The in-process checks look mostly at keys
 * and numbers, the printed ones mostly at the wording.
 */
#include "DerivedStoreFixture.h"
#include "derived/DerivedCaches.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

// The findings stage end to end: a store file and settings caches in a temporary home, run
// through the derived computation, and printed by qf-derive the way a developer reads them.

namespace qf {
namespace {

using test::day;
using test::texts;

// Keeps the order of the list, so comparing the result with a literal checks the ranking as well
// as the set of keys.
QStringList keysOf(const QList<Suggestion>& suggestions)
{
    QStringList keys;
    for (const Suggestion& suggestion : suggestions)
        keys.append(suggestion.key);
    return keys;
}

QStringList appsOf(const QList<Finding>& findings)
{
    QStringList apps;
    for (const Finding& finding : findings)
        apps.append(finding.appleID);
    return apps;
}

class RuleStageTest : public test::DerivedStoreTest
{
protected:
    QList<Finding> findings() { return compute().findings; }

    // The row's id joins version and locale, so a version can have one page per locale and the
    // same locale can appear again under the next version, as v10-en-US and v11-en-US do.
    void addPage(const QString& versionID, const QString& locale, const QString& keywords,
                 const QString& description = {})
    {
        context->insert(std::make_shared<VersionLocalization>(versionID + "-" + locale, versionID, locale, keywords,
                                                              QString(), QString(), description));
    }

    // Returns the row after inserting it, so callers can still set product or refund fields on the
    // shared object. Those changes have to be made before compute() or a save, since the tests
    // count on them being part of the computed data.
    std::shared_ptr<SalesRow> sale(const QString& appleID, int offset, const QString& version, const char* type,
                                   qint64 units, double proceeds, const QString& country = {})
    {
        auto row = std::make_shared<SalesRow>(appleID, day(offset), version, QString::fromLatin1(type), "USD", units,
                                              proceeds);
        row->country = country;
        context->insert(row);
        return row;
    }

    // Adds a sale of type IA1 at 2.99 a unit and ties it to the product pro. The price caches in
    // the country test use the same product id, so the two must stay equal for the price to appear
    // beside the purchases.
    void purchase(const QString& appleID, int offset, const QString& version, qint64 units, const QString& country = {})
    {
        auto row = sale(appleID, offset, version, "IA1", units, 2.99 * double(units), country);
        row->product = "pro";
        row->productName = "Pro";
    }

    void review(const QString& reviewID, const QString& appleID, const QString& reviewDay, qint64 stars,
                bool answered)
    {
        auto row = std::make_shared<CustomerReview>(reviewID, appleID, reviewDay, stars, "US", "Title " + reviewID,
                                                    "Body " + reviewID);
        row->answered = answered;
        context->insert(row);
    }

#ifdef QF_DERIVE_TOOL
    // qf-derive's findings for the home, at the same instant, in US English.
    QJsonArray printedFindings()
    {
        // The save comes first because the child process can't see rows that are still pending in
        // this context. The instant and the locale go on the command line, so day offsets and
        // wording match the in-process run whatever the machine's clock and language.
        context->save();
        QProcess child;
        child.start(QStringLiteral(QF_DERIVE_TOOL),
                    {"--home", home.path(), "--now", now.toString(Qt::ISODate), "--locale", "en-US"});
        // These are EXPECT checks because gtest's ASSERT macros return without a value and can't
        // be used in a function that returns one. After a failed parse the object is empty, and
        // the caller gets an empty array.
        EXPECT_TRUE(child.waitForFinished(120'000)) << "qf-derive did not finish";
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        const QByteArray output = child.readAllStandardOutput();
        QJsonParseError error;
        const QJsonObject value = QJsonDocument::fromJson(output, &error).object();
        EXPECT_EQ(error.error, QJsonParseError::NoError) << output.toStdString();
        return value.value("findings").toArray();
    }

    // Searches by app and then by key and returns the first match. When nothing matches it records
    // a failure and returns an empty object, on which the caller's later subscripts yield
    // undefined values instead of crashing.
    static QJsonObject printed(const QJsonArray& findings, const QString& appleID, const char* key)
    {
        for (const QJsonValue& finding : findings) {
            if (finding["appleID"].toString() != appleID)
                continue;
            for (const QJsonValue& suggestion : finding["suggestions"].toArray()) {
                if (suggestion["key"].toString() == QLatin1String(key))
                    return suggestion.toObject();
            }
        }
        ADD_FAILURE() << "qf-derive printed no " << key << " for " << appleID.toStdString();
        return {};
    }
#endif
};

// A free app with many downloads and few ratings; a paid app whose latest release lost buyers,
// brought refunds and low reviews.
TEST_F(RuleStageTest, ReviewMoneyPurchaseAndRatingSuggestionsAreRankedInTheFindings)
{
    addApp("1", "Ledger", false);
    for (int d = -30; d <= -1; ++d)
        sale("1", d, "1.0", "1F", 40, 0);
    context->insert(std::make_shared<RatingSnapshot>("1", day(-1), 4.6, 12));

    addApp("2", "Sketch Pad");
    addVersion("v19", "2", "1.9", "REPLACED_WITH_NEW_VERSION", QDate(2024, 12, 1));
    addVersion("v20", "2", "2.0", "READY_FOR_SALE", QDate(2025, 2, 1));
    // Four weeks before 2.0 and four since: 10 downloads a day, 2 buyers a day, then 1 every
    // other day and 3 refunds.
    for (int d = -56; d <= -1; ++d) {
        const QString version = d < -28 ? "1.9" : "2.0";
        sale("2", d, version, "1F", 10, 0);
        // There are 280 downloads on either side of the change. 28 days of 2 buyers give 56, or
        // 20%, and the 14 even days from -28 to -2 give 14, or 5%. The test for even days works on
        // negative offsets because -27 % 2 is -1, not 0.
        if (d < -28)
            purchase("2", d, version, 2);
        else if (d % 2 == 0)
            purchase("2", d, version, 1);
    }
    // The three refund days are odd, so they fall on days without a purchase. The rows have zero
    // units and zero proceeds and carry the refund only in the refund fields, so they add no buyer
    // to the 5%.
    for (const int d : {-27, -15, -3}) {
        auto refund = sale("2", d, "2.0", "IA1", 0, 0);
        refund->product = "pro";
        refund->productName = "Pro";
        refund->refundUnits = 1;
        refund->refundProceeds = -2.99;
    }
    // r1 and r2 are the two low reviews since 2.0, and only r1 is also unanswered. r2 stays out of
    // the reply suggestion because it has an answer, and the four-star r3 counts for neither.
    review("r1", "2", day(-13), 1, false);
    review("r2", "2", day(-23), 2, true);
    review("r3", "2", day(-44), 4, false); // before 2.0 and unanswered

    const QList<Finding> list = findings();
    // App 2 sums to at least 10.5: 4.25 from purchases, no less from refunds, which rank above
    // them, then 1.8 and 0.2. App 1 has 2.2 and a second suggestion that ranks no higher, so at
    // most 4.4.
    EXPECT_EQ(appsOf(list), (QStringList{"2", "1"})) << "the larger summed score first";
    const Finding* sketch = findingOf(list, "2");
    ASSERT_TRUE(sketch);
    EXPECT_EQ(keysOf(sketch->suggestions), (QStringList{"money.refunds", "monetize.releasePurchases",
                                                         "reviews.problem", "reviews.unanswered"}));
    // The buyer share fell from 0.2 to 0.05, a loss of three quarters, which gives 0.75 * 3 + 2 =
    // 4.25.
    EXPECT_DOUBLE_EQ(sketch->suggestions[1].score, (1 - 0.05 / 0.2) * 3 + 2);
    EXPECT_DOUBLE_EQ(sketch->suggestions[2].score, 1.0 + 0.8);
    EXPECT_DOUBLE_EQ(sketch->suggestions[3].score, 0.2);
    const Finding* ledger = findingOf(list, "1");
    ASSERT_TRUE(ledger);
    EXPECT_EQ(keysOf(ledger->suggestions), (QStringList{"monetize.free", "reviews.ratings"}));
    // Thirty days of 40 downloads make 1,200, so the score is 1.2 + 1 = 2.2. The printed titles
    // below show the same 1,200.
    EXPECT_DOUBLE_EQ(ledger->suggestions[0].score, 1200.0 / 1000 + 1);

#ifdef QF_DERIVE_TOOL
    const QJsonArray out = printedFindings();
    const QJsonObject problem = printed(out, "2", "reviews.problem");
    EXPECT_EQ(problem["title"].toString(), "2 reviews of 1–3★ since 2.0");
    const QJsonArray lines = problem["reviews"].toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]["stars"].toInt(), 1);
    EXPECT_EQ(lines[0]["country"].toString(), "United States");
    EXPECT_EQ(printed(out, "2", "reviews.unanswered")["title"].toString(), "A review is waiting for a reply");
    const QJsonObject refunds = printed(out, "2", "money.refunds");
    EXPECT_EQ(refunds["comparison"]["afterLabel"].toString(), "Last 4 weeks");
    EXPECT_EQ(refunds["comparison"]["metrics"][1]["label"].toString(), "Pro: refunds");
    const QJsonObject purchases = printed(out, "2", "monetize.releasePurchases");
    EXPECT_EQ(purchases["title"].toString(), "Fewer downloaders buy since 2.0");
    EXPECT_EQ(purchases["comparison"]["metrics"][0]["before"].toString(), "20%");
    EXPECT_EQ(purchases["comparison"]["metrics"][0]["after"].toString(), "5%");
    const QJsonObject free = printed(out, "1", "monetize.free");
    EXPECT_EQ(free["title"].toString(), "1,200 people downloaded Ledger in 30 days, and nothing is on sale");
    EXPECT_EQ(free["options"]["number"].toString(), "1,200");
    const QJsonObject ratings = printed(out, "1", "reviews.ratings");
    EXPECT_EQ(ratings["title"].toString(), "12 ratings from 1,200 downloads");
    EXPECT_EQ(ratings["ratingGap"]["ratings"].toInt(), 12);
    EXPECT_EQ(ratings["options"]["options"].toArray().size(), 2);
#endif
}

// Two released versions in three locales: 1.1 dropped search words in en-US, en-GB copies
// en-US, and Germany downloads without a German page.
TEST_F(RuleStageTest, SearchWordsSharedKeywordsListingChangeAndMissingLocalizationShowInTheFindings)
{
    addApp("3", "Atlas");
    addVersion("v10", "3", "1.0", "REPLACED_WITH_NEW_VERSION", QDate(2024, 12, 1));
    addVersion("v11", "3", "1.1", "READY_FOR_SALE", QDate(2025, 2, 1));
    // From v10 to v11 only en-US changes, losing three words; en-GB and fr-FR keep theirs. That is
    // why the listing change below names a single language.
    addPage("v10", "en-US", "maps,travel,hiking,trails,offline");
    addPage("v10", "en-GB", "maps,travel");
    addPage("v10", "fr-FR", "cartes,voyage");
    addPage("v11", "en-US", "maps,travel");
    addPage("v11", "en-GB", "maps,travel");
    addPage("v11", "fr-FR", "cartes,voyage");
    // The subtitle holds the word maps, which en-US also has as a keyword. The rule reports it as
    // repeated although the subtitle writes it with a capital.
    context->insert(std::make_shared<AppInfoSnapshot>("3", "en-US", "Atlas", "Maps for walkers",
                                                      QDateTime(QDate(2025, 1, 2), QTime(0, 0), Qt::UTC)));
    for (int d = -56; d <= -1; ++d) {
        const QString version = d < -28 ? "1.0" : "1.1";
        // The US gets 20 downloads a day and the other three countries 5 each. GB and FR are
        // served by en-GB and fr-FR, which leaves DE as the only subject of the missing
        // localization.
        sale("3", d, version, "1F", 20, 0, "US");
        sale("3", d, version, "1F", 5, 0, "GB");
        sale("3", d, version, "1F", 5, 0, "FR");
        sale("3", d, version, "1F", 5, 0, "DE");
        // Found in search half as often since 1.1.
        context->insert(std::make_shared<DailyEngagement>("3", day(d), 400, d < -28 ? 100 : 50, 80));
    }

    const QList<Finding> list = findings();
    const auto search = suggestionOf(list, "3", "listing.searchWords");
    ASSERT_TRUE(search);
    ASSERT_TRUE(search->search);
    // The loop looks for en-US by locale, so the test doesn't depend on where it stands in the
    // list or on which other languages are there. The pointer leads into search's own list and
    // stays null when the locale is absent.
    const Brain::SearchLanguage* english = nullptr;
    for (const Brain::SearchLanguage& language : *search->search) {
        if (language.locale == u"en-US")
            english = &language;
    }
    ASSERT_TRUE(english) << "en-US leaves search words idle";
    ASSERT_TRUE(english->subtitle) << "the store name and subtitle reach the rule";
    EXPECT_EQ(english->subtitle->text, "Maps for walkers");
    EXPECT_EQ(english->keywords.repeated, (QStringList{"maps"}));
    EXPECT_EQ(english->downloads, 20 * 56);

    const auto missing = suggestionOf(list, "3", "localization.missing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->subject, (QStringList{"DE"}));

    const auto change = suggestionOf(list, "3", "listing.change");
    ASSERT_TRUE(change);
    ASSERT_TRUE(change->change);
    EXPECT_EQ(change->change->version, "1.1");
    EXPECT_EQ(change->change->previous, "1.0");
    ASSERT_EQ(change->change->languages.size(), 1);
    EXPECT_EQ(change->change->languages[0].removed, (QStringList{"hiking", "trails", "offline"}));
    // Search appearances fell from 100 to 50 a day, a loss of half, so the score is 3 * 0.5 + 2 =
    // 3.5, the same form as the score for lost buyers.
    EXPECT_DOUBLE_EQ(change->score, 3 * 0.5 + 2);
    EXPECT_EQ(change->subject, (QStringList{"US"}));
    EXPECT_TRUE(change->parts.isEmpty());

    const auto shared = suggestionOf(list, "3", "listing.sharedKeywords");
    ASSERT_TRUE(shared);
    ASSERT_TRUE(shared->overlaps);
    ASSERT_EQ(shared->overlaps->size(), 1);
    // en-GB and en-US share both words, but only one of the pair is reported as the copy: GB has
    // 280 downloads in the period and the US 1,120.
    ASSERT_EQ(shared->overlaps->at(0).stores.size(), 1);
    EXPECT_EQ(shared->overlaps->at(0).stores[0].locale, "en-GB") << "the store with fewer downloads copies";

#ifdef QF_DERIVE_TOOL
    const QJsonArray out = printedFindings();
    const QJsonObject words = printed(out, "3", "listing.searchWords");
    bool printedEnglish = false;
    for (const QJsonValue& language : words["search"].toArray()) {
        if (language["locale"].toString() != "en-US")
            continue;
        printedEnglish = true;
        EXPECT_EQ(language["name"].toString(), "English (United States)");
        EXPECT_EQ(language["country"].toString(), "United States");
        EXPECT_EQ(language["subtitle"]["limit"].toInt(), 30);
        EXPECT_EQ(language["keywords"]["text"].toString(), "maps,travel");
        EXPECT_EQ(language["keywords"]["repeated"].toArray(), QJsonArray{"maps"});
    }
    EXPECT_TRUE(printedEnglish);

    const QJsonObject markets = printed(out, "3", "localization.missing");
    bool printedGermany = false;
    for (const QJsonValue& market : markets["markets"].toArray()) {
        if (market["code"].toString() == "DE") {
            printedGermany = true;
            EXPECT_EQ(market["country"].toString(), "Germany");
            EXPECT_EQ(market["language"].toString(), "German");
            EXPECT_FALSE(market["covered"].toBool());
        }
    }
    EXPECT_TRUE(printedGermany);

    const QJsonObject listingChange = printed(out, "3", "listing.change");
    EXPECT_EQ(listingChange["title"].toString(), "Your app shows up in search less since the keyword change in 1.1");
    EXPECT_EQ(listingChange["change"]["languages"][0]["title"].toString(),
              "English (United States) keywords, 1.0 → 1.1");
    EXPECT_EQ(listingChange["change"]["languages"][0]["removed"].toArray(),
              (QJsonArray{"hiking", "trails", "offline"}));
    EXPECT_EQ(listingChange["change"]["comparison"]["metrics"][0]["label"].toString(), "Shown in search, a day");

    const QJsonObject overlaps = printed(out, "3", "listing.sharedKeywords");
    const QJsonObject copy = overlaps["overlaps"][0]["stores"][0].toObject();
    EXPECT_EQ(copy["name"].toString(), "English (United Kingdom)");
    EXPECT_EQ(copy["twin"].toString(), "English (United States)");
    EXPECT_EQ(copy["shared"].toArray(), (QJsonArray{"maps", "travel"}));
#endif
}

// Screenshots, previews, links and categories come from the settings caches.
TEST_F(RuleStageTest, StoreAssetLinkAndCategorySuggestionsComeFromTheSettingsCaches)
{
    addApp("4", "Tides");
    addVersion("v40", "4", "3.0", "READY_FOR_SALE", QDate(2025, 1, 10));
    for (const char* locale : {"en-US", "fr-FR", "de-DE"})
        addPage("v40", QString::fromLatin1(locale), "tide,tables,surf,moon,harbour,sailing,fishing,coast,waves");
    sale("4", -3, "3.0", "1F", 100, 0, "US");
    sale("4", -3, "3.0", "1F", 20, 0, "FR");
    sale("4", -3, "3.0", "1F", 15, 0, "DE");
    // 10 of the 100 downloads by device are on iPad, and that share of 0.1 is the first part of
    // the listing.ipad score of 0.9 below.
    context->insert(std::make_shared<DailyBreakdown>("4", day(-3), "downloads.device", "iPad", 10));
    context->insert(std::make_shared<DailyBreakdown>("4", day(-3), "downloads.device", "iPhone", 90));
    addApp("5", "Harbor");
    addVersion("v50", "5", "1.0", "READY_FOR_SALE", QDate(2025, 1, 10));

    // The French and German pages list the iPhone set with a count of 0. App 5 has no entry in
    // this cache at all, and the test expects no suggestion about its screenshots or previews.
    const QVariantMap noAssets{{"shot:APP_IPHONE_67", 0}};
    store(kListingAssetsKey,
          QVariantMap{{"v40", QVariantMap{{"en-US", QVariantMap{{"shot:APP_IPHONE_67", 6},
                                                                {"shot:APP_IPAD_PRO_3GEN_129", 4},
                                                                {"video:IPHONE_67", 1}}},
                                          {"fr-FR", noAssets},
                                          {"de-DE", noAssets}}}});
    // An entry holds the marketing link and then the support link. The support links differ in
    // scheme, capitals and a trailing slash, yet all come out as example.com/help, so apps 4 and 5
    // count as sharing one.
    store(kListingURLsKey,
          QVariantMap{{"v40", QVariantMap{{"en-US", texts({"https://tides.example", "https://Example.com/help/"})},
                                          {"fr-FR", texts({"", "https://example.com/help"})},
                                          {"de-DE", texts({"https://tides.example/de", "https://example.com/help"})}}},
                      {"v50", QVariantMap{{"en-US", texts({"https://harbor.example", "http://example.com/help"})}}}});
    store(kAppCategoriesKey, QVariantMap{{"4", texts({"PHOTO_AND_VIDEO", ""})}, {"5", texts({"TRAVEL", "NAVIGATION"})}});

    const QList<Finding> list = findings();
    const Finding* tides = findingOf(list, "4");
    ASSERT_TRUE(tides);
    // By score; equal scores keep the store-asset rules' order, then the link rules' order.
    EXPECT_EQ(keysOf(tides->suggestions),
              (QStringList{"listing.screenshotsLanguage", "listing.ipad", "listing.preview", "listing.searchWords",
                           "listing.marketingURL", "listing.supportURL", "listing.secondaryCategory"}));
    EXPECT_DOUBLE_EQ(suggestionOf(list, "4", "listing.ipad")->score, 0.1 + 0.8);
    EXPECT_EQ(suggestionOf(list, "4", "listing.screenshotsLanguage")->subject, (QStringList{"FR", "DE"}));
    // en-US and de-DE have marketing links of their own, so fr-FR is the only page named.
    EXPECT_EQ(suggestionOf(list, "4", "listing.marketingURL")->parts, (QStringList{"fr-FR"}));
    const Finding* harbor = findingOf(list, "5");
    ASSERT_TRUE(harbor);
    EXPECT_EQ(keysOf(harbor->suggestions), (QStringList{"listing.supportURL"})) << "its categories are both set";

#ifdef QF_DERIVE_TOOL
    const QJsonArray out = printedFindings();
    const QJsonObject category = printed(out, "4", "listing.secondaryCategory");
    EXPECT_EQ(category["steps"][1].toString(),
              "Under Secondary Category, choose the next closest category to Photo and Video.");
    EXPECT_EQ(category["facts"], (QJsonArray{QJsonObject{{"label", "Primary category"}, {"value", "Photo and Video"}, {"ok", true}},
                                             QJsonObject{{"label", "Secondary category"}, {"value", "none"}, {"ok", false}}}));

    const QJsonObject screenshots = printed(out, "4", "listing.screenshotsLanguage");
    EXPECT_EQ(screenshots["title"].toString(), "2 of your pages show your screenshots in English");
    const QJsonArray stores = screenshots["stores"].toArray();
    // All three pages are listed, including the one that lends its screenshots, so the French
    // entry can name English (United States) as its source.
    ASSERT_EQ(stores.size(), 3);
    EXPECT_EQ(stores[0]["name"].toString(), "English (United States)");
    EXPECT_EQ(stores[1]["name"].toString(), "French (France)");
    EXPECT_EQ(stores[1]["downloads"].toInt(), 20);
    EXPECT_EQ(stores[1]["iphone"], (QJsonObject{{"kind", "borrowed"}, {"from", "English (United States)"},
                                                {"sameLanguage", false}}));
    EXPECT_EQ(stores[0]["video"]["kind"].toString(), "own");

    EXPECT_TRUE(printed(out, "4", "listing.ipad")["title"].toString().endsWith("only 4 iPad screenshots"));
    EXPECT_EQ(printed(out, "4", "listing.preview")["stores"].toArray().size(), 3);
    EXPECT_EQ(printed(out, "4", "listing.marketingURL")["facts"][0]["value"].toString(), "missing in 1 of 3 languages");
    // The shared link is reported for both apps, so either finding has to carry the same title and
    // the same count of two.
    for (const QString app : {"4", "5"}) {
        const QJsonObject support = printed(out, app, "listing.supportURL");
        EXPECT_EQ(support["title"].toString(), "Your support link is the same for 2 apps");
        EXPECT_EQ(support["facts"][0]["value"].toString(), "example.com/help, the same for 2 of your apps");
    }
#endif
}

// Brazil downloads but rarely buys; Japan opens the page but rarely downloads; the German page
// carries an English description.
TEST_F(RuleStageTest, CountryGapAndTextLanguageSuggestionsShowInTheFindings)
{
    // The same prose goes on both pages, so their locale is the only difference: the text fits
    // en-US, and the German page is the one reported.
    const QString english = QStringLiteral(
        "Lumen keeps a calm record of your reading. Add the books you finish, note the pages that stayed with "
        "you, and see at a glance how your year of reading is going.");
    addApp("6", "Lumen");
    addVersion("v60", "6", "2.0", "READY_FOR_SALE", QDate(2025, 1, 10));
    addPage("v60", "en-US", "", english);
    addPage("v60", "de-DE", "", english);
    // The element type is spelled out because nested braces can't be deduced in a range-for. US
    // and GB both have 10 buyers per 100 downloads, while BR has 1 for 200, so only BR falls
    // behind.
    for (const auto& [country, downloads, buyers] : std::initializer_list<std::tuple<const char*, int, int>>{
             {"US", 300, 30}, {"GB", 200, 20}, {"BR", 200, 1}}) {
        sale("6", -5, "2.0", "1F", downloads, 0, QString::fromLatin1(country));
        purchase("6", -5, "2.0", buyers, QString::fromLatin1(country));
    }
    for (const auto& [country, views, downloads] : std::initializer_list<std::tuple<const char*, int, int>>{
             {"US", 1000, 300}, {"DE", 500, 150}, {"JP", 400, 10}}) {
        context->insert(std::make_shared<DailyBreakdown>("6", day(-5), "pageViews.territory",
                                                         QString::fromLatin1(country), views));
        context->insert(std::make_shared<DailyBreakdown>("6", day(-5), "downloads.territory",
                                                         QString::fromLatin1(country), downloads));
    }
    // The current prices are a list of entries for a country, hence the extra QVariantList, while
    // the next price is a single entry. The printed label needs both caches: $4.99 from the first,
    // and its end day, Mar 20, from the second.
    store(kIAPPricesKey, QVariantMap{{"pro", QVariantMap{{"BR", QVariantList{texts({"2024-01-01", "4.99", "USD", "3.5"})}}}}});
    store(kIAPPricesNextKey, QVariantMap{{"pro", QVariantMap{{"BR", texts({"2025-03-20", "3.99", "USD", "2.8"})}}}});

    const QList<Finding> list = findings();
    const auto price = suggestionOf(list, "6", "monetize.priceCountry");
    ASSERT_TRUE(price);
    EXPECT_EQ(price->subject, (QStringList{"BR"}));
    ASSERT_TRUE(price->comparison);
    ASSERT_EQ(price->comparison->metrics.size(), 1);
    // The before value pools the other countries: 30 + 20 buyers over 300 + 200 downloads make 10
    // per 100. The after value is Brazil's one buyer in 200 downloads, or 0.5 per 100.
    EXPECT_DOUBLE_EQ(price->comparison->metrics[0].before, 50.0 / 500 * 100);
    EXPECT_DOUBLE_EQ(price->comparison->metrics[0].after, 100.0 / 200);
    const auto conversion = suggestionOf(list, "6", "conversion.country");
    ASSERT_TRUE(conversion);
    EXPECT_EQ(conversion->subject, (QStringList{"JP"}));
    ASSERT_TRUE(conversion->comparison);
    // Japan is left out of its own baseline: 300 + 150 downloads over 1,000 + 500 page views make
    // 30 per 100, against Japan's 2.5. Germany also converts at 30, so it isn't a subject here.
    EXPECT_DOUBLE_EQ(conversion->comparison->metrics[0].before, 450.0 / 1500 * 100);
    EXPECT_DOUBLE_EQ(conversion->comparison->metrics[0].after, 10.0 * 100 / 400);
    EXPECT_DOUBLE_EQ(conversion->score, 2.5);
    const auto text = suggestionOf(list, "6", "listing.textLanguage");
    ASSERT_TRUE(text) << "the recogniser finds English on the German page";

#ifdef QF_DERIVE_TOOL
    const QJsonArray out = printedFindings();
    const QJsonObject priced = printed(out, "6", "monetize.priceCountry");
    EXPECT_EQ(priced["title"].toString(), "People in Brazil download but rarely buy");
    EXPECT_EQ(priced["comparison"]["metrics"][0]["label"].toString(),
              "Brazil (now $4.99 until Mar 20): buyers per 100 downloads (200 downloads)");
    EXPECT_EQ(priced["comparison"]["beforeLabel"].toString(), "Everywhere else");
    const QJsonObject viewed = printed(out, "6", "conversion.country");
    EXPECT_EQ(viewed["title"].toString(), "People in Japan look at your page but rarely download");
    EXPECT_EQ(viewed["facts"], (QJsonArray{QJsonObject{{"label", "Japan"}, {"value", "no Japanese page"}, {"ok", false}}}));
    EXPECT_EQ(viewed["comparison"]["metrics"][0]["label"].toString(), "Japan: downloads per 100 page views (400 views)");
    const QJsonObject language = printed(out, "6", "listing.textLanguage");
    EXPECT_EQ(language["subject"].toArray(), QJsonArray{"DE"});
    EXPECT_EQ(language["facts"], (QJsonArray{QJsonObject{{"label", "German (Germany)"}, {"value", "description in English"}, {"ok", false}}}));
#endif
}

} // namespace
} // namespace qf
