/*
 * Fills a DerivedBuilder with two sample apps: a long-running one that earns money and a young
 * free one. Each function writes a Lifetime with totals and daily rows, then release events and
 * goals, and passes them to the builder under the app's id. The builder is changed in place and
 * returned, so one call can wrap the other to publish both apps side by side. Tests check exact
 * texts and counts made from these values, so a number changed here can call for a change in an
 * expectation elsewhere.
 */
#include "LifetimeFixtures.h"

#include "HistoryFixtures.h"

#include <tuple>

namespace qf::test {

namespace {

// Builds the id from app and version, as in "100-3.2", so two events of one app need different
// versions to stay distinct. Proceeds and swing stay unset; callers add them where a release has
// them.
ReleaseEvent release(const QString& appleID, const QString& version, const QString& liveDay, Verdict verdict,
                     double before, double after)
{
    ReleaseEvent event;
    event.id = appleID + u'-' + version;
    event.appleID = appleID;
    event.version = version;
    event.liveDay = liveDay;
    event.verdict = verdict;
    event.beforePerDay = before;
    event.afterPerDay = after;
    return event;
}

// Without a day in reached the goal is still ahead; with one it counts as met on that day.
// Progress and the hint text are left to the caller.
Milestone goal(const QString& id, const QString& title, std::optional<QString> reached = std::nullopt)
{
    Milestone milestone;
    milestone.id = id;
    milestone.title = title;
    milestone.reached = std::move(reached);
    return milestone;
}

} // namespace

DerivedBuilder& addMoneyApp(DerivedBuilder& builder, const QString& appleID)
{
    Lifetime lifetime;
    lifetime.firstDay = QStringLiteral("2023-04-12");
    lifetime.downloads = 48210;
    lifetime.installs = 61544;
    lifetime.proceeds = 18342.75;
    lifetime.unconverted = {QStringLiteral("JPY"), QStringLiteral("EUR")};
    // Days of sales for the history card.
    const HistoryApp history = historyApp(appleID, lifetime.firstDay, QStringLiteral("2025-06-15"), true, 30, 0);
    // Only the daily rows and subscriptions come from the history app. The totals above are
    // written by hand and not summed from these rows.
    lifetime.daily = history.lifetime.daily;
    lifetime.subscriptions = history.lifetime.subscriptions;
    // Where the downloads and proceeds came from.
    lifetime.analyticsSince = QStringLiteral("2023-09-01");
    // The last source has a count of 0, so the list also covers a source that brought nothing.
    lifetime.sources = {{QStringLiteral("App Store search"), 21840}, {QStringLiteral("App Store browse"), 9310},
                        {QStringLiteral("Web referrer"), 4120},      {QStringLiteral("App referrer"), 2260},
                        {QStringLiteral("Institutional purchase"), 0}};
    // The eight counts add up to the 48,210 downloads set above; change them together.
    lifetime.countries = {{QStringLiteral("US"), 19420}, {QStringLiteral("DE"), 7310}, {QStringLiteral("GB"), 5180},
                          {QStringLiteral("JP"), 4470},  {QStringLiteral("FR"), 3920}, {QStringLiteral("CA"), 3310},
                          {QStringLiteral("AU"), 2410},  {QStringLiteral("NL"), 2190}};
    // The shares are fractions of one: 0.71 + 0.22 + 0.07 = 1.
    lifetime.devices = DeviceShares{30810,
                                    {{QStringLiteral("iPhone"), 0.71},
                                     {QStringLiteral("iPad"), 0.22},
                                     {QStringLiteral("Desktop"), 0.07}},
                                    QStringLiteral("2024-06-16")};
    // The flag is true for the two entries that are web domains and false for the one given by a
    // plain name.
    lifetime.referrers = Referrers{QStringLiteral("2023-09-01"),
                                   {{QStringLiteral("example.com"), true, 1840},
                                    {QStringLiteral("Notes Digest"), false, 610},
                                    {QStringLiteral("news.example.org"), true, 220}}};
    // These add up to 15,260.75, less than the 18,342.75 of total proceeds, so the channels do not
    // account for everything.
    lifetime.channels = Channels{QStringLiteral("2023-09-01"),
                                 {{QStringLiteral("App Store search"), 9120.5},
                                  {QStringLiteral("App Store browse"), 4410.25},
                                  {QStringLiteral("Web referrer"), 1730}}};
    // Prices of the paid app and of its tip, in seven stores.
    const QList<std::tuple<const char*, double, const char*, qint64>> prices{
        {"US", 4.99, "USD", 412}, {"DE", 4.99, "EUR", 160}, {"GB", 4.49, "GBP", 118}, {"JP", 800, "JPY", 96},
        {"FR", 4.99, "EUR", 84},  {"CA", 6.99, "CAD", 61},  {"AU", 7.99, "AUD", 40}};
    Markets markets;
    Markets::Product paid{QStringLiteral("Harbor Log Pro"), {}};
    for (const auto& [country, price, currency, sales] : prices) {
        Markets::Row row;
        row.country = QString::fromLatin1(country);
        row.price = price;
        row.currency = QString::fromLatin1(currency);
        // Comes from the price alone and is not multiplied by the sales: 4.99 gives 3.493, in the
        // currency of the row.
        row.proceeds = price * 0.7;
        row.sales = sales;
        row.downloads = sales;
        paid.rows.append(row);
    }
    // The tip reuses the first three rows (US, DE and GB) with the same prices and sales, so the
    // second product covers fewer stores than the first.
    markets.products = {paid, Markets::Product{QStringLiteral("Tip"), paid.rows.mid(0, 3)}};
    lifetime.markets = markets;
    builder.lifetime(appleID, lifetime);

    // Events go from newest to oldest, each with a different verdict. This one has neither
    // proceeds nor swing, which covers a release too young to have them.
    ReleaseEvent newest = release(appleID, QStringLiteral("3.2"), QStringLiteral("2025-06-02"), Verdict::tooEarly, 61.4, 64);
    ReleaseEvent raised = release(appleID, QStringLiteral("3.1"), QStringLiteral("2025-04-20"), Verdict::improved, 48.2, 63.9);
    raised.proceeds = BeforeAfter<double>{21.4, 30.15};
    raised.swing = Swing{39, 40, Swing::Shape::sustained, {}};
    ReleaseEvent lowered = release(appleID, QStringLiteral("3.0"), QStringLiteral("2025-02-11"), Verdict::worse, 55, 47.1);
    lowered.proceeds = BeforeAfter<double>{25.8, 19.02};
    lowered.swing = Swing{30, 40, Swing::Shape::fading, {}};
    ReleaseEvent flat = release(appleID, QStringLiteral("2.9"), QStringLiteral("2024-11-30"), Verdict::noClearChange, 52, 52);
    flat.proceeds = BeforeAfter<double>{20, 20.4};
    builder.event(newest).event(raised).event(lowered).event(flat);

    // The listing finding is the one that brings up the panel for the next version; a review
    // finding alone does not.
    builder.finding(appleID, {QStringLiteral("listing.ipad"), QStringLiteral("reviews.problem")});

    Goals goals;
    Milestone money = goal(QStringLiteral("money.1000"), QStringLiteral("$1,000 in 30 days"));
    // The text is written out separately from the two numbers, so both have to be changed
    // together.
    money.progress = Milestone::Progress{812.4, 1000, QStringLiteral("$812.40 of $1,000.00")};
    // Names 3.1, the release above whose verdict is improved.
    money.next = QStringLiteral("Your best 30 days so far came right after 3.1. A price test could close the gap.");
    Milestone ratings = goal(QStringLiteral("trust.ratings.500"), QStringLiteral("500 ratings"));
    ratings.progress = Milestone::Progress{431, 500, QStringLiteral("431 of 500")};
    goals.next = {money, ratings};
    Milestone first = goal(QStringLiteral("money.500"), QStringLiteral("$500 in 30 days"), QStringLiteral("2025-04-28"));
    Milestone reviews = goal(QStringLiteral("trust.answered.25"), QStringLiteral("25 reviews answered"),
                             QStringLiteral("2025-03-09"));
    Milestone hundred = goal(QStringLiteral("trust.ratings.100"), QStringLiteral("100 ratings"), QStringLiteral("2024-07-01"));
    hundred.since = true;
    goals.reached = {first, reviews, hundred};
    builder.milestones(appleID, goals);
    return builder;
}

// Sets no sources, countries, devices, referrers, channels or markets and adds no finding, so the
// page has to leave out the sections that depend on them.
DerivedBuilder& addFreeApp(DerivedBuilder& builder, const QString& appleID)
{
    Lifetime lifetime;
    lifetime.firstDay = QStringLiteral("2025-03-04");
    lifetime.downloads = 1240;
    lifetime.installs = 1502;
    lifetime.daily = historyApp(appleID, lifetime.firstDay, QStringLiteral("2025-06-15"), false, 30, 0).lifetime.daily;
    builder.lifetime(appleID, lifetime);
    builder.event(release(appleID, QStringLiteral("1.1"), QStringLiteral("2025-05-14"), Verdict::notEnoughData, 0, 3.5));
    // Went live on the app's first day, so there are no earlier days to compare with and both
    // rates are 0.
    builder.event(release(appleID, QStringLiteral("1.0"), QStringLiteral("2025-03-04"), Verdict::overlapping, 0, 0));

    Goals goals;
    Milestone ratings = goal(QStringLiteral("trust.ratings.10"), QStringLiteral("10 ratings"));
    // A target of 0 is the edge case here: dividing progress by target would be 0 / 0, while the
    // page has to draw an empty track.
    ratings.progress = Milestone::Progress{0, 0, QStringLiteral("No ratings yet")};
    // The money goal is there to be left out: a page for an app known to be free must not show it.
    goals.next = {ratings, goal(QStringLiteral("money.100"), QStringLiteral("$100 in 30 days"))};
    builder.milestones(appleID, goals);
    return builder;
}

} // namespace qf::test
