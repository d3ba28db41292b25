/*
 * Pins the JSON that the "portfolio" tool builds from overviews, news and milestones. Each test
 * fills the fixture's d, runs the tool through call and compares the object that comes back, so
 * field names, rounding and null handling are all fixed here. The two builders give the smallest
 * usable input, and a test then sets the fields it is about. Calls without arguments read the
 * Period::months entry of d.overviews, which is why most input is stored there.
 */
#include "DerivedToolHarness.h"

namespace qf {
namespace {

using namespace test;

using PortfolioToolTest = DerivedToolFixture;

// The label comes back as the reply's "period", so a test can tell by it alone which overview was
// picked. The optional sections stay unset until a test fills them.
PortfolioOverview overview(const QString& label)
{
    PortfolioOverview o;
    o.periodLabel = label;
    o.base = "EUR";
    return o;
}

// Leaves refunds, rating, previous figures and markets at their defaults; the null and empty
// fields expected for app 200 rest on that.
PortfolioOverview::AppRow appRow(const QString& id, qint64 downloads, double proceeds)
{
    PortfolioOverview::AppRow row;
    row.id = id;
    row.name = "App " + id;
    row.downloads = downloads;
    row.proceeds = proceeds;
    return row;
}

TEST_F(PortfolioToolTest, PicksThePeriodsOverview)
{
    // Runs before any overview is stored: the note is then the whole reply, with no empty fields
    // beside it.
    EXPECT_EQ(call("portfolio"), (QJsonObject{{"note", "No sales data yet."}}));

    d.overviews[Period::days] = overview("day");
    d.overviews[Period::weeks] = overview("week");
    d.overviews[Period::months] = overview("month");
    d.overviews[Period::years] = overview("year");
    // A word that names no period, a number and a missing argument all fall back to the month.
    // "Month" gives the month too, which holds whether case is ignored or the fallback applies.
    const struct
    {
        QJsonValue period;
        const char* label;
    } cases[] = {
        {"day", "day"}, {"week", "week"}, {"year", "year"}, {"month", "month"},
        {"Month", "month"}, {"fortnight", "month"}, {QJsonValue::Undefined, "month"}, {7, "month"},
    };
    for (const auto& c : cases) {
        QJsonObject arguments;
        // Undefined stands for an argument left out, so the tool gets an empty object rather than
        // a key without a value.
        if (!c.period.isUndefined())
            arguments.insert("period", c.period);
        EXPECT_EQ(call("portfolio", arguments).value("period"), c.label) << c.label;
    }
    // The day, week and year stay stored: a missing month gives the note and isn't replaced by
    // another period.
    d.overviews.remove(Period::months);
    EXPECT_EQ(call("portfolio"), (QJsonObject{{"note", "No sales data yet."}}));
}

TEST_F(PortfolioToolTest, RowsTotalsAndOptionalSections)
{
    PortfolioOverview o = overview("May 1 – May 30, 2024");
    PortfolioOverview::AppRow first = appRow("100", 40, 10.004);
    first.refunds = 1.2;
    first.rating = 4.666;
    first.ratingCount = 12;
    first.previousDownloads = 30;
    first.previousProceeds = 8.5;
    first.marketsByProceeds = true;
    for (const char* country : {"US", "DE", "GB", "FR", "JP"})
        first.markets.append({country, 0.4567});
    // Chosen so that the order of rounding shows: 10.004 + 0.003 + 0.003 is 10.01, while rounding
    // each app first would give 10 + 0 + 0 = 10.
    o.apps = {first, appRow("200", 2, 0.003), appRow("300", 0, 0.003)};
    d.overviews[Period::months] = o;

    QJsonObject result = call("portfolio");
    EXPECT_EQ(result.value("currency"), "EUR");
    EXPECT_EQ(result.value("period"), "May 1 – May 30, 2024");
    EXPECT_EQ(result.value("downloads"), 42);
    EXPECT_EQ(result.value("proceeds"), 10.01) << "summed, then rounded once";
    const QJsonArray apps = result.value("apps").toArray();
    // Compares the whole object, so an extra or missing field fails too. Of the five markets the
    // first three come out, each share of 0.4567 rounded to 0.46.
    EXPECT_EQ(apps[0].toObject(), (QJsonObject{
                                      {"app_id", "100"},
                                      {"name", "App 100"},
                                      {"downloads", 40},
                                      {"proceeds", 10},
                                      {"refunds", 1.2},
                                      {"previous_downloads", 30},
                                      {"previous_proceeds", 8.5},
                                      {"rating", 4.67},
                                      {"rating_count", 12},
                                      {"top_markets", QJsonArray{QJsonObject{{"country", "US"}, {"share", 0.46}},
                                                                 QJsonObject{{"country", "DE"}, {"share", 0.46}},
                                                                 QJsonObject{{"country", "GB"}, {"share", 0.46}}}},
                                      {"markets_ranked_by", "proceeds"},
                                  }));
    // Figures the row doesn't have are null, not 0, so "unknown" can't be read as "none". Markets
    // are an empty list instead.
    const QJsonObject second = apps[1].toObject();
    EXPECT_EQ(second.value("top_markets").toArray(), QJsonArray());
    EXPECT_EQ(second.value("markets_ranked_by"), "downloads");
    EXPECT_EQ(second.value("rating"), QJsonValue::Null);
    EXPECT_EQ(second.value("previous_downloads"), QJsonValue::Null);
    EXPECT_EQ(second.value("previous_proceeds"), QJsonValue::Null);
    // keys() returns sorted names, so this also proves absence: without data, the previous period,
    // subscriptions, unconverted currencies and newest day note are left out, not sent as null.
    EXPECT_EQ(result.keys(), (QStringList{"apps", "currency", "downloads", "milestones_next", "milestones_reached",
                                          "news", "period", "proceeds"}));

    o.previous = PortfolioOverview::Previous{"Apr 1 – Apr 30, 2024", 7.777, 33, {}};
    o.subscriptions = PortfolioOverview::Subscriptions{"2024-05-30", 14, 55.556, 3, 1, std::nullopt};
    o.unconverted = {"ARS", "TRY"};
    // The map holds a copy, so the sections added to o since the first call need storing again.
    d.overviews[Period::months] = o;
    d.dayWhy = "A feature on the 30th.";
    result = call("portfolio");
    EXPECT_EQ(result.value("previous").toObject(),
              (QJsonObject{{"period", "Apr 1 – Apr 30, 2024"}, {"downloads", 33}, {"proceeds", 7.78}}));
    EXPECT_EQ(result.value("subscriptions").toObject(),
              (QJsonObject{{"day", "2024-05-30"}, {"paying", 14}, {"estimated_monthly", 55.56}, {"new", 3}, {"cancelled", 1}}));
    EXPECT_EQ(result.value("unconverted_currencies").toArray(), (QJsonArray{"ARS", "TRY"}));
    EXPECT_EQ(result.value("newest_day_note"), "A feature on the 30th.");
}

TEST_F(PortfolioToolTest, NewsAndMilestones)
{
    d.overviews[Period::months] = overview("month");
    for (int i = 1; i <= 12; ++i) {
        NewsItem item;
        item.id = QString::number(i);
        item.text = QString("News %1").arg(i);
        d.news.append(item);
    }
    // Five reached, newest first as the engine lists them; one has no day.
    for (int i = 5; i >= 1; --i) {
        Milestone reached;
        reached.title = QString("Reached %1").arg(i);
        if (i != 3)
            reached.reached = QString("2024-05-0%1").arg(i);
        d.milestones.reached.append(reached);
    }
    Milestone ahead;
    ahead.title = "1,000 downloads";
    ahead.progress = Milestone::Progress{640, 1000, "640 of 1,000"};
    ahead.next = "Keep going.";
    // The second one has a title and nothing else, to show that an unset progress and next step
    // come out as null.
    d.milestones.next = {ahead, Milestone{}};
    d.milestones.next[1].title = "Bare";

    const QJsonObject result = call("portfolio");
    const QJsonArray news = result.value("news").toArray();
    // Twelve items went in; the first ten stay, in their stored order.
    ASSERT_EQ(news.size(), 10);
    EXPECT_EQ(news.first(), "News 1");
    EXPECT_EQ(news.last(), "News 10");
    EXPECT_EQ(result.value("milestones_reached").toArray(),
              (QJsonArray{QJsonObject{{"title", "Reached 5"}, {"day", "2024-05-05"}},
                          QJsonObject{{"title", "Reached 4"}, {"day", "2024-05-04"}},
                          QJsonObject{{"title", "Reached 3"}, {"day", QJsonValue::Null}}}))
        << "the three newest, newest first";
    EXPECT_EQ(result.value("milestones_next").toArray(),
              (QJsonArray{QJsonObject{{"title", "1,000 downloads"}, {"progress", "640 of 1,000"}, {"next_step", "Keep going."}},
                          QJsonObject{{"title", "Bare"}, {"progress", QJsonValue::Null}, {"next_step", QJsonValue::Null}}}));
}

} // namespace
} // namespace qf
