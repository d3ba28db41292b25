/*
 * Computes the measures and texts that describe a release, without keeping any state between
 * calls. Functions that take day tables turn a window into day keys with windowKeys and look each
 * key up; splitsFromTotals, funnelSteps, productPairs and moneyVerdict work on sums that are
 * already made, which lets the release assembly feed them from its own tables. sourceSplits joins
 * the two ways by summing day tables and passing the totals on.
 */
#include "insight/ReleaseMeasures.h"

#include "insight/DaySeries.h"
#include "insight/ReleaseWindow.h"
#include "store/DayKey.h"

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

// Just the word, for texts where the number stands elsewhere; languageCountText writes both.
QString languages(qint64 n)
{
    return n == 1 ? QStringLiteral("language") : QStringLiteral("languages");
}

// The keys of `days` consecutive days from `start`; none for a start that is not a day.
QStringList windowKeys(QStringView start, qint64 days)
{
    QStringList keys;
    const qint64 first = dayNumber(start);
    if (first == kInvalidDayNumber)
        return keys;
    for (qint64 i = 0; i < days; ++i) {
        // Stops at the end of the number range and returns the keys made so far, instead of
        // overflowing.
        qint64 day = 0;
        if (__builtin_add_overflow(first, i, &day))
            break;
        keys.append(dayKeyText(day));
    }
    return keys;
}

// A key missing from the table adds 0. The unsigned sum wraps on overflow instead of being
// undefined.
qint64 sumOver(const DayTable& table, const QStringList& keys)
{
    quint64 sum = 0;
    for (const QString& key : keys)
        sum += quint64(table.value(key, 0));
    return qint64(sum);
}

} // namespace

FirstByLocale::FirstByLocale(const Rows<VersionLocalization>& localizations)
    : m_localizations(localizations)
{
    // Up to 64 rows are scanned by find, and the hash stays empty. Longer lists get the hash,
    // which keeps the first row of a repeated locale, just as the scan does.
    if (localizations.size() <= 64)
        return;
    for (const auto& localization : localizations) {
        if (!m_byLocale.contains(localization->locale))
            m_byLocale.insert(localization->locale, localization.get());
    }
}

const VersionLocalization* FirstByLocale::find(const QString& locale) const
{
    // An empty hash means the short-list case, because more than 64 rows always leave at least one
    // entry.
    if (!m_byLocale.isEmpty())
        return m_byLocale.value(locale, nullptr);
    for (const auto& localization : m_localizations) {
        if (localization->locale == locale)
            return localization.get();
    }
    return nullptr;
}

// Counts over the current localizations, so a locale that was removed is not mentioned. With 5
// current ones, 3 of them matched, 2 with new keywords and 1 with a new description, the parts are
// "2 new languages", "keywords in 2 of 3 languages" and "description in 1 language".
QString listingChangeSummary(const Rows<VersionLocalization>& previous, const Rows<VersionLocalization>& current)
{
    const FirstByLocale byLocale(previous);

    qint64 matched = 0;
    qint64 keywords = 0;
    qint64 descriptions = 0;
    for (const auto& localization : current) {
        const VersionLocalization* before = byLocale.find(localization->locale);
        if (!before)
            continue;
        ++matched;
        if (before->keywords != localization->keywords)
            ++keywords;
        if (before->appDescription != localization->appDescription)
            ++descriptions;
    }

    QStringList parts;
    const qint64 added = qint64(current.size()) - matched;
    if (added > 0)
        parts.append(QString::number(added) + QStringLiteral(" new ") + languages(added));
    if (keywords > 0)
        parts.append(QStringLiteral("keywords in %1 of %2 %3").arg(keywords).arg(matched).arg(languages(matched)));
    if (descriptions > 0)
        parts.append(QStringLiteral("description in %1 %2").arg(descriptions).arg(languages(descriptions)));
    if (parts.isEmpty())
        return QStringLiteral("No listing change");
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::optional<double> meanOverDaysWithData(QStringView start, qint64 days, const DayTable& table)
{
    quint64 sum = 0;
    qint64 taken = 0;
    for (const QString& key : windowKeys(start, days)) {
        // A stored 0 is data, a missing key is not: 10, 0 and 20 on three of seven days give a
        // mean of 10.
        const auto it = table.constFind(key);
        if (it == table.cend())
            continue;
        sum += quint64(it.value());
        ++taken;
    }
    if (taken == 0)
        return std::nullopt;
    return double(qint64(sum)) / double(taken);
}

std::optional<double> ratioOverSharedDays(QStringView start, qint64 days, const DayTable& denominators,
                                          const DayTable& numerators)
{
    quint64 denominator = 0;
    quint64 numerator = 0;
    for (const QString& key : windowKeys(start, days)) {
        const auto d = denominators.constFind(key);
        const auto n = numerators.constFind(key);
        // A day counts only when both tables have it. With 100 and 200 views but downloads of 10
        // for the first day alone, the ratio is 10 / 100.
        if (d == denominators.cend() || n == numerators.cend())
            continue;
        denominator += quint64(d.value());
        numerator += quint64(n.value());
    }
    // Keeps the division away from zero and from negative sums.
    if (qint64(denominator) < 1)
        return std::nullopt;
    return double(qint64(numerator)) / double(qint64(denominator));
}

QList<Split> sourceSplits(const KeyedDayTables& table, const DayTable& dayFilter, QStringView beforeStart,
                          QStringView afterStart, qint64 beforeDays, qint64 afterDays)
{
    // Keeps the days that dayFilter has. The number of days left, not the window length, later
    // divides the sums.
    const auto filtered = [&](QStringView start, qint64 days) {
        QStringList keys = windowKeys(start, days);
        keys.removeIf([&](const QString& key) { return !dayFilter.contains(key); });
        return keys;
    };
    const QStringList before = filtered(beforeStart, beforeDays);
    const QStringList after = filtered(afterStart, afterDays);
    if (before.isEmpty() || after.isEmpty())
        return {};
    std::vector<SplitTotals> totals;
    totals.reserve(std::size_t(table.size()));
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        totals.push_back({it.key(), sumOver(it.value(), before), sumOver(it.value(), after)});
    return splitsFromTotals(totals, before.size(), after.size());
}

// Gives each key its daily rates and its share of each side's total. With 7 days a side, A going
// from 14 to 42 and B from 14 to 0: A has 2 then 6 a day and shares 0.5 then 1, B has 2 then 0 and
// shares 0.5 then 0.
QList<Split> splitsFromTotals(const std::vector<SplitTotals>& totals, qint64 beforeDays, qint64 afterDays)
{
    QList<Split> splits;
    if (beforeDays <= 0 || afterDays <= 0)
        return splits;

    std::vector<const SplitTotals*> kept;
    double totalBefore = 0;
    double totalAfter = 0;
    for (const SplitTotals& key : totals) {
        // Keys without a positive sum are left out of the list and of the totals, so the shares
        // are taken over the keys shown. Adding as doubles cannot overflow the integer type.
        if (double(key.before) + double(key.after) <= 0)
            continue;
        // Points into totals, which must not change until the splits are made.
        kept.push_back(&key);
        totalBefore += double(key.before);
        totalAfter += double(key.after);
    }
    if (!(totalBefore + totalAfter > 0))
        return splits;

    splits.reserve(qsizetype(kept.size()));
    for (const SplitTotals* key : kept) {
        Split split;
        split.key = key->key;
        split.perDay = {double(key->before) / double(beforeDays), double(key->after) / double(afterDays)};
        // A side can be empty although the other is not; its shares are then 0 instead of a
        // division by zero.
        split.share = {totalBefore > 0 ? double(key->before) / totalBefore : 0.0,
                       totalAfter > 0 ? double(key->after) / totalAfter : 0.0};
        splits.append(split);
    }
    // Largest rise first and largest fall last. The key settles ties, as std::sort alone would
    // leave their order open.
    std::sort(splits.begin(), splits.end(), [](const Split& a, const Split& b) {
        const double changeA = a.perDay.after - a.perDay.before;
        const double changeB = b.perDay.after - b.perDay.before;
        if (changeA != changeB)
            return changeA > changeB;
        return plainTextLess(a.key, b.key);
    });
    return splits;
}

BeforeAfter<double> sourceUnitsPerDay(RevenueSource source, const UnitsBySource& table, const TrackedApp& app,
                                      QStringView beforeStart, qint64 beforeDays, QStringView afterStart,
                                      qint64 afterDays)
{
    // Stands in for an app or source without units, which then yields 0 on both sides. Both day
    // counts must be above 0, since they divide the sums.
    static const DayTable empty;
    const auto bySource = table.constFind(app.appleID);
    const DayTable* days = &empty;
    if (bySource != table.cend()) {
        const auto it = bySource->constFind(source);
        if (it != bySource->cend())
            days = &it.value();
    }
    return {double(windowSum(*days, beforeStart, beforeDays)) / double(beforeDays),
            double(windowSum(*days, afterStart, afterDays)) / double(afterDays)};
}

QList<FunnelStep> funnelSteps(std::optional<BeforeAfter<double>> impressions,
                              std::optional<BeforeAfter<double>> pageViews, BeforeAfter<double> downloads,
                              BeforeAfter<double> purchases, BeforeAfter<double> payments)
{
    QList<FunnelStep> steps;
    // The two top steps appear together or not at all.
    if (impressions && pageViews) {
        steps.append({QStringLiteral("Impressions"), *impressions});
        steps.append({QStringLiteral("Page views"), *pageViews});
    }
    steps.append({QStringLiteral("Downloads"), downloads});
    if (!(purchases.before == 0 && purchases.after == 0))
        steps.append({QStringLiteral("Purchases"), purchases});
    if (!(payments.before == 0 && payments.after == 0))
        steps.append({QStringLiteral("Subscription payments"), payments});
    // The one step that is always added is Downloads; alone it makes no funnel, so the list is
    // emptied.
    if (steps.size() == 1)
        steps.clear();
    return steps;
}

// Pairs by product id and fills the missing side with zeros under the same id, name and source.
// Before A, B and after B, C give B with B, an empty C with C, then A with an empty A.
QList<BeforeAfter<ProductSales>> productPairs(const QList<ProductSales>& before, const QList<ProductSales>& after)
{
    const auto unsold = [](const ProductSales& product) {
        ProductSales zero;
        zero.id = product.id;
        zero.name = product.name;
        zero.source = product.source;
        return zero;
    };

    // A window sells a handful of products: a scan beats building a hash for them.
    const bool few = qsizetype(before.size()) * after.size() <= 256;
    QHash<QString, const ProductSales*> beforeByID;
    QSet<QString> afterIDs;
    if (!few) {
        for (const ProductSales& product : before) {
            // Keeps the first product of a repeated id, as the scan in firstBefore does, so both
            // ways agree.
            if (!beforeByID.contains(product.id))
                beforeByID.insert(product.id, &product);
        }
        for (const ProductSales& product : after)
            afterIDs.insert(product.id);
    }
    const auto firstBefore = [&](const QString& id) -> const ProductSales* {
        if (!few)
            return beforeByID.value(id, nullptr);
        for (const ProductSales& product : before) {
            if (product.id == id)
                return &product;
        }
        return nullptr;
    };
    const auto soldAfter = [&](const QString& id) {
        if (!few)
            return afterIDs.contains(id);
        return std::any_of(after.cbegin(), after.cend(), [&id](const ProductSales& product) { return product.id == id; });
    };

    QList<BeforeAfter<ProductSales>> pairs;
    pairs.reserve(before.size() + after.size());
    for (const ProductSales& product : after) {
        const ProductSales* match = firstBefore(product.id);
        pairs.append({match ? *match : unsold(product), product});
    }
    // Products sold only before come last, in their own order.
    for (const ProductSales& product : before) {
        if (!soldAfter(product.id))
            pairs.append({product, unsold(product)});
    }
    return pairs;
}

void collectDayCurrencies(QSet<QString>& into, qint64 offset, const CurrenciesByDay& table, const TrackedApp& app,
                          QStringView start)
{
    const auto byDay = table.constFind(app.appleID);
    // An app or day without currencies leaves the set as it was.
    if (byDay == table.cend())
        return;
    const auto codes = byDay->constFind(shiftDay(start, offset));
    if (codes != byDay->cend())
        into.unite(*codes);
}

// Compares the daily means and calls a change clear only when it is larger than twice its standard
// error.
Verdict moneyVerdict(const std::vector<double>& before, const std::vector<double>& after)
{
    const auto enoughDays = [](const std::vector<double>& amounts) {
        // Each side needs 5 days with a positive amount. Days of zero or negative amounts do not
        // count here but still enter the mean.
        return std::count_if(amounts.begin(), amounts.end(), [](double amount) { return amount > 0; }) >= 5;
    };
    if (!enoughDays(before) || !enoughDays(after))
        return Verdict::notEnoughData;

    struct Summary {
        double mean = 0;
        double spread = 0; // the variance of the mean
    };
    const auto summarize = [](const std::vector<double>& amounts) {
        const double n = double(amounts.size());
        double sum = 0;
        for (double amount : amounts)
            sum += amount;
        const double mean = sum / n;
        double squares = 0;
        for (double amount : amounts)
            squares += (amount - mean) * (amount - mean);
        const double divisor = amounts.size() < 3 ? 1.0 : n - 1;
        // The sample variance divided by the number of days: 7 days with squares of 42 give 42 / 6
        // / 7 = 1.
        return Summary{mean, squares / divisor / n};
    };
    const Summary b = summarize(before);
    const Summary a = summarize(after);
    // With spreads of 1 and 3 the limit is 2 * 2 = 4, so a difference of 4 is not clear and one of
    // 5 is. Two constant, equal sides meet at 0 and also count as no clear change.
    if (2 * std::sqrt(b.spread + a.spread) >= std::fabs(a.mean - b.mean))
        return Verdict::noClearChange;
    return a.mean > b.mean ? Verdict::improved : Verdict::worse;
}

} // namespace qf
