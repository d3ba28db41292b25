/*
 * Folds sales rows into one lifetime per app and one table of first-time downloads per day.
 * buildLifetime makes a single pass over the rows, adds up units and converted money, and then
 * copies each day's unconverted currencies into the daily series. completeLifetime works on the
 * entries that pass created and fills in subscriptions, markets and analytics sources from data
 * grouped by app. The product type tests decide which rows count as downloads or installs.
 */
#include "insight/Lifetime.h"

#include "insight/ConversionCache.h"
#include "store/DayKey.h"

#include <algorithm>
#include <optional>

namespace qf {

namespace {

struct ReadDay
{
    QDateTime date;
    qint64 number = 0;
};

} // namespace

bool isFirstTimeDownload(QStringView productType)
{
    // The "1" is a prefix, so "1F" matches too, while "F1" has to match in full.
    return productType.startsWith(u'1') || productType == u"F1";
}

bool isInstall(QStringView productType)
{
    return isFirstTimeDownload(productType) || productType.startsWith(u'3');
}

void addUnconverted(QStringList& codes, const QString& code)
{
    // The binary search relies on the list being sorted, and inserting at its result keeps it so:
    // "EUR" goes between "CHF" and "USD", and a second "EUR" changes nothing.
    const auto at = std::lower_bound(codes.begin(), codes.end(), code);
    if (at == codes.end() || *at != code)
        codes.insert(at, code);
}

QHash<QString, Lifetime> buildLifetime(const Rows<SalesRow>& rows, const FX::RateTable& table)
{
    QHash<QString, Lifetime> result;
    // Each distinct key is read once per call; stores repeat few days over many rows.
    QHash<QString, std::optional<ReadDay>> days;
    ConversionCache converter(&table);

    for (const auto& row : rows) {
        auto cached = days.find(row->day);
        if (cached == days.end()) {
            // An empty optional is cached as well, so a key that doesn't parse is tried once and
            // its other rows are skipped cheaply.
            std::optional<ReadDay> read;
            if (const std::optional<QDateTime> date = dayFormatter().parse(row->day.text()))
                read = ReadDay{*date, dayNumber(row->day.text())};
            cached = days.insert(row->day, read);
        }
        if (!cached.value())
            continue;
        const ReadDay& day = *cached.value();

        auto entry = result.find(row->appleID);
        if (entry == result.end()) {
            entry = result.insert(row->appleID, Lifetime{});
            entry->firstDay = row->day;
        } else if (row->day < entry->firstDay) {
            entry->firstDay = row->day;
        }
        Lifetime& lifetime = entry.value();

        const qint64 gross = row->grossUnits();
        if (isFirstTimeDownload(row->productType.text())) {
            lifetime.downloads += gross;
            // The subscript creates the day's entry, so a download row puts its day into the
            // series even when its proceeds find no rate.
            lifetime.daily[day.date].downloads += gross;
            if (!row->country.isEmpty())
                lifetime.countries[row->country] += gross;
        }
        if (isInstall(row->productType.text()))
            lifetime.installs += gross;
        // Both parts are needed: a free download has units but no proceeds. The test comes before
        // conversion, so a sale in a currency without a rate still sets the first sale day.
        const bool sale = row->proceeds > 0 && row->units >= 1;
        if (sale && (lifetime.firstSaleDay.isEmpty() || row->day < lifetime.firstSaleDay))
            lifetime.firstSaleDay = row->day;
        // A NaN is not 0 and goes to the converter like any amount.
        if (!(row->proceeds == 0)) {
            if (const std::optional<double> converted =
                    converter.convert(row->proceeds, row->currency, day.number)) {
                lifetime.proceeds += *converted;
                lifetime.daily[day.date].proceeds += *converted;
            } else {
                // The code is noted twice, once for the whole life and once for the day, whose
                // list addUnconverted keeps sorted.
                const QString& code = converter.code(row->currency);
                lifetime.unconverted.insert(code);
                addUnconverted(lifetime.unconvertedDays[day.date], code);
            }
        }
    }
    // A day whose proceeds all found no rate has no entry, so charts leave a gap there; a day
    // with one names what its proceeds leave out.
    for (Lifetime& lifetime : result) {
        // This waits until all rows are read, because a later row can still create the day's
        // entry. It uses find, since a subscript would add the very days that must stay out.
        for (auto it = lifetime.unconvertedDays.cbegin(); it != lifetime.unconvertedDays.cend(); ++it) {
            if (const auto entry = lifetime.daily.find(it.key()); entry != lifetime.daily.end())
                entry->unconverted = it.value();
        }
    }
    return result;
}

QHash<QString, DayTable> firstDownloadsByDay(const Rows<SalesRow>& rows)
{
    QHash<QString, DayTable> result;
    for (const auto& row : rows) {
        const qint64 gross = row->grossUnits();
        // Rows without units are dropped before the subscripts below, so they create neither an
        // app nor a day.
        if (gross < 1 || !isFirstTimeDownload(row->productType.text()))
            continue;
        result[row->appleID][row->day] += gross;
    }
    return result;
}

void completeLifetime(QHash<QString, Lifetime>& lifetime,
                      const QHash<QString, SubscriptionSeries>& subscriptions,
                      const QHash<QString, Markets>& markets,
                      const QHash<QString, Rows<DailyBreakdown>>& breakdownsByApp)
{
    for (auto it = lifetime.begin(); it != lifetime.end(); ++it) {
        const QString& appleID = it.key();
        Lifetime& entry = it.value();
        // An app without subscription data gets an empty series, which replaces whatever was
        // there.
        entry.subscriptions = subscriptions.value(appleID);
        const auto market = markets.constFind(appleID);
        entry.markets = market == markets.cend() ? std::nullopt : std::optional<Markets>(*market);

        // Cleared before the early continue, so a repeated call doesn't add counts twice and an
        // app that lost its breakdowns keeps no old sources.
        entry.sources.clear();
        entry.analyticsSince.reset();
        const auto breakdowns = breakdownsByApp.constFind(appleID);
        if (breakdowns == breakdownsByApp.cend())
            continue;
        for (const auto& row : *breakdowns) {
            if (row->metric != u"downloads.source" || row->key.isEmpty())
                continue;
            entry.sources[row->key] += row->count;
            // Ends as the earliest day among the counted rows, whatever their order, and stays
            // empty when no row counts.
            if (!entry.analyticsSince || row->day < *entry.analyticsSince)
                entry.analyticsSince = row->day;
        }
    }
}

} // namespace qf
