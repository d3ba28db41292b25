/*
 * Computes the portfolio summary for a period: per-app downloads, proceeds, refunds, markets,
 * ratings and sessions, subscription figures, and the comparison with the period before. prepare
 * gathers what does not depend on the period, above all the sales in day order, so that computeOne
 * can cut its windows out by binary search and computeAll can share one preparation between
 * periods. Sales money goes through a conversion cache, and currencies without a rate are
 * collected by name instead of silently counting as zero. headline turns finished rows, sorted by
 * proceeds, into one sentence.
 */
#include "insight/PortfolioOverview.h"

#include "insight/ConversionCache.h"
#include "insight/DaySeries.h"
#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "insight/Lifetime.h"
#include "insight/SmallTextCache.h"
#include "platform/Clock.h"
#include "store/DayKey.h"

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>

namespace qf {

namespace {

// Days from a period's last day back to its first, so a week is -6 and covers seven days with both
// ends included.
qint64 offsetOf(Period period)
{
    switch (period) {
    case Period::days:
        return 0;
    case Period::weeks:
        return -6;
    case Period::months:
        return -29;
    case Period::years:
        return -364;
    }
    return 0;
}

// Sales rows with their day numbers, in day order. A row whose day is not a day key takes no
// part: the store writes only day keys.
using DayRows = std::vector<std::pair<qint64, const SalesRow*>>;

// Returns pointers into the given rows, which must outlive the result. Rows of the same day keep
// their input order on both sorting paths.
DayRows orderByDay(const Rows<SalesRow>& sales)
{
    StoredDayNumbers days;
    // Rows without a valid day keep this marker, and the passes below skip them, so the result
    // holds exactly the valid ones.
    std::vector<qint64> numbers(sales.size(), kInvalidDayNumber);
    qint64 lo = std::numeric_limits<qint64>::max();
    qint64 hi = std::numeric_limits<qint64>::min();
    std::size_t valid = 0;
    for (std::size_t i = 0; i < sales.size(); ++i) {
        const std::optional<qint64> day = days.get(sales[i]->day);
        if (!day)
            continue;
        numbers[i] = *day;
        lo = std::min(lo, *day);
        hi = std::max(hi, *day);
        ++valid;
    }
    DayRows result(valid);
    if (valid == 0)
        return result;
    const quint64 span = quint64(hi) - quint64(lo) + 1;
    // Counting needs one slot per day in the span, so widely scattered days are sorted by
    // comparison instead. With 1,000 valid rows the limit is 8,096 days: one stray day far away
    // from the rest would otherwise demand a huge table.
    if (span > quint64(valid) * 4 + 4096) {
        std::size_t next = 0;
        for (std::size_t i = 0; i < sales.size(); ++i) {
            if (numbers[i] != kInvalidDayNumber)
                result[next++] = {numbers[i], sales[i].get()};
        }
        std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return result;
    }
    // Counting sort: a few years of days against up to millions of rows.
    std::vector<std::size_t> next(std::size_t(span) + 1, 0);
    // Counts go one slot to the right, so the running sum leaves in each slot the first position
    // for that day. Days 5, 7 and 5 give 0, 2, 2, 3: the two rows of day 5 take positions 0 and 1,
    // the row of day 7 takes 2.
    for (qint64 n : numbers) {
        if (n != kInvalidDayNumber)
            ++next[std::size_t(n - lo) + 1];
    }
    for (std::size_t d = 1; d < next.size(); ++d)
        next[d] += next[d - 1];
    for (std::size_t i = 0; i < sales.size(); ++i) {
        if (numbers[i] != kInvalidDayNumber)
            result[next[std::size_t(numbers[i] - lo)]++] = {numbers[i], sales[i].get()};
    }
    return result;
}

// What the four periods share: nothing here depends on the window.
struct Inputs
{
    // Borrowed from the caller, as are the rating and sales pointers below; the inputs must not
    // outlive those collections.
    const Rows<SubscriptionDay>* subscriptionDays = nullptr;
    const Rows<SubscriptionEvent>* subscriptionEvents = nullptr;
    const Rows<DailyBreakdown>* sessionRows = nullptr;
    const FX::RateTable* table = nullptr;
    QString today;
    QHash<QString, QString> names;
    QHash<QString, const RatingSnapshot*> latestRating;
    DayRows sales;
};

Inputs prepare(const Rows<TrackedApp>& apps, const Rows<SalesRow>& sales, const Rows<RatingSnapshot>& ratings,
               const Rows<SubscriptionDay>& subscriptionDays, const Rows<SubscriptionEvent>& subscriptionEvents,
               const Rows<DailyBreakdown>& sessionRows, const FX::RateTable& table, const QString& today)
{
    Inputs in;
    in.subscriptionDays = &subscriptionDays;
    in.subscriptionEvents = &subscriptionEvents;
    in.sessionRows = &sessionRows;
    in.table = &table;
    // Text that is not a day key gives way to the current day, because computeOne dereferences the
    // parsed day without a check when there are no sales.
    in.today = canonicalDayNumber(today) ? today : todayKey();
    for (const auto& app : apps)
        in.names.insert(app->appleID, app->name);
    for (const auto& rating : ratings) {
        const RatingSnapshot*& latest = in.latestRating[rating->appleID];
        // Day keys compare as text in date order. Among snapshots of one day the first one met
        // stays.
        if (!latest || rating->day > latest->day)
            latest = rating.get();
    }
    in.sales = orderByDay(sales);
    return in;
}

// What one app collects in a single computeOne call, first from the previous window, then from the
// period's own. The two flags record that rows were seen, which the sums cannot tell: an app whose
// sales all lack a rate has proceeds of 0 and still belongs in the table.
struct AppSums
{
    QString id;
    bool hasDownloads = false;
    bool hasProceeds = false;
    qint64 downloads = 0;
    double proceeds = 0;
    double refunds = 0;
    qint64 previousDownloads = 0;
    double previousProceeds = 0;
    bool previousLeavesOut = false; // some of the previous period's sales found no rate
    std::vector<double> proceedsByCountry; // by country index
    std::vector<double> downloadsByCountry;
    std::set<std::size_t> unconvertedCodes; // of the period's rows
    std::set<std::size_t> refundCodes; // of the period's refunds that found no rate
};

// Grows the vector on demand: country indexes are shared by the apps, so an app's vector may be
// shorter than the country list and hold zeros for markets it did not sell in.
void addAt(std::vector<double>& values, std::size_t index, double amount)
{
    if (values.size() <= index)
        values.resize(index + 1, 0);
    values[index] += amount;
}

// Both days are included; the returned end iterator is one past the last match. The rows must be
// in day order for the searches to work.
std::pair<DayRows::const_iterator, DayRows::const_iterator> window(const DayRows& rows, qint64 from, qint64 to)
{
    const auto begin = std::lower_bound(rows.begin(), rows.end(), from,
                                        [](const auto& pair, qint64 day) { return pair.first < day; });
    const auto end = std::upper_bound(begin, rows.end(), to,
                                      [](qint64 day, const auto& pair) { return day < pair.first; });
    return {begin, end};
}

// Amounts that are exactly zero are left out, among them the filler that addAt puts in for other
// apps' countries.
QHash<QString, double> countryTable(const std::vector<double>& amounts, const QStringList& countries)
{
    QHash<QString, double> table;
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        if (amounts[i] != 0)
            table.insert(countries[qsizetype(i)], amounts[i]);
    }
    return table;
}

PortfolioOverview computeOne(Period period, const Inputs& in)
{
    using Overview = PortfolioOverview;
    Overview result;
    result.base = in.table->base;
    const qint64 offset = offsetOf(period);

    // The period ends on the newest day with sales rows; today only counts when there are none.
    const qint64 end = in.sales.empty() ? *canonicalDayNumber(in.today) : in.sales.back().first;
    const qint64 earliest = in.sales.empty() ? end : in.sales.front().first;
    qint64 start = end + offset;
    // A short history shortens the period to the days there are. The previous period would then
    // end before the first row, so previousExists comes out false. For weeks with a last day
    // numbered 100, the period is 94 to 100 and the previous one 87 to 93, compared only if rows
    // reach back to 87 or earlier.
    if (earliest >= start)
        start = earliest;
    const qint64 previousEnd = start - 1;
    const qint64 previousStart = previousEnd + offset;
    const bool previousExists = earliest <= previousStart;
    const QString startKey = dayKeyText(start);
    const QString endKey = dayKeyText(end);
    const QString previousStartKey = dayKeyText(previousStart);
    const QString previousEndKey = dayKeyText(previousEnd);

    ConversionCache money(in.table);
    std::set<std::size_t> unconvertedCodes;
    std::set<std::size_t> previousCodes; // of the previous period's sales
    QSet<QString> unconverted;
    StoredTextCache<std::size_t> appIndex;
    std::vector<AppSums> apps;
    StoredTextCache<std::size_t> countryIndex;
    QStringList countries;
    // The reference points into the vector, and a later call for a new app may move its elements,
    // so it must not be kept across another appOf call.
    const auto appOf = [&](const QString& id) -> AppSums& {
        const std::size_t index = appIndex.get(id, [&](const QString& text) {
            AppSums sums;
            sums.id = text;
            apps.push_back(std::move(sums));
            return apps.size() - 1;
        });
        return apps[index];
    };
    // A failed conversion is recorded for the whole result even when no app is passed, so the
    // overall list of unconverted currencies also covers the previous period, while an app's own
    // list covers just the current one.
    const auto convert = [&](double amount, const QString& currency, qint64 day, AppSums* app = nullptr) {
        const std::size_t index = money.indexOf(currency);
        const std::optional<double> converted = money.convertAt(amount, index, day);
        if (!converted) {
            unconvertedCodes.insert(money.codeIndex(index));
            if (app)
                app->unconvertedCodes.insert(money.codeIndex(index));
        }
        return converted;
    };

    if (previousExists) {
        const auto [begin, stop] = window(in.sales, previousStart, previousEnd);
        for (auto it = begin; it != stop; ++it) {
            const SalesRow& row = *it->second;
            // An app seen only here gets an entry without row flags: it adds to the previous
            // totals but receives no table row unless the period itself has downloads or proceeds
            // for it.
            if (isFirstTimeDownload(row.productType.text())) {
                AppSums& app = appOf(row.appleID);
                app.previousDownloads += row.grossUnits();
            }
            if (row.proceeds != 0) {
                AppSums& app = appOf(row.appleID);
                if (const auto amount = convert(row.proceeds, row.currency, it->first)) {
                    app.previousProceeds += *amount;
                } else {
                    app.previousLeavesOut = true;
                    previousCodes.insert(money.codeIndex(money.indexOf(row.currency)));
                }
            }
        }
    }

    {
        const auto [begin, stop] = window(in.sales, start, end);
        for (auto it = begin; it != stop; ++it) {
            const SalesRow& row = *it->second;
            const bool download = isFirstTimeDownload(row.productType.text());
            // Rows with none of these figures are skipped before appOf and the country lookup, so
            // they create no entries.
            if (!download && row.proceeds == 0 && row.refundProceeds == 0)
                continue;
            AppSums& app = appOf(row.appleID);
            std::size_t country = 0;
            const bool hasCountry = !row.country.isEmpty();
            if (hasCountry) {
                country = countryIndex.get(row.country, [&](const QString& text) {
                    countries.append(text);
                    return std::size_t(countries.size() - 1);
                });
            }
            if (download) {
                const qint64 units = row.grossUnits();
                app.hasDownloads = true;
                app.downloads += units;
                if (hasCountry)
                    addAt(app.downloadsByCountry, country, double(units));
            }
            if (row.proceeds != 0) {
                // An app whose sales have no rate still sold in the period.
                app.hasProceeds = true;
                if (const auto amount = convert(row.proceeds, row.currency, it->first, &app)) {
                    app.proceeds += *amount;
                    if (hasCountry)
                        addAt(app.proceedsByCountry, country, *amount);
                }
            }
            // The sign is turned, so a stored -3 adds 3 to the refunds. A currency without a rate
            // lands in the app's general list as well as in the refund list, and an entry in the
            // general list is enough to switch the markets to downloads.
            if (row.refundProceeds != 0) {
                if (const auto amount = convert(-row.refundProceeds, row.currency, it->first, &app))
                    app.refunds += *amount;
                else
                    app.refundCodes.insert(money.codeIndex(money.indexOf(row.currency)));
            }
        }
    }

    const QHash<QString, double> sessions = Overview::sessionsPerDay(startKey, endKey, *in.sessionRows);
    const QHash<QString, double> previousSessions =
        Overview::sessionsPerDay(previousStartKey, previousEndKey, *in.sessionRows);

    std::vector<const AppSums*> withRows;
    // Apps with only refunds in the period get no row. From here on the vector must not grow,
    // since the collected pointers refer to its elements.
    for (const AppSums& app : apps) {
        if (app.hasDownloads || app.hasProceeds)
            withRows.push_back(&app);
    }
    // Sorting by id first makes ties settle by id in the stable sort by proceeds further down,
    // instead of following the order of the sales rows.
    std::sort(withRows.begin(), withRows.end(), [](const AppSums* a, const AppSums* b) { return a->id < b->id; });
    for (const AppSums* app : withRows) {
        Overview::AppRow row;
        row.id = app->id;
        row.name = in.names.value(app->id, app->id);
        row.downloads = app->downloads;
        row.proceeds = app->proceeds;
        row.refunds = app->refunds;
        if (const RatingSnapshot* rating = in.latestRating.value(app->id)) {
            row.rating = rating->average;
            row.ratingCount = rating->count;
        }
        for (std::size_t code : app->unconvertedCodes)
            row.unconverted.append(money.codes()[qsizetype(code)]);
        std::sort(row.unconverted.begin(), row.unconverted.end());
        for (std::size_t code : app->refundCodes)
            row.refundsUnconverted.append(money.codes()[qsizetype(code)]);
        std::sort(row.refundsUnconverted.begin(), row.refundsUnconverted.end());
        // Shares of proceeds that leave some out would misplace the markets.
        row.marketsByProceeds = row.proceeds > 0 && row.unconverted.isEmpty();
        // An app that earned nothing, or has a currency without a rate, shows its markets by
        // downloads.
        row.markets = Overview::topMarkets(
            countryTable(row.marketsByProceeds ? app->proceedsByCountry : app->downloadsByCountry, countries));
        if (previousExists) {
            // A change against part of the previous proceeds would be no change of the app's.
            if (!app->previousLeavesOut)
                row.previousProceeds = app->previousProceeds;
            row.previousDownloads = app->previousDownloads;
        }
        if (const auto it = sessions.constFind(app->id); it != sessions.cend())
            row.sessionsPerDay = it.value();
        if (const auto it = previousSessions.constFind(app->id); it != previousSessions.cend())
            row.previousSessionsPerDay = it.value();
        result.apps.append(std::move(row));
    }
    Overview::sortByProceeds(result.apps);

    QString snapshotDay;
    QString previousSnapshotDay;
    for (const auto& day : *in.subscriptionDays) {
        // The newest snapshot up to the period's end is used, even from before its start, whereas
        // the previous one must lie inside the previous period. An empty string sorts before a day
        // key, so the first match is taken.
        if (day->day <= endKey && day->day > snapshotDay)
            snapshotDay = day->day;
        if (previousExists && day->day >= previousStartKey && day->day <= previousEndKey &&
            day->day > previousSnapshotDay)
            previousSnapshotDay = day->day;
    }
    if (!snapshotDay.isEmpty()) {
        // Each snapshot names what its own monthly proceeds leave out; the period's list takes both.
        const auto sortedCodes = [&unconverted](const QSet<QString>& codes) {
            unconverted.unite(codes);
            QStringList list(codes.cbegin(), codes.cend());
            std::sort(list.begin(), list.end());
            return list;
        };
        Overview::Subscriptions subscriptions;
        subscriptions.day = snapshotDay;
        QSet<QString> leftOut;
        std::tie(subscriptions.paying, subscriptions.monthly) =
            Overview::subscriptionsOn(snapshotDay, *in.subscriptionDays, *in.table, leftOut);
        subscriptions.unconverted = sortedCodes(leftOut);
        for (const auto& event : *in.subscriptionEvents) {
            if (event->day < startKey || event->day > endKey)
                continue;
            // Event names are matched by their beginning; names that start otherwise change
            // neither figure.
            if (event->event.startsWith(u"Subscribe") || event->event.startsWith(u"Paid Subscription from"))
                subscriptions.new_ += event->quantity;
            else if (event->event.startsWith(u"Cancel"))
                subscriptions.cancelled += event->quantity;
        }
        if (!previousSnapshotDay.isEmpty()) {
            Overview::Subscriptions::Previous previous;
            previous.day = previousSnapshotDay;
            QSet<QString> previousLeftOut;
            std::tie(previous.paying, previous.monthly) =
                Overview::subscriptionsOn(previousSnapshotDay, *in.subscriptionDays, *in.table, previousLeftOut);
            previous.unconverted = sortedCodes(previousLeftOut);
            subscriptions.previous = previous;
        }
        result.subscriptions = subscriptions;
    }

    result.periodLabel = Overview::rangeLabel(startKey, endKey);
    if (previousExists) {
        Overview::Previous previous;
        previous.label = Overview::rangeLabel(previousStartKey, previousEndKey);
        // Goes over the collected apps rather than the table rows, so an app that sold only in the
        // previous period still counts in its totals.
        for (const AppSums& app : apps) {
            previous.proceeds += app.previousProceeds;
            previous.downloads += app.previousDownloads;
            // The app had sales without a rate and a converted sum of 0; its downloads stay in the
            // previous total and are also summed apart.
            if (app.previousLeavesOut && app.previousProceeds == 0) {
                previous.noneConverted.append(app.id);
                previous.noneConvertedDownloads += app.previousDownloads;
            }
        }
        std::sort(previous.noneConverted.begin(), previous.noneConverted.end());
        for (std::size_t code : previousCodes)
            previous.unconverted.append(money.codes()[qsizetype(code)]);
        std::sort(previous.unconverted.begin(), previous.unconverted.end());
        result.previous = previous;
    }
    // The set already holds the subscriptions' codes, so a currency that found no rate in both
    // sales and subscriptions is listed once.
    for (std::size_t code : unconvertedCodes)
        unconverted.insert(money.codes()[qsizetype(code)]);
    result.unconverted = QStringList(unconverted.cbegin(), unconverted.cend());
    std::sort(result.unconverted.begin(), result.unconverted.end());
    return result;
}

} // namespace

PortfolioOverview PortfolioOverview::compute(Period period, const Rows<TrackedApp>& apps, const Rows<SalesRow>& sales,
                                             const Rows<RatingSnapshot>& ratings,
                                             const Rows<SubscriptionDay>& subscriptionDays,
                                             const Rows<SubscriptionEvent>& subscriptionEvents,
                                             const Rows<DailyBreakdown>& sessionRows, const FX::RateTable& table,
                                             const QString& today)
{
    return computeOne(period,
                      prepare(apps, sales, ratings, subscriptionDays, subscriptionEvents, sessionRows, table, today));
}

QHash<Period, PortfolioOverview> PortfolioOverview::computeAll(const Rows<TrackedApp>& apps,
                                                               const Rows<SalesRow>& sales,
                                                               const Rows<RatingSnapshot>& ratings,
                                                               const Rows<SubscriptionDay>& subscriptionDays,
                                                               const Rows<SubscriptionEvent>& subscriptionEvents,
                                                               const Rows<DailyBreakdown>& sessionRows,
                                                               const FX::RateTable& table, const QString& today)
{
    // The rows are sorted and the ratings picked once here; each period then reads the same inputs
    // without changing them.
    const Inputs in = prepare(apps, sales, ratings, subscriptionDays, subscriptionEvents, sessionRows, table, today);
    QHash<Period, PortfolioOverview> result;
    for (Period period : allPeriods())
        result.insert(period, computeOne(period, in));
    return result;
}

QHash<QString, double> PortfolioOverview::sessionsPerDay(const QString& first, const QString& last,
                                                         const Rows<DailyBreakdown>& rows)
{
    QHash<QString, double> sums;
    QSet<QString> days;
    for (const auto& row : rows) {
        if (row->metric != u"sessions.version" || row->day < first || row->day > last)
            continue;
        // Days are counted across all apps, so the averages share one divisor. With rows on 5
        // different days, an app with 50 sessions on two of them gets 10, not 25.
        days.insert(row->day);
        sums[row->appleID] += double(row->count);
    }
    if (days.isEmpty())
        return {};
    for (auto it = sums.begin(); it != sums.end(); ++it)
        it.value() /= double(days.size());
    return sums;
}

std::pair<qint64, double> PortfolioOverview::subscriptionsOn(const QString& day, const Rows<SubscriptionDay>& rows,
                                                              const FX::RateTable& table,
                                                              QSet<QString>& unconverted)
{
    qint64 paying = 0;
    double monthly = 0;
    for (const auto& row : rows) {
        if (row->day != day)
            continue;
        // Subscribers count even when the proceeds of their row find no rate, so paying and
        // monthly can cover different rows.
        paying += row->active + row->paidOffers;
        if (const auto amount = FX::convert(row->monthlyProceeds, row->currency, row->day, table))
            monthly += *amount;
        else
            unconverted.insert(row->currency.trimmed().toUpper());
    }
    return {paying, monthly};
}

QString PortfolioOverview::rangeLabel(const QString& first, const QString& last)
{
    if (first == last)
        return screenDate(last);
    return screenDateRange(first, last);
}

QList<PortfolioOverview::Market> PortfolioOverview::topMarkets(const QHash<QString, double>& amounts)
{
    double total = 0;
    // Negative amounts stay out of the total, so the shares of the positive ones add up to 1.
    // Amounts of 60, 36 and 4 give 0.60, 0.36 and 0.04, and the last falls under the limit of 5%.
    for (double amount : amounts) {
        if (amount > 0)
            total += amount;
    }
    if (!(total > 0))
        return {};
    QList<Market> markets;
    // Ascending codes first, so that the stable sort leaves equal shares in code order.
    QStringList countries = amounts.keys();
    std::sort(countries.begin(), countries.end());
    for (const QString& country : countries) {
        const double share = amounts.value(country) / total;
        if (share >= 0.05)
            markets.append({country, share});
    }
    std::stable_sort(markets.begin(), markets.end(),
                     [](const Market& a, const Market& b) { return a.share > b.share; });
    // Cutting after the sort keeps the five largest; their shares are not scaled up for the
    // markets dropped.
    if (markets.size() > 5)
        markets.resize(5);
    return markets;
}

void PortfolioOverview::sortByProceeds(QList<AppRow>& rows)
{
    // Rows rank by their converted proceeds, also those that leave unconverted sales out: the
    // apps table marks what each leaves out.
    std::stable_sort(rows.begin(), rows.end(), [](const AppRow& a, const AppRow& b) { return a.proceeds > b.proceeds; });
}

namespace {

void addCodes(QStringList& codes, const PortfolioOverview::AppRow& row)
{
    for (const QString& code : row.unconverted)
        addUnconverted(codes, code);
}

// " (leaves out …)" for the currencies the proceeds leave out; empty when none.
QString leavingOut(const QStringList& codes)
{
    return codes.isEmpty() ? QString() : QStringLiteral(" (") + leavesOutNote(codes) + u')';
}

} // namespace

// Prefers a comparison of earnings per download and falls back to the share of the top app. The
// rows must already be sorted by proceeds, since the first one is taken as the top earner.
QString PortfolioOverview::headline(const QList<AppRow>& rows)
{
    const QString notEnough = QStringLiteral("Not enough sales data for an overview yet.");
    if (rows.isEmpty())
        return notEnough;
    // The figures are the converted proceeds; a sentence that rests on any that leave unconverted
    // sales out names them.
    const AppRow* best = nullptr;
    double bestValue = 0;
    for (const AppRow& row : rows) {
        // At least 30 downloads are required, so a single purchase among a handful of downloads
        // cannot win. On a tie the earlier row stays.
        if (row.downloads < 30 || !(row.proceeds > 0))
            continue;
        const double value = row.proceeds / double(row.downloads);
        if (!best || value > bestValue) {
            best = &row;
            bestValue = value;
        }
    }
    if (best) {
        const AppRow* most = &rows.first();
        for (const AppRow& row : rows) {
            if (row.downloads > most->downloads)
                most = &row;
        }
        if (best->id != most->id && most->downloads > 0) {
            const double mostValue = most->proceeds / double(most->downloads);
            // The limit of 1.5 means the rounded ratio is at least 2. With 4.20 against 1.50 per
            // download the ratio is 2.8 and reads as 3×. If the app with the most downloads earned
            // nothing, there is no ratio to state and the share sentence follows.
            if (mostValue > 0 && bestValue / mostValue >= 1.5) {
                const qint64 ratio = qint64(roundHalfAway(bestValue / mostValue));
                QStringList codes;
                addCodes(codes, *best);
                addCodes(codes, *most);
                return best->name + QStringLiteral(" earns ") + QString::number(ratio) +
                       QStringLiteral("× more per download than ") + most->name + leavingOut(codes) + u'.';
            }
        }
    }
    // Refunded sales can leave a row below zero; counting only the rows that earned keeps the
    // share at or below 100%.
    double total = 0;
    QStringList codes;
    for (const AppRow& row : rows) {
        if (row.proceeds > 0)
            total += row.proceeds;
        addCodes(codes, row);
    }
    if (!(total > 0))
        return notEnough;
    const qint64 percent = qint64(roundHalfAway(rows.first().proceeds / total * 100));
    return rows.first().name + QStringLiteral(" brings ") + QString::number(percent) +
           QStringLiteral("% of your revenue") + leavingOut(codes) + u'.';
}

} // namespace qf
