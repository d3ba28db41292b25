/*
 * Checks the search for countries where people go on to buy or download far less than people
 * elsewhere, from the bare arithmetic up to the finished suggestion texts. countryGapOutcome
 * judges one country and countryGaps ranks several, while the two Brain rules are checked through
 * the Suggestion they return. The helpers build rows dated back from a fixed day; priceRun and
 * conversionRun hand them to a rule for one app and give nothing when it has no suggestion. The
 * usual fixture gives the United States a healthy rate and Japan none, so that one gap stands out.
 */
#include "rules/CountryGaps.h"

#include "store/DayKey.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf {
namespace {

// Country names, lists, prices and dates come out in this locale, so the expected texts can be
// spelled out, as in "Japan, South Korea, and Germany".
const icu::Locale kUS("en_US");
const QString kApp = QStringLiteral("1");
// Rows are dated back from this day and not from the real clock. The first day inside the 90-day
// window is therefore 2025-04-02, 89 days back, and 2025-04-01 is already out.
const QString kToday = QStringLiteral("2025-06-30");

// The defaults make a download of the day before kToday, with no proceeds and no product. The row
// comes back as a pointer to an object that can still be changed, which buyers and the product
// test use to set a name afterwards.
std::shared_ptr<SalesRow> sale(const char* country, qint64 units, const char* type = "1", double proceeds = 0,
                               qint64 daysAgo = 1, const char* product = "")
{
    auto row = std::make_shared<SalesRow>(kApp, shiftDay(kToday, -daysAgo), QStringLiteral("2.0"),
                                          QString::fromLatin1(type), QStringLiteral("USD"), units, proceeds);
    row->country = QString::fromLatin1(country);
    row->product = QString::fromLatin1(product);
    return row;
}

// Buyers of the one in-app purchase "pro".
std::shared_ptr<SalesRow> buyers(const char* country, qint64 units, qint64 daysAgo = 1)
{
    // Each unit reads as one buyer in the expected rates: 200 units against 1000 downloads make 20
    // per 100. Proceeds are 4 a unit, so 200 units bring 800.
    auto row = sale(country, units, "IA1", double(units) * 4, daysAgo, "pro");
    row->productName = QStringLiteral("Pro Pack");
    return row;
}

// The rule answers with a map by app, and an app without a suggestion is absent from it. The
// missing key becomes nullopt here, so that a test can tell "no suggestion" from an empty one.
std::optional<Suggestion> priceRun(const Rows<SalesRow>& rows, const PriceHistory& prices = {},
                                   const NextPrices& next = {})
{
    const QMap<QString, Suggestion> result =
        Brain::suggestPriceCountry(rows, kToday, {{kApp, "Skyline"}}, prices, next, kUS);
    if (!result.contains(kApp))
        return std::nullopt;
    return result.value(kApp);
}

std::shared_ptr<DailyBreakdown> breakdown(const char* metric, const char* country, qint64 count, qint64 daysAgo = 1)
{
    return std::make_shared<DailyBreakdown>(kApp, shiftDay(kToday, -daysAgo), QString::fromLatin1(metric),
                                            QString::fromLatin1(country), count);
}

// Page views and downloads of one country.
Rows<DailyBreakdown> visits(const char* country, qint64 views, qint64 downloads)
{
    return {breakdown("pageViews.territory", country, views), breakdown("downloads.territory", country, downloads)};
}

// Appends the further lists with a fold over the comma operator, which runs left to right, so rows
// keep the order of the arguments. The first list is taken by value and grown, so the caller's own
// list stays as it was.
template <class... More>
Rows<DailyBreakdown> joined(Rows<DailyBreakdown> rows, const More&... more)
{
    (rows.insert(rows.end(), more.begin(), more.end()), ...);
    return rows;
}

// The pages are the languages the app's page exists in. With the default of English alone, a test
// that needs a Japanese page has to pass it. An app absent from the result becomes nullopt, as in
// priceRun.
std::optional<Suggestion> conversionRun(const Rows<DailyBreakdown>& rows, const QSet<QString>& pages = {"en"})
{
    const QMap<QString, Suggestion> result =
        Brain::suggestConversionCountry(rows, {{kApp, pages}}, kToday, {{kApp, "Skyline"}}, kUS);
    if (!result.contains(kApp))
        return std::nullopt;
    return result.value(kApp);
}

// The rate elsewhere leaves the country itself out: (totalSecond - h) / (total - n). Times n it
// gives the number expected here, and z is (expected - h) / √expected. For "30 tested" that is 200
// / 1000 = 0.2, so 6 are expected and z is 6 / √6, about 2.45, which is over the limit of 2.
TEST(CountryGapsTest, TheGapTest)
{
    // The cases sit on both sides of a limit, so that swapping < and <= in a comparison breaks
    // one. A count or an expected number passes at its minimum, but z must be over 2 and the
    // country's rate under half: 3 of 30 is 0.1, exactly half of 0.2, and fails. With nobody left
    // elsewhere, or nobody there who bought, there is no rate to compare with.
    const struct {
        const char* name;
        qint64 n, h, total, totalSecond, minimumCount;
        double minimumExpected;
        GapOutcome outcome;
    } cases[] = {
        // Elsewhere 200 of 1000.
        {"30 tested", 30, 0, 1030, 200, 30, 3, GapOutcome::gap},
        {"29 not tested", 29, 0, 1029, 200, 30, 3, GapOutcome::tooFew},
        // 0.1 × 30 is exactly 3; a z of 3/√3 then fails the last step, not this one.
        {"expected exactly 3", 30, 0, 1030, 100, 30, 3, GapOutcome::notClear},
        {"expected 2.97", 30, 0, 1030, 99, 30, 3, GapOutcome::tooFewExpected},
        {"exactly half the rate elsewhere", 30, 3, 1030, 203, 30, 3, GapOutcome::notUnderHalf},
        // 0.125 × 32 is 4: z is (4 - 0) / 2.
        {"z exactly 2", 32, 0, 1032, 125, 30, 3, GapOutcome::notClear},
        {"z just over 2", 33, 0, 1033, 125, 30, 3, GapOutcome::gap},
        {"the only country", 100, 0, 100, 20, 30, 3, GapOutcome::nothingElsewhere},
        {"nothing bought elsewhere", 100, 20, 1100, 20, 30, 3, GapOutcome::nothingElsewhere},
        {"100 page views", 100, 0, 1100, 200, 100, 5, GapOutcome::gap},
        {"99 page views", 99, 0, 1099, 200, 100, 5, GapOutcome::tooFew},
    };
    for (const auto& c : cases) {
        // Names the case in a failure's output, since one expectation serves the whole table.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(countryGapOutcome(c.n, c.h, c.total, c.totalSecond, c.minimumCount, c.minimumExpected), c.outcome);
    }
}

TEST(CountryGapsTest, GapsByZThenRegion)
{
    // JP and KR alike: equal z, region order.
    const QList<CountryGap> gaps =
        countryGaps({{"US", 1000}, {"KR", 100}, {"JP", 100}, {"DE", 300}}, {{"US", 300}}, 1500, 300, 30, 3);
    // Countries missing from the second map count as zero. Germany: 300 / 1200 elsewhere is 0.25,
    // so 75 are expected of 300 and z is √75, about 8.7. Japan and Korea: about 21.4 expected of
    // 100, z about 4.6. The United States holds all 300, which leaves nothing elsewhere to compare
    // it with, so it drops out.
    ASSERT_EQ(gaps.size(), 3);
    EXPECT_EQ(gaps.at(0).region, QStringLiteral("DE"));
    EXPECT_EQ(gaps.at(1).region, QStringLiteral("JP"));
    EXPECT_EQ(gaps.at(2).region, QStringLiteral("KR"));
    EXPECT_DOUBLE_EQ(gaps.at(1).elsewhereRate, 300.0 / 1400);
    EXPECT_GT(gaps.at(0).z, gaps.at(1).z);
    // Exact equality is meant: both countries go through the same arithmetic with the same
    // numbers, and the order by region only applies when z is the same to the last bit.
    EXPECT_EQ(gaps.at(1).z, gaps.at(2).z);
}

TEST(CountryGapsTest, PriceCountryTexts)
{
    const auto s = priceRun({sale("US", 1000), buyers("US", 200), sale("JP", 100)});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->key, QStringLiteral("monetize.priceCountry"));
    EXPECT_EQ(s->kind, Suggestion::Kind::monetize);
    EXPECT_FALSE(s->bestPractice);
    EXPECT_EQ(s->title, QStringLiteral("People in Japan download but rarely buy"));
    EXPECT_EQ(s->detail, QStringLiteral("In Japan, 0 of every 100 people who downloaded bought something over the last "
                                        "90 days, against 20 elsewhere. App Store prices are set per country, and a "
                                        "price that's normal in one country can be a lot in another; a lower price "
                                        "there may help more people buy."));
    EXPECT_EQ(s->next, QStringLiteral("Try a lower price for Pro Pack in Japan."));
    EXPECT_EQ(*s->steps, (QStringList{
                             "Open App Store Connect › Skyline › Monetization › Pro Pack › Price Schedule.",
                             "Set a lower price for Japan: pick a country and choose its own price instead of the "
                             "automatic one.",
                             "Quillfen sees the new price at the next sync and compares buyers per 100 downloads there "
                             "from that day.",
                         }));
    EXPECT_EQ(s->alternative, QStringLiteral("If the price there is already local, the reason may be something else, "
                                             "such as a page not in their language."));
    EXPECT_EQ(s->comparison->beforeLabel, QStringLiteral("Everywhere else"));
    EXPECT_EQ(s->comparison->afterLabel, QStringLiteral("In that country"));
    ASSERT_EQ(s->comparison->metrics.size(), 1);
    // Before and after are not points in time here: before is the rate elsewhere, after the
    // country's own.
    const Brain::Comparison::Metric& metric = s->comparison->metrics.first();
    EXPECT_EQ(metric.label, QStringLiteral("Japan: buyers per 100 downloads (100 downloads)"));
    EXPECT_DOUBLE_EQ(metric.before, 20);
    EXPECT_DOUBLE_EQ(metric.after, 0);
    EXPECT_TRUE(metric.higherIsBetter);
    // The argument is not from the data; it shows that a rate is displayed without decimals.
    EXPECT_EQ(metric.render(12.34), QStringLiteral("12"));
    // With 20 buyers expected and none seen, z is 20 / √20 = √20. The score is z / 5 + 1, about
    // 1.89.
    EXPECT_DOUBLE_EQ(s->score, std::sqrt(20.0) / 5 + 1);
    EXPECT_EQ(s->subject, (QStringList{"JP"}));
    EXPECT_TRUE(s->parts.isEmpty());
    EXPECT_FALSE(s->facts);
}

// Four buyers of 60 downloads would be clear enough: about 6.7 are expected from Japan's 100 and z
// is about 2.6. So it is the floor of five buyers over all countries that stops the first run.
TEST(CountryGapsTest, PriceCountryRows)
{
    // Four buyers in all: nothing, however clear the gap; five: a gap.
    EXPECT_FALSE(priceRun({sale("US", 60), buyers("US", 4), sale("JP", 100)}));
    EXPECT_TRUE(priceRun({sale("US", 60), buyers("US", 5), sale("JP", 100)}));

    // Korea's buyers without downloads raise everyone else's rate; Korea is never a row.
    const auto korea = priceRun({sale("US", 1000), buyers("US", 180), sale("JP", 1000), buyers("KR", 20)});
    // Elsewhere there are 180 + 20 buyers for the 1000 downloads of the United States, 20 per 100.
    // Leaving Korea's buyers out would give 18.
    ASSERT_TRUE(korea);
    EXPECT_EQ(korea->subject, (QStringList{"JP"}));
    EXPECT_DOUBLE_EQ(korea->comparison->metrics.first().before, 20);

    // The window: 90 days back is out, 89 in; a row without a country never counts.
    const auto window = priceRun({sale("US", 1000), buyers("US", 200), sale("JP", 100, "1", 0, 89),
                                  sale("JP", 500, "1", 0, 90), buyers("JP", 50, 90), buyers("", 500)});
    // If the rows of day 90 counted, Japan would have 600 downloads and 50 buyers. The 500 buyers
    // without a country would lift the rate elsewhere from 20 to 70 per 100.
    ASSERT_TRUE(window);
    EXPECT_EQ(window->comparison->metrics.first().label,
              QStringLiteral("Japan: buyers per 100 downloads (100 downloads)"));
    EXPECT_DOUBLE_EQ(window->comparison->metrics.first().before, 20);

    // A paid app's downloads earn proceeds but are no purchases; F1 rows are downloads too.
    const auto paid = priceRun({sale("US", 1000, "1F", 2990), sale("JP", 100, "F1", 299), buyers("US", 200),
                                sale("JP", 0, "1", 299)});
    // Japan's last row has proceeds but no units, and its rate must still be 0: money on a
    // download type doesn't make a buyer.
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->comparison->metrics.first().after, 0);
}

TEST(CountryGapsTest, AtMostThreeCountries)
{
    const auto s = priceRun({sale("US", 1000), buyers("US", 300), sale("JP", 400), sale("KR", 300), sale("DE", 200),
                             sale("FR", 150), sale("IT", 100)});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title, QStringLiteral("In 3 countries people download but rarely buy"));
    EXPECT_EQ(s->subject, (QStringList{"JP", "KR", "DE"}));
    EXPECT_EQ(s->comparison->metrics.size(), 3);
    EXPECT_EQ(s->next, QStringLiteral("Try a lower price for Pro Pack in Japan, South Korea, and Germany."));
    EXPECT_TRUE(s->detail.startsWith(QStringLiteral("In Japan, 0 of every 100")));
}

TEST(CountryGapsTest, TheProduct)
{
    // The most units, the smaller identifier on a tie; its last name seen; its identifier without
    // one or with a blank one.
    Rows<SalesRow> rows{sale("US", 1000), sale("JP", 100)};
    // The added purchases are in the United States, so they decide the product without giving
    // Japan a buyer. The order of the calls is the order in which the names are seen.
    auto add = [&rows](const char* product, qint64 units, const char* name) {
        auto row = sale("US", units, "IAY", 1, 1, product);
        row->productName = QString::fromLatin1(name);
        rows.push_back(row);
    };
    add("b", 100, "Old name");
    add("b", 50, "Yearly");
    add("b", 50, "");
    add("a", 200, "  ");
    // The units of b sum to 100 + 50 + 50 = 200 and a has 200 as well, so a wins by its
    // identifier. Its name is only spaces, so the text shows the identifier.
    EXPECT_EQ(priceRun(rows)->next, QStringLiteral("Try a lower price for a in Japan."));

    // Purchases without a product identifier name no product.
    const auto unnamed = priceRun({sale("US", 1000), sale("US", 200, "IA1", 800), sale("JP", 100)},
                                  {{"", {{"JP", {{"2025-01-01", "4.99", "USD", "4.24"}}}}}});
    // The history does hold a price for Japan, but with no product named the label leaves it out,
    // and the second step says plain "Japan".
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->next, QStringLiteral("Try a lower price for your purchase in Japan."));
    EXPECT_EQ(unnamed->steps->at(0),
              QStringLiteral("Open App Store Connect › Skyline › Monetization › your purchase › Price Schedule."));
    EXPECT_EQ(unnamed->steps->at(1), QStringLiteral("Set a lower price for Japan: pick a country and choose its own "
                                                    "price instead of the automatic one."));
}

TEST(CountryGapsTest, CountryPriceLabel)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    // The label shows the price in the entry's currency and leaves the last amount out: the yen
    // case below gives 500, not 425.
    const QStringList entry{"2025-01-01", "4.99", "USD", "4.24"};
    // The last entry of the list counts, so $4.99 wins over the older $1.99. A next entry adds its
    // date but not its price. The bare country name is left when there are fewer than three texts,
    // the currency isn't a three-letter code, or the amount holds a space or a comma.
    const struct {
        const char* name;
        std::optional<QString> product;
        QList<QStringList> entries;
        QStringList next;
        const char* label;
    } cases[] = {
        {"with a next price", "pro", {entry}, {"2025-03-05", "3.99"}, "Japan (now $4.99 until Mar 5)"},
        {"the last entry", "pro", {{"2024-01-01", "1.99", "USD"}, entry}, {}, "Japan (now $4.99)"},
        {"the currency's own precision", "pro", {{"2025-01-01", "500", "JPY", "425"}}, {}, "Japan (now ¥500)"},
        {"an empty next entry", "pro", {entry}, {""}, "Japan (now $4.99)"},
        {"no product", std::nullopt, {entry}, {}, "Japan"},
        {"two texts", "pro", {{"2025-01-01", "4.99"}}, {}, "Japan"},
        {"no currency", "pro", {{"2025-01-01", "4.99", ""}}, {}, "Japan"},
        {"not a currency code", "pro", {{"2025-01-01", "4.99", "EURO"}}, {}, "Japan"},
        {"a leading space", "pro", {{"2025-01-01", " 4.99", "USD"}}, {}, "Japan"},
        {"a decimal comma", "pro", {{"2025-01-01", "4,99", "USD"}}, {}, "Japan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PriceHistory prices{{"pro", {{"JP", c.entries}}}};
        NextPrices next;
        // Without a next price the map stays empty, so the product isn't found at all. The "an
        // empty next entry" case has a list of one text and does get into the map, which tests the
        // other way of having no date.
        if (!c.next.isEmpty())
            next = {{"pro", {{"JP", c.next}}}};
        // The labels are UTF-8, where the yen sign takes two bytes; fromLatin1 would turn it into
        // two characters.
        EXPECT_EQ(countryPriceLabel("JP", c.product, prices, next, kUS), QString::fromUtf8(c.label));
    }
    // The history has a price for pro alone, and a label for another product must not borrow it.
    EXPECT_EQ(countryPriceLabel("JP", QStringLiteral("other"), {{"pro", {{"JP", {entry}}}}}, {}, kUS),
              QStringLiteral("Japan"));

    // The rule labels its countries with the best-selling product's price.
    const auto s = priceRun({sale("US", 1000), buyers("US", 200), sale("JP", 100)}, {{"pro", {{"JP", {entry}}}}},
                            {{"pro", {{"JP", {"2025-03-05", "3.99"}}}}});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->steps->at(1), QStringLiteral("Set a lower price for Japan (now $4.99 until Mar 5): pick a country "
                                              "and choose its own price instead of the automatic one."));
    EXPECT_EQ(s->comparison->metrics.first().label,
              QStringLiteral("Japan (now $4.99 until Mar 5): buyers per 100 downloads (100 downloads)"));
}

// Page views take the place of downloads here, and downloads that of buyers: 200 of 1000 elsewhere
// is 20 per 100, against 0 of 200 in Japan.
TEST(CountryGapsTest, ConversionCountryTexts)
{
    const auto s = conversionRun(joined(visits("US", 1000, 200), visits("JP", 200, 0)), {"en", "ja"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->key, QStringLiteral("conversion.country"));
    EXPECT_EQ(s->kind, Suggestion::Kind::localization);
    EXPECT_FALSE(s->bestPractice);
    EXPECT_EQ(s->title, QStringLiteral("People in Japan look at your page but rarely download"));
    EXPECT_EQ(s->detail, QStringLiteral("In Japan, 0 of every 100 people who opened your App Store page downloaded the "
                                        "app over the last 90 days, against 20 elsewhere. Something on the page doesn't "
                                        "work for them: often the language, or screenshots with text they can't read."));
    EXPECT_EQ(s->next, QStringLiteral("Look at your page for Japan as a visitor would."));
    EXPECT_EQ(*s->steps, (QStringList{
                             "Open your page for Japan as a visitor would (App Store Connect › Skyline › your version "
                             "› Japanese) and look at the name, subtitle and first three screenshots: that's what "
                             "people decide on.",
                             "If the screenshots show text in another language, replace them with ones in theirs.",
                             "Quillfen compares downloads per page view there after the change goes live.",
                         }));
    // The last value says whether the page exists in that language. With "ja" among the pages it
    // is true, and none of the steps above asks for a new page.
    EXPECT_EQ(*s->facts, (QList<Brain::Fact>{{"Japan", "page in Japanese", true}}));
    ASSERT_EQ(s->comparison->metrics.size(), 1);
    EXPECT_EQ(s->comparison->metrics.first().label, QStringLiteral("Japan: downloads per 100 page views (200 views)"));
    EXPECT_DOUBLE_EQ(s->comparison->metrics.first().before, 20);
    // From Japan's 200 views 40 downloads are expected, so z is 40 / √40, about 6.3. It is cut to
    // 5 before the division, which gives 5 / 5 + 1.5 = 2.5.
    EXPECT_DOUBLE_EQ(s->score, std::min(5.0, 40 / std::sqrt(40.0)) / 5 + 1.5);
    EXPECT_EQ(s->subject, (QStringList{"JP"}));
    EXPECT_FALSE(s->alternative);

    // The score stops at 2.5.
    const auto clear = conversionRun(joined(visits("US", 10000, 5000), visits("JP", 10000, 0)));
    ASSERT_TRUE(clear);
    // Here z is 5000 / √5000, about 70.7, and the score is no higher than with 6.3.
    EXPECT_DOUBLE_EQ(clear->score, 2.5);
}

TEST(CountryGapsTest, ConversionCountryRows)
{
    // 100 page views are tested, 99 are not.
    EXPECT_TRUE(conversionRun(joined(visits("US", 1000, 200), visits("JP", 100, 0))));
    // With 99 views z would still be well over 2, as 19.8 downloads are expected, so the minimum
    // of 100 views alone keeps this one out.
    EXPECT_FALSE(conversionRun(joined(visits("US", 1000, 200), visits("JP", 99, 0))));

    // Korea's downloads without page views add nothing to the rate elsewhere; old rows and other
    // metrics count nowhere.
    Rows<DailyBreakdown> rows = joined(visits("US", 1000, 200), visits("JP", 200, 0));
    // The price rule differs: there a country's buyers count even without downloads. Counted here,
    // these 5000 would make the rate elsewhere 520 per 100.
    rows.push_back(breakdown("downloads.territory", "KR", 5000));
    rows.push_back(breakdown("downloads.territory", "US", 5000, 90));
    rows.push_back(breakdown("downloads.device", "US", 5000));
    rows.push_back(breakdown("pageViews.territory", "", 5000));
    const auto s = conversionRun(rows);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->comparison->metrics.first().before, 20);
}

TEST(CountryGapsTest, ConversionCountryLanguages)
{
    // Japan's page exists, Germany's and Austria's language has none: German is named once.
    const auto s = conversionRun(joined(visits("US", 1000, 300), visits("JP", 400, 0), visits("DE", 300, 0),
                                        visits("AT", 200, 0)),
                                 {"en", "ja"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title, QStringLiteral("In 3 countries people look at your page but rarely download"));
    // Facts follow the order of the gaps, largest z first: about 8.9 for Japan, 7.5 for Germany
    // and 5.9 for Austria.
    EXPECT_EQ(*s->facts, (QList<Brain::Fact>{{"Japan", "page in Japanese", true},
                                             {"Germany", "no German page", false},
                                             {"Austria", "no German page", false}}));
    // One more than the three steps of an app with all its pages: the step about missing languages
    // is put in second place.
    ASSERT_EQ(s->steps->size(), 4);
    EXPECT_EQ(s->steps->at(1), QStringLiteral("Add a page in German: people there now see one in another language."));

    // Swahili has no listings and Antarctica no language: both read English.
    const auto english = conversionRun(joined(visits("US", 1000, 300), visits("KE", 400, 0), visits("AQ", 300, 0)),
                                       {"en"});
    ASSERT_TRUE(english);
    EXPECT_EQ(*english->facts, (QList<Brain::Fact>{{"Kenya", "page in English", true},
                                                   {"Antarctica", "page in English", true}}));
    const auto none = conversionRun(joined(visits("US", 1000, 300), visits("KE", 400, 0), visits("DE", 300, 0)), {});
    // With no pages at all, the English that Kenya falls back to is missing too, so the step names
    // it. The languages follow the order of the gaps, Kenya before Germany.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->steps->at(1),
              QStringLiteral("Add a page in English and German: people there now see one in another language."));
}

} // namespace
} // namespace qf
