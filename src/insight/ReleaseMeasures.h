#pragma once

#include "insight/InsightTypes.h"
#include "store/Entities.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// The descriptive parts of a release event: what the listing changed, per-day means of the
// engagement figures, the split of downloads by source or country, the funnel, product pairs,
// the currencies met in a window and the verdict on money.

namespace qf {

// Downloads by traffic source (or territory), each a day table.
using KeyedDayTables = QHash<QString, DayTable>;

// The first localization of each locale in a version's list. A version has a few dozen
// locales: a search through them beats making a hash, which only unusual data needs.
class FirstByLocale
{
public:
    explicit FirstByLocale(const Rows<VersionLocalization>& localizations);
    const VersionLocalization* find(const QString& locale) const;

private:
    const Rows<VersionLocalization>& m_localizations;
    QHash<QString, const VersionLocalization*> m_byLocale;
};

// "2 new languages · keywords in 2 of 5 languages · description in 1 language", or
// "No listing change". Locales the previous version had and this one lacks are not mentioned.
QString listingChangeSummary(const Rows<VersionLocalization>& previous, const Rows<VersionLocalization>& current);

// The mean over the window's days that are in the table (a stored 0 counts); nothing when none is.
std::optional<double> meanOverDaysWithData(QStringView start, qint64 days, const DayTable& table);

// Numerators per denominator over the window's days present in both tables; nothing when the
// denominators there add up to less than 1.
std::optional<double> ratioOverSharedDays(QStringView start, qint64 days, const DayTable& denominators,
                                          const DayTable& numerators);

// One split per key with downloads in either window, over the days of each window that the
// day filter holds, ordered by per-day change, largest rise first, then by key.
QList<Split> sourceSplits(const KeyedDayTables& table, const DayTable& dayFilter, QStringView beforeStart,
                          QStringView afterStart, qint64 beforeDays, qint64 afterDays);

// One key's downloads over the filtered days of each window.
struct SplitTotals {
    QString key;
    qint64 before = 0;
    qint64 after = 0;
};

// The splits of keys whose totals were already taken over `beforeDays` and `afterDays` filtered
// days; empty when either count is 0. The release assembly sums from its own tables.
QList<Split> splitsFromTotals(const std::vector<SplitTotals>& totals, qint64 beforeDays, qint64 afterDays);

// Sales units of one revenue source by app and day.
using UnitsBySource = QHash<QString, QHash<RevenueSource, DayTable>>;

// Units per day of one revenue source of the app in the two windows. The day counts must be
// at least 1.
BeforeAfter<double> sourceUnitsPerDay(RevenueSource source, const UnitsBySource& table, const TrackedApp& app,
                                      QStringView beforeStart, qint64 beforeDays, QStringView afterStart,
                                      qint64 afterDays);

// "Impressions" and "Page views" (only with both), "Downloads", then "Purchases" and
// "Subscription payments" unless both sides are 0; empty when downloads would stand alone.
QList<FunnelStep> funnelSteps(std::optional<BeforeAfter<double>> impressions,
                              std::optional<BeforeAfter<double>> pageViews, BeforeAfter<double> downloads,
                              BeforeAfter<double> purchases, BeforeAfter<double> payments);

// The products of two windows paired by id: the after window's order, then products sold only
// before. A side without sales is the product with zero sums.
QList<BeforeAfter<ProductSales>> productPairs(const QList<ProductSales>& before, const QList<ProductSales>& after);

// Currency codes without a rate by app and day.
using CurrenciesByDay = QHash<QString, QHash<QString, QSet<QString>>>;

// Adds the app's codes of the day `offset` days from `start` to `into`.
void collectDayCurrencies(QSet<QString>& into, qint64 offset, const CurrenciesByDay& table, const TrackedApp& app,
                          QStringView start);

// The verdict on two runs of daily amounts: each needs 5 days with money; beyond twice the
// standard error of the difference of means the change counts.
Verdict moneyVerdict(const std::vector<double>& before, const std::vector<double>& after);

} // namespace qf
