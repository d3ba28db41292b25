#pragma once

#include "overview/OverviewInputs.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <memory>
#include <utility>

#include <unicode/locid.h>

// Readable failures: texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace qf::test {

inline const icu::Locale kUS("en_US");

std::shared_ptr<TrackedApp> makeApp(const QString& appleID, const QString& name);

std::shared_ptr<CustomerReview> makeReview(const QString& reviewID, const QString& appleID, const QString& day,
                                           qint64 rating, const QString& territory, const QString& title);

// One app's whole-life series with these day totals.
Lifetime lifetimeOf(std::initializer_list<std::pair<QString, DayTotals>> days);

// A roll-up with one row per app name.
PortfolioOverview overviewWith(std::initializer_list<QString> appNames);

Milestone reachedMilestone(const QString& id, const std::optional<QString>& app, const QString& title,
                           const QString& day, bool since = false);

Brain::FixResult fixResult(const QString& title, const QString& day, std::optional<QString> shortText,
                           std::optional<QString> version = std::nullopt, std::optional<QString> line = std::nullopt);

// Noon Pacific on the day (20:00 UTC in winter).
QDateTime noonOn(const QString& day);

} // namespace qf::test

namespace qf {
class ModelContext;
} // namespace qf

namespace qf::test {

// The generated demo account through the real derived computation, as the dashboard hands it over;
// `change` edits the stored demo data first.
OverviewInputs generatedDemoInputs(const std::function<void(ModelContext&)>& change = {});

// Adds beside every seventh sale of the demo one in TWD, a currency its rates don't list.
void addUnlistedCurrencySales(ModelContext& context);

// Removes the demo's exchange rates for EUR, so that its sales in euros find none.
void removeEuroRates(ModelContext& context);

} // namespace qf::test
