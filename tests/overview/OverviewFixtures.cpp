/*
 * Builds the input data that the overview tests share, from single hand-made rows up to a full set
 * derived from generated demo data. The small builders take what a test wants to vary and fix the
 * rest, so expected texts and amounts can be written out in the test. The long path is
 * generatedDemoInputs: it fills an in-memory store, lets a callback alter it, runs the derivation
 * and gathers the results in one OverviewInputs. The two functions that edit sales and rates fit
 * that callback and save the context before they return.
 */
#include "OverviewFixtures.h"

#include "demo/DemoData.h"
#include "demo/DemoTables.h"
#include "derived/ComputeDerived.h"
#include "platform/Settings.h"
#include "store/DayKey.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"

#include <algorithm>

namespace qf::test {

std::shared_ptr<TrackedApp> makeApp(const QString& appleID, const QString& name)
{
    return std::make_shared<TrackedApp>(appleID, QStringLiteral("com.example.") + appleID, name);
}

std::shared_ptr<CustomerReview> makeReview(const QString& reviewID, const QString& appleID, const QString& day,
                                           qint64 rating, const QString& territory, const QString& title)
{
    return std::make_shared<CustomerReview>(reviewID, appleID, day, rating, territory, title, QStringLiteral("Body"));
}

Lifetime lifetimeOf(std::initializer_list<std::pair<QString, DayTotals>> days)
{
    // Each day must parse, since the result is dereferenced at once. A day given twice keeps its
    // last totals.
    Lifetime lifetime;
    for (const auto& [day, totals] : days)
        lifetime.daily.insert(*dayFormatter().parse(day), totals);
    return lifetime;
}

PortfolioOverview overviewWith(std::initializer_list<QString> appNames)
{
    PortfolioOverview overview;
    overview.base = QStringLiteral("USD");
    overview.periodLabel = QStringLiteral("Feb 1 – Mar 2");
    int id = 1;
    for (const QString& name : appNames) {
        PortfolioOverview::AppRow row;
        // Ids count up from "1" in the order of the names, so a test can pair a row with an app
        // made under the same id.
        row.id = QString::number(id++);
        row.name = name;
        row.proceeds = 100;
        overview.apps.append(row);
    }
    return overview;
}

Milestone reachedMilestone(const QString& id, const std::optional<QString>& app, const QString& title,
                           const QString& day, bool since)
{
    Milestone milestone;
    milestone.id = id;
    milestone.app = app;
    milestone.title = title;
    milestone.reached = day;
    milestone.since = since;
    return milestone;
}

Brain::FixResult fixResult(const QString& title, const QString& day, std::optional<QString> shortText,
                           std::optional<QString> version, std::optional<QString> line)
{
    Brain::FixResult result;
    result.title = title;
    result.day = day;
    result.shortText = std::move(shortText);
    result.version = std::move(version);
    result.line = std::move(line);
    return result;
}

void addUnlistedCurrencySales(ModelContext& context)
{
    int sale = 0;
    for (const auto& row : context.fetch<SalesRow>()) {
        // Rows without proceeds are skipped before the counter moves, so it is the 7th, 14th and
        // 21st paid rows that get a copy.
        if (!(row->proceeds > 0) || ++sale % 7 != 0)
            continue;
        // The copy is a single unit at 30 times the row's proceeds per unit: 14 for 2 units gives
        // 30 * 14 / 2 = 210.
        auto copy = std::make_shared<SalesRow>(row->appleID, row->day, row->version, row->productType,
                                               QStringLiteral("TWD"), 1, 30 * row->proceeds / double(row->units));
        copy->product = row->product;
        copy->productName = row->productName;
        copy->country = QStringLiteral("TW");
        context.insert(copy);
    }
    context.save();
}

void removeEuroRates(ModelContext& context)
{
    for (const auto& rate : context.fetch<FXRate>()) {
        // A rate counts in either direction, from or to EUR.
        if (rate->base == QLatin1String("EUR") || rate->quote == QLatin1String("EUR"))
            context.remove(rate);
    }
    context.save();
}

OverviewInputs generatedDemoInputs(const std::function<void(ModelContext&)>& change)
{
    const std::shared_ptr<ModelContainer> container = ModelContainer::inMemory();
    const std::unique_ptr<ModelContext> context = container->makeContext();
    generateDemoData(*context);
    if (change)
        change(*context);
    Settings settings;
    Derived d;
    d.demo = true;
    computeDerived(d, *context, settings, DerivedRunOptions{demoListingCaches, {}});

    OverviewInputs in;
    in.demo = true;
    in.overviews = d.overviews;
    in.apps = context->fetch<TrackedApp>();
    in.findings = d.findings;
    in.lifetime = d.lifetime;
    in.milestones = d.milestones;
    in.results = d.results;
    in.reviews = context->fetch<CustomerReview>();
    // Day keys put the year first and pad month and day, so comparing them as text compares dates.
    // Newest comes first, and reviews of one day keep their fetched order.
    std::stable_sort(in.reviews.begin(), in.reviews.end(), [](const auto& a, const auto& b) { return a->day > b->day; });
    in.progress = d.progress;
    in.dayWhy = d.dayWhy;
    in.moments = d.versionMoments;
    return in;
}

QDateTime noonOn(const QString& day)
{
    return dayFormatter().parse(day)->addSecs(12 * 3600);
}

} // namespace qf::test
