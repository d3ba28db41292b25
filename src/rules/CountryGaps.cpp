/*
 * Finds the countries where a second step (buying after a download, downloading after a page view)
 * is taken far less often than elsewhere, and turns up to three of them into one suggestion per
 * app. Both suggest functions split the rows by app, sum counts per country after a cutoff day and
 * pass them through usedGaps() to countryGaps(), which runs testCountry() on each country. A
 * country is measured against the others without itself, so the totals handed in must include its
 * own counts. Gaps come back strongest first: the detail text quotes the first one, while the
 * comparison lists all that are used.
 */
#include "rules/CountryGaps.h"

#include "insight/DecimalText.h"
#include "insight/Formatters.h"
#include "insight/LanguageTexts.h"
#include "insight/ReleaseEvents.h"
#include "insight/RowGroups.h"
#include "rules/ComparisonMetrics.h"
#include "rules/StoreLocales.h"
#include "store/DayKey.h"

#include <unicode/ucurr.h>

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

// The numbers are filled in only as far as the test got: elsewhereRate stays 0 for
// nothingElsewhere and tooFew, and z is computed only for notClear and gap.
struct GapTest {
    GapOutcome outcome = GapOutcome::gap;
    double elsewhereRate = 0;
    double z = 0;
};

// Checks run from missing data to weak evidence, and the first that fails names the outcome. For n
// = 200, h = 4, total = 1200, totalSecond = 104 and minimums of 30 and 3: elsewhere has 100 of
// 1000, a rate of 0.1, so 20 are expected here; 0.02 is under half of 0.1, z is 16 / √20 ≈ 3.58,
// and the country is a gap.
GapTest testCountry(qint64 n, qint64 h, qint64 total, qint64 totalSecond, qint64 minimumCount,
                    double minimumExpected)
{
    const qint64 nElse = total - n;
    const qint64 hElse = totalSecond - h;
    // This comes first because nElse is the divisor of the rate below. With hElse at 0 the rate
    // would be 0 too, and no country can fall short of that.
    if (nElse <= 0 || hElse <= 0)
        return {GapOutcome::nothingElsewhere};
    if (n < minimumCount)
        return {GapOutcome::tooFew};
    // The expected count is what this country would have at the rate of the others. A large n
    // alone isn't enough: 1000 at a rate of 0.001 expects just 1, too few to tell a shortfall from
    // chance.
    const double elsewhereRate = double(hElse) / double(nElse);
    const double expected = elsewhereRate * double(n);
    if (expected < minimumExpected)
        return {GapOutcome::tooFewExpected, elsewhereRate};
    // Exactly half is not a gap. The negated form also sends a NaN (0 / 0, possible only if both
    // minimums let n = 0 through) to notUnderHalf instead of on to the next test.
    if (!(elsewhereRate * 0.5 > double(h) / double(n)))
        return {GapOutcome::notUnderHalf, elsewhereRate};
    // The shortfall in units of √expected, the spread of a Poisson count with that mean. With 3
    // expected and none seen z is 1.73, not clear; with 5 expected and none seen it is 2.24, a
    // gap. From 16 expected on, being under half already puts z above 2, so this test decides only
    // for smaller counts.
    const double z = (expected - double(h)) / std::sqrt(expected);
    if (!(z > 2))
        return {GapOutcome::notClear, elsewhereRate, z};
    return {GapOutcome::gap, elsewhereRate, z};
}

// The first rows of the test; nothing when no country is flagged.
QList<CountryGap> usedGaps(const RegionCounts& first, const RegionCounts& second, qint64 total, qint64 totalSecond,
                           qint64 minimumCount, double minimumExpected)
{
    // countryGaps() sorts by z, so these are the three clearest gaps; mid() gives fewer when there
    // are fewer.
    return countryGaps(first, second, total, totalSecond, minimumCount, minimumExpected).mid(0, 3);
}

qint64 sum(const RegionCounts& counts)
{
    // Stays 0 for empty counts, which testCountry() then answers with nothingElsewhere.
    qint64 total = 0;
    for (const qint64 count : counts)
        total += count;
    return total;
}

// A three-letter ISO 4217 code, in any case; ICU reads longer texts by their first three letters.
bool isCurrencyCode(const QString& code)
{
    return code.size() == 3 && std::all_of(code.cbegin(), code.cend(), [](QChar c) {
               return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
           });
}

// Keeps the order of the rows, so the strongest gap is named first in the sentence built from it.
QStringList countryNames(const QList<CountryGap>& rows, const icu::Locale& locale)
{
    QStringList names;
    for (const CountryGap& row : rows)
        names.append(regionName(row.region, locale));
    return names;
}

// The fallback covers only an app missing from the map; a name stored as empty is returned empty.
QString appNameOf(const QMap<QString, QString>& appNames, const QString& appleID)
{
    return appNames.value(appleID, QStringLiteral("your app"));
}

// The first two tables are keyed by country and feed the gap test; the last two are keyed by
// product identifier and serve only to choose and name the product in the texts.
struct PurchaseTables {
    RegionCounts downloads;
    RegionCounts buyers;
    QHash<QString, qint64> productUnits;
    QHash<QString, QString> productNames;
};

PurchaseTables purchaseTables(const Rows<SalesRow>& rows, const QString& cutoff)
{
    PurchaseTables tables;
    for (const auto& row : rows) {
        // Days are compared as text and the cutoff day itself is left out: with a cutoff 90 days
        // before today, today and the 89 days before it count.
        if (!(row->day > cutoff) || row->country.isEmpty())
            continue;
        if (row->productType.text().startsWith(QLatin1Char('1')) || row->productType == QLatin1String("F1"))
            tables.downloads[row->country] += row->units + row->refundUnits;
        // Independent of the download check above, so one row may add to both tables. Rows that
        // brought no proceeds are not purchases here, and a paid app's own price is kept out
        // because the suggestion is about what is bought after the download.
        if (revenueSource(row->productType.text()) != RevenueSource::paidApp && row->proceeds > 0) {
            // Counted before the product is looked at, so a purchase without an identifier still
            // weighs in the country's rate.
            tables.buyers[row->country] += row->grossUnits();
            // A row without a product identifier buys nothing that can be named.
            if (row->product.isEmpty())
                continue;
            tables.productUnits[row->product] += row->grossUnits();
            // A blank name leaves the identifier to name the product.
            if (const QString& label = row->productLabel(); label != row->product)
                tables.productNames.insert(row->product, label);
        }
    }
    return tables;
}

// The product with the most purchase units; of equal ones the smaller identifier.
std::optional<QString> bestSellingProduct(const QHash<QString, qint64>& units)
{
    // A QHash has no fixed order, so the tie rule is what keeps the answer the same from run to
    // run: for b = 4, a = 4, c = 2 it is a. The !best test takes the first entry whatever its
    // count, so only an empty table gives nothing.
    std::optional<QString> best;
    qint64 most = 0;
    for (auto it = units.cbegin(); it != units.cend(); ++it) {
        if (!best || it.value() > most || (it.value() == most && it.key() < *best)) {
            best = it.key();
            most = it.value();
        }
    }
    return best;
}

// Gives nothing unless the app has at least 5 purchase units in all and at least one country
// passes the gap test. Downloads are the first count and purchases the second, so n and h of a gap
// are those two.
std::optional<Suggestion> priceCountry(const Rows<SalesRow>& rows, const QString& cutoff, const QString& appName,
                                       const PriceHistory& iapPrices, const NextPrices& iapPricesNext,
                                       const icu::Locale& locale)
{
    const PurchaseTables tables = purchaseTables(rows, cutoff);
    const qint64 buyers = sum(tables.buyers);
    if (buyers < 5)
        return std::nullopt;
    // A country needs 30 downloads, and 3 purchases expected at the rate of the others, before it
    // is judged.
    const QList<CountryGap> used = usedGaps(tables.downloads, tables.buyers, sum(tables.downloads), buyers, 30, 3);
    if (used.isEmpty())
        return std::nullopt;

    // Nothing when no purchase row had an identifier. The texts then say "your purchase", and the
    // labels below carry no price.
    const std::optional<QString> productID = bestSellingProduct(tables.productUnits);
    const QString product = productID ? tables.productNames.value(*productID, *productID)
                                      : QStringLiteral("your purchase");
    const CountryGap& first = used.first();
    const QString country = regionName(first.region, locale);
    // One label per gap at the same index as in used; the comparison loop below relies on that.
    QStringList labels;
    for (const CountryGap& row : used)
        labels.append(countryPriceLabel(row.region, productID, iapPrices, iapPricesNext, locale));

    Suggestion suggestion;
    suggestion.kind = Suggestion::Kind::monetize;
    suggestion.key = QStringLiteral("monetize.priceCountry");
    suggestion.title = used.size() == 1 ? QStringLiteral("People in ") + country + QStringLiteral(" download but rarely buy")
                                        : QStringLiteral("In ") + QString::number(used.size())
                                              + QStringLiteral(" countries people download but rarely buy");
    // Rates are fractions, so they are multiplied by 100: 4 of 200 against 0.1 reads as 2 of every
    // 100 against 10. Dividing by n is fine because a gap has at least the minimum count.
    suggestion.detail =
        QStringLiteral("In ") + country + QStringLiteral(", ")
        + compactDecimal(double(first.h) / double(first.n) * 100, locale)
        + QStringLiteral(" of every 100 people who downloaded bought something over the last 90 days, against ")
        + compactDecimal(first.elsewhereRate * 100, locale)
        + QStringLiteral(" elsewhere. App Store prices are set per country, and a price that's normal in one country "
                         "can be a lot in another; a lower price there may help more people buy.");
    suggestion.next = QStringLiteral("Try a lower price for ") + product + QStringLiteral(" in ")
                      + andListText(countryNames(used, locale), locale) + QLatin1Char('.');
    suggestion.steps = QStringList{
        QStringLiteral("Open App Store Connect › ") + appName + QStringLiteral(" › Monetization › ") + product
            + QStringLiteral(" › Price Schedule."),
        QStringLiteral("Set a lower price for ") + andListText(labels, locale)
            + QStringLiteral(": pick a country and choose its own price instead of the automatic one."),
        QStringLiteral("Quillfen sees the new price at the next sync and compares buyers per 100 downloads there from "
                       "that day."),
    };
    suggestion.alternative = QStringLiteral("If the price there is already local, the reason may be something else, "
                                            "such as a page not in their language.");
    // The first title belongs to the metric's before value and the second to its after value, so
    // the rate elsewhere must be passed first.
    Brain::Comparison comparison{QStringLiteral("Everywhere else"), QStringLiteral("In that country"), {}};
    for (qsizetype i = 0; i < used.size(); ++i) {
        const CountryGap& row = used.at(i);
        comparison.metrics.append(countMetric(labels.at(i) + QStringLiteral(": buyers per 100 downloads (")
                                                  + QString::number(row.n) + QStringLiteral(" downloads)"),
                                              row.elsewhereRate * 100, double(row.h) * 100 / double(row.n), true,
                                              locale));
        suggestion.subject.append(row.region);
    }
    suggestion.comparison = comparison;
    // z is capped at 5 so that one huge country can't outrank everything. As a gap has z above 2,
    // the score lies above 1.4 and reaches at most 2; z = 3 gives 1.6.
    suggestion.score = std::min(5.0, first.z) / 5 + 1;
    return suggestion;
}

// The App Store language of the region's likely language (English where the store has none) and
// its name.
std::pair<QString, QString> storeLanguageAndName(const QString& region, const icu::Locale& locale)
{
    // The code is what page languages are matched against; the name is only for the texts.
    const QString code = storeLanguageOfRegion(region).value_or(QStringLiteral("en"));
    return {code, languageName(code, locale)};
}

// Page views are the first count and downloads the second. The page languages do not decide
// whether a country is flagged; they only shape the facts and the steps.
std::optional<Suggestion> conversionCountry(const Rows<DailyBreakdown>& rows, const QString& cutoff,
                                            const QSet<QString>& pageLanguages, const QString& appName,
                                            const icu::Locale& locale)
{
    RegionCounts views;
    RegionCounts downloads;
    for (const auto& row : rows) {
        if (!(row->day > cutoff) || row->key.isEmpty())
            continue;
        // Rows of other metrics are passed over, so the breakdowns may come in mixed.
        if (row->metric == QLatin1String("pageViews.territory"))
            views[row->key] += row->count;
        else if (row->metric == QLatin1String("downloads.territory"))
            downloads[row->key] += row->count;
    }
    // Downloads of countries without page views are left out.
    qint64 downloadsWithViews = 0;
    // Such downloads would raise the rate elsewhere without adding views to it. With views US
    // 4000, DE 1000 and downloads US 400, DE 10, FR 90, the total is 410, so DE is held against
    // 400 / 4000 = 0.1 and not 490 / 4000.
    for (auto it = views.cbegin(); it != views.cend(); ++it)
        downloadsWithViews += downloads.value(it.key(), 0);
    const QList<CountryGap> used = usedGaps(views, downloads, sum(views), downloadsWithViews, 100, 5);
    if (used.isEmpty())
        return std::nullopt;

    const CountryGap& first = used.first();
    const QString country = regionName(first.region, locale);
    // Each gap gets a fact, but a missing language is listed once even when several of the
    // countries share it.
    QList<Brain::Fact> facts;
    QStringList missing;
    for (const CountryGap& row : used) {
        const auto [code, language] = storeLanguageAndName(row.region, locale);
        const bool covered = pageLanguages.contains(code);
        facts.append({regionName(row.region, locale),
                      covered ? QStringLiteral("page in ") + language
                              : QStringLiteral("no ") + language + QStringLiteral(" page"),
                      covered});
        if (!covered && !missing.contains(language))
            missing.append(language);
    }
    // The gaps come in order of strength; sorting gives the languages an order that doesn't shift
    // with the numbers. It goes by character code, not by the rules of the locale.
    std::sort(missing.begin(), missing.end());

    Suggestion suggestion;
    suggestion.kind = Suggestion::Kind::localization;
    suggestion.key = QStringLiteral("conversion.country");
    suggestion.title = used.size() == 1
                           ? QStringLiteral("People in ") + country + QStringLiteral(" look at your page but rarely download")
                           : QStringLiteral("In ") + QString::number(used.size())
                                 + QStringLiteral(" countries people look at your page but rarely download");
    suggestion.detail =
        QStringLiteral("In ") + country + QStringLiteral(", ")
        + compactDecimal(double(first.h) / double(first.n) * 100, locale)
        + QStringLiteral(" of every 100 people who opened your App Store page downloaded the app over the last 90 "
                         "days, against ")
        + compactDecimal(first.elsewhereRate * 100, locale)
        + QStringLiteral(" elsewhere. Something on the page doesn't work for them: often the language, or screenshots "
                         "with text they can't read.");
    suggestion.next = QStringLiteral("Look at your page for ") + country + QStringLiteral(" as a visitor would.");
    // The visit is suggested for the strongest country alone, while the languages to add below
    // come from all the countries used.
    QStringList steps{
        QStringLiteral("Open your page for ") + country + QStringLiteral(" as a visitor would (App Store Connect › ")
        + appName + QStringLiteral(" › your version › ") + storeLanguageAndName(first.region, locale).second
        + QStringLiteral(") and look at the name, subtitle and first three screenshots: that's what people decide "
                         "on."),
    };
    // Left out when each country's language already has a page; the screenshots are then the next
    // thing to look at.
    if (!missing.isEmpty()) {
        steps.append(QStringLiteral("Add a page in ") + andListText(missing, locale)
                     + QStringLiteral(": people there now see one in another language."));
    }
    steps.append(QStringLiteral("If the screenshots show text in another language, replace them with ones in theirs."));
    steps.append(QStringLiteral("Quillfen compares downloads per page view there after the change goes live."));
    suggestion.steps = steps;
    Brain::Comparison comparison{QStringLiteral("Everywhere else"), QStringLiteral("In that country"), {}};
    for (const CountryGap& row : used) {
        comparison.metrics.append(countMetric(regionName(row.region, locale)
                                                  + QStringLiteral(": downloads per 100 page views (")
                                                  + QString::number(row.n) + QStringLiteral(" views)"),
                                              row.elsewhereRate * 100, double(row.h) * 100 / double(row.n), true,
                                              locale));
        suggestion.subject.append(row.region);
    }
    suggestion.comparison = comparison;
    suggestion.facts = facts;
    // Same cap as for prices but from a higher base: z = 3 gives 2.1 here against 1.6 there, so of
    // two equally clear gaps the one on the page scores higher.
    suggestion.score = std::min(5.0, first.z) / 5 + 1.5;
    return suggestion;
}

} // namespace

GapOutcome countryGapOutcome(qint64 n, qint64 h, qint64 total, qint64 totalSecond, qint64 minimumCount,
                             double minimumExpected)
{
    // Runs the same test as countryGaps(), so the reason given for a country can't disagree with
    // whether it is listed.
    return testCountry(n, h, total, totalSecond, minimumCount, minimumExpected).outcome;
}

QList<CountryGap> countryGaps(const RegionCounts& first, const RegionCounts& second, qint64 total,
                              qint64 totalSecond, qint64 minimumCount, double minimumExpected)
{
    // Only regions of the first count are tested; one that appears in the second alone has no n to
    // build a rate on. Sorting the names here settles the order of equal z values later.
    QStringList regions = first.keys();
    std::sort(regions.begin(), regions.end());
    QList<CountryGap> gaps;
    for (const QString& region : std::as_const(regions)) {
        const qint64 n = first.value(region);
        // A country with no second count is the clearest kind of gap, so it goes in as 0 and is
        // not skipped.
        const qint64 h = second.value(region, 0);
        const GapTest test = testCountry(n, h, total, totalSecond, minimumCount, minimumExpected);
        if (test.outcome == GapOutcome::gap)
            gaps.append({region, n, h, test.elsewhereRate, test.z});
    }
    // Must be stable: gaps of equal z keep the alphabetical order of their regions, so which three
    // are used doesn't vary.
    std::stable_sort(gaps.begin(), gaps.end(), [](const CountryGap& a, const CountryGap& b) { return a.z > b.z; });
    return gaps;
}

// Gives the bare country name whenever some part of the price is missing or unreadable, so a
// caller can always put the result in a sentence. Otherwise the form is "country (now price)",
// with "until date" added when a next price is known.
QString countryPriceLabel(const QString& region, const std::optional<QString>& productID, const PriceHistory& iapPrices,
                          const NextPrices& iapPricesNext, const icu::Locale& locale)
{
    const QString country = regionName(region, locale);
    if (!productID)
        return country;
    // An unknown product or region gives an empty list here, not an error. The last entry is taken
    // as the current price, so the history must be in order with the newest at the end; its second
    // part is the price and its third the currency.
    const QList<QStringList> entries = iapPrices.value(*productID).value(region);
    if (entries.isEmpty() || entries.constLast().size() < 3)
        return country;
    const QStringList& current = entries.constLast();
    const std::optional<double> price = readDecimal(current.at(1));
    const QString& currency = current.at(2);
    // The code must be checked before ICU gets it, since ICU would read a longer text by its first
    // letters and show the price in the wrong currency.
    if (!price || !isCurrencyCode(currency))
        return country;
    UErrorCode status = U_ZERO_ERROR;
    // Decimal places follow the currency, such as 2 for EUR and 0 for JPY. The cast only changes
    // the pointer type, as both sides are 16-bit units, and utf16() ends the text with the zero
    // ICU needs.
    const int32_t places = ucurr_getDefaultFractionDigits(reinterpret_cast<const UChar*>(currency.utf16()), &status);
    if (U_FAILURE(status))
        return country;
    QString suffix;
    const QStringList next = iapPricesNext.value(*productID).value(region);
    // The first part of the next price is the day it takes effect, which is the day the current
    // one ends.
    if (!next.isEmpty() && !next.first().isEmpty())
        suffix = QStringLiteral(" until ") + screenDate(next.first(), currentTime(), locale);
    return country + QStringLiteral(" (now ") + currencyText(currency, places, *price, locale) + suffix
           + QLatin1Char(')');
}

namespace Brain {

QMap<QString, Suggestion> suggestPriceCountry(const Rows<SalesRow>& sales, const QString& today,
                                              const QMap<QString, QString>& appNames, const PriceHistory& iapPrices,
                                              const NextPrices& iapPricesNext, const icu::Locale& locale)
{
    // Worked out once so that all apps are judged over the same days.
    const QString cutoff = shiftDay(today, -90);
    const QHash<QString, Rows<SalesRow>> byApp = salesRowsByApp(sales);
    QMap<QString, Suggestion> result;
    for (auto app = byApp.cbegin(); app != byApp.cend(); ++app) {
        // Apps without a clear gap get no entry, so a missing key means there is nothing to
        // suggest.
        if (auto suggestion = priceCountry(app.value(), cutoff, appNameOf(appNames, app.key()), iapPrices,
                                           iapPricesNext, locale))
            result.insert(app.key(), std::move(*suggestion));
    }
    return result;
}

QMap<QString, Suggestion> suggestConversionCountry(const Rows<DailyBreakdown>& breakdowns,
                                                   const QMap<QString, QSet<QString>>& pageLanguagesByApp,
                                                   const QString& today, const QMap<QString, QString>& appNames,
                                                   const icu::Locale& locale)
{
    const QString cutoff = shiftDay(today, -90);
    const QHash<QString, Rows<DailyBreakdown>> byApp = breakdownsByApp(breakdowns);
    QMap<QString, Suggestion> result;
    for (auto app = byApp.cbegin(); app != byApp.cend(); ++app) {
        // An app without known page languages passes an empty set, and each flagged country's
        // language is then reported as having no page.
        if (auto suggestion = conversionCountry(app.value(), cutoff, pageLanguagesByApp.value(app.key()),
                                                appNameOf(appNames, app.key()), locale))
            result.insert(app.key(), std::move(*suggestion));
    }
    return result;
}

} // namespace Brain
} // namespace qf
