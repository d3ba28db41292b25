/*
 * Turns resolved suggestions into results that say how each was settled, from which day its effect
 * is measured and what the figures did around that day. buildFixResults() first sorts the raw rows
 * into day tables per app, then picks a fix day and a wording for each record and hands the
 * fitting tables to a count, rate or rating measurement. The measurements fill in the same
 * FixResult, and its `how` must be set before they run because the closing words depend on it. Day
 * keys are also compared as plain strings, so their text order has to be their order in time.
 */
#include "insight/FixResults.h"

#include "insight/Formatters.h"
#include "insight/LanguageTexts.h"
#include "insight/Proportions.h"
#include "insight/ReleaseWindow.h"
#include "insight/RowGroups.h"
#include "platform/Locale.h"
#include "store/DayKey.h"

#include <QByteArray>

#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

namespace qf::Brain {

namespace {

// Rules answered by editing the listing: for these buildFixResults() prefers a release that
// touched the listing over a later one that did not.
const QString kListingKeys[] = {
    QStringLiteral("listing.searchWords"),
    QStringLiteral("listing.sharedKeywords"),
    QStringLiteral("localization.missing"),
    QStringLiteral("listing.change"),
};

// Matches the whole text, so the caller must first cut off a "#" and what follows it.
bool isListingKey(const QString& ruleKey)
{
    return std::find(std::begin(kListingKeys), std::end(kListingKeys), ruleKey) != std::end(kListingKeys);
}

// Days from `from` to `to`; nothing when either is not a day key, so no sum can overflow.
std::optional<qint64> daysBetween(const QString& from, const QString& to)
{
    const qint64 a = dayNumber(from);
    const qint64 b = dayNumber(to);
    if (a == kInvalidDayNumber || b == kInvalidDayNumber)
        return std::nullopt;
    qint64 diff = 0;
    if (__builtin_sub_overflow(b, a, &diff))
        return std::nullopt;
    // Signed: negative when `to` is the earlier day.
    return diff;
}

// Fits a label into the middle of a sentence. Just the first character changes, so names keep
// their capitals: "Downloads from Japan" becomes "downloads from Japan".
QString lowerFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toLower() + text.mid(1);
}

// Writes the number with the locale's digit grouping; if ICU reports an error, plain digits are
// better than an empty text.
QString groupedInteger(qint64 value, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text =
        icu::number::NumberFormatter::withLocale(locale).formatInt(value, status).toString(status);
    if (U_FAILURE(status))
        return QString::number(value);
    // Both types hold UTF-16, so the buffer needs no conversion. The length is passed along
    // because the buffer need not end in a zero, and QString copies the units before `text` is
    // destroyed.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The greatest key of a table, or nothing for an empty one.
std::optional<QString> latestDay(const DayTable& table)
{
    // Looks at every key, so the result doesn't depend on the order in which the table hands them
    // out.
    std::optional<QString> latest;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (!latest || it.key() > *latest)
            latest = it.key();
    }
    return latest;
}

// Ends a measured sentence. The direction is judged only for an addressed suggestion, since
// otherwise no change aimed at the figure. Refunds that fall have wentUp false and higherIsBetter
// false; the two agree, so that is the way the change aimed.
QString changeEnding(const FixResult& result, bool wentUp, bool higherIsBetter)
{
    if (result.how != Resolution::addressed)
        return QStringLiteral(".");
    return wentUp == higherIsBetter ? QStringLiteral(": the way the change aimed.")
                                    : QStringLiteral(": the opposite of what the change aimed for.");
}

// Starts with a space because it follows the full stop that changeEnding() writes.
const QString kSameTime = QStringLiteral(" That's at the same time; it may also be other things.");

// The sentence for a verdict without a direction. Callers handle improved and worse themselves, so
// the default stands for too little data.
QString unmeasuredLine(Verdict verdict, const QString& label)
{
    switch (verdict) {
    case Verdict::tooEarly:
        return QStringLiteral("Too little data yet; the comparison grows each week.");
    case Verdict::noClearChange:
        return QStringLiteral("No clear change in ") + lowerFirst(label) + QStringLiteral(" yet.");
    default:
        return QStringLiteral("Too little data to tell.");
    }
}

// The whole weeks (1 to 4) a comparison around fixDay can use, judged on the base table; sets
// `lands` instead while less than a week has passed. Nothing when there is nothing to compare.
std::optional<int> fixWeeks(const DayTable& base, const QString& endDay, const QString& fixDay,
                            FixResult& result)
{
    const std::optional<qint64> span = daysBetween(fixDay, endDay);
    if (!span)
        return std::nullopt;
    // The fix day counts as the first day after: a fix on the 1st with data up to the 7th spans 6
    // days and gives 7, one full week.
    const qint64 after = *span + 1;
    // Also taken when the data ends before the fix day, where the count is zero or negative. The
    // seventh day after the fix is then given as the day to expect a result.
    if (after <= 6) {
        result.lands = shiftDay(fixDay, 7);
        return std::nullopt;
    }
    // Starting from the fix day makes an empty table, or one with later days only, come out as a
    // history of 0 days, which ends the comparison below.
    QString first = fixDay;
    if (!base.isEmpty()) {
        first = base.cbegin().key();
        for (auto it = base.cbegin(); it != base.cend(); ++it)
            first = std::min(first, it.key());
    }
    const std::optional<qint64> history = daysBetween(first, fixDay);
    if (!history || *history < 1)
        return std::nullopt;
    // Both sides must fill the same number of weeks, so the shorter one decides: 24 days after and
    // 16 days of history give min(4, 3, 2) = 2 weeks. The result is 0 when the history is shorter
    // than a week.
    const qint64 weeks = std::min<qint64>({4, after / 7, *history / 7});
    if (weeks <= 0)
        return std::nullopt;
    return int(weeks);
}

// Day tables keyed by app, with a country level in between for buyersByCountry. They are built
// once and then only read, so a record costs lookups instead of another pass over all rows.
struct Tables {
    QHash<QString, DayTable> purchases;
    QHash<QString, DayTable> refunds;
    QHash<QString, DayTable> buyers;
    QHash<QString, QHash<QString, DayTable>> buyersByCountry;
    QHash<QString, DayTable> cancels;
    QHash<QString, DayTable> priceCancels;
    QHash<QString, DayTable> billingCancels;
    QHash<QString, QString> latestEventDay;
    QHash<QString, Rows<RatingSnapshot>> ratings;
    QHash<QString, Rows<CustomerReview>> reviews;
    QHash<QString, Rows<DailyBreakdown>> breakdowns;
};

Tables buildTables(const Rows<SalesRow>& sales, const Rows<SubscriptionEvent>& events,
                   const Rows<RatingSnapshot>& ratings, const Rows<CustomerReview>& reviews,
                   const Rows<DailyBreakdown>& breakdowns)
{
    Tables t;
    for (const auto& row : sales) {
        // Rows that moved no money in either direction are no purchases, and counting them would
        // dilute the refund rate.
        if (row->proceeds == 0 && row->refundProceeds == 0)
            continue;
        t.purchases[row->appleID][row->day] += row->grossUnits();
        t.refunds[row->appleID][row->day] += row->refundUnits;
        // Buyers are later set against downloads, so the sale of a paid app itself stays out. A
        // row with refunds but no positive proceeds counts above but not here.
        if (revenueSource(row->productType.text()) != RevenueSource::paidApp && row->proceeds > 0) {
            t.buyers[row->appleID][row->day] += row->grossUnits();
            t.buyersByCountry[row->appleID][row->country][row->day] += row->grossUnits();
        }
    }
    for (const auto& row : events) {
        // Runs before the cancellation filter, so events of other kinds also show how far the data
        // reaches. A new entry starts as an empty string, which sorts before any day.
        QString& latest = t.latestEventDay[row->appleID];
        if (row->day > latest)
            latest = row->day;
        if (!row->event.startsWith(QLatin1String("Cancel")))
            continue;
        // Every cancellation counts here; the two tables below hold parts of it. That makes this
        // the denominator for the share of failed payments.
        t.cancels[row->appleID][row->day] += row->quantity;
        if (row->reason == QLatin1String("Price increase"))
            t.priceCancels[row->appleID][row->day] += row->quantity;
        // One condition with "or", so a row that meets both tests is still added once.
        if (row->event.contains(QLatin1String("Billing Retry")) || row->reason == QLatin1String("Billing issue"))
            t.billingCancels[row->appleID][row->day] += row->quantity;
    }
    t.ratings = ratingsByApp(ratings);
    // measureRatings() takes the last snapshot as the newest and walks back from there, so the
    // order by day is required. The stable sort leaves snapshots of one day as they were read, and
    // the last of them wins.
    for (auto& group : t.ratings) {
        std::stable_sort(group.begin(), group.end(),
                         [](const auto& a, const auto& b) { return a->day < b->day; });
    }
    t.reviews = reviewsByApp(reviews);
    t.breakdowns = breakdownsByApp(breakdowns);
    return t;
}

// The chosen release: the latest by live day, the first of equal days.
std::optional<FixRelease> latestRelease(const QList<FixRelease>& releases, bool listingOnly)
{
    std::optional<FixRelease> chosen;
    for (const FixRelease& release : releases) {
        // Skipped before the days are compared, so a later release without listing changes can't
        // push out an earlier one that has them.
        if (listingOnly && !release.touchesListing)
            continue;
        if (!chosen || release.liveDay > chosen->liveDay)
            chosen = release;
    }
    return chosen;
}

// Adds up one metric over the given territories by day. Without keys the table stays empty.
DayTable territoryTable(const Rows<DailyBreakdown>& rows, QLatin1String metric, const QStringList& keys)
{
    DayTable table;
    for (const auto& row : rows) {
        if (row->metric == metric && keys.contains(row->key))
            table[row->day] += row->count;
    }
    return table;
}

// Compares single snapshots instead of windows of weeks: the newest one against the last one saved
// up to the fix day. It fills in the line, the comparison or the landing day and leaves the
// verdict alone.
void measureRatings(const QString& ruleKey, const QString& appleID, const Tables& tables,
                    const CountryDaily& countryDaily, const QString& endDay, const QString& fixDay,
                    const QString& phrase, FixResult& result)
{
    const Rows<RatingSnapshot> snapshots = tables.ratings.value(appleID);
    if (snapshots.empty())
        return;
    const RatingSnapshot& latest = *snapshots.back();
    const std::optional<qint64> sinceFix = daysBetween(fixDay, latest.day);
    if (!sinceFix)
        return;
    // Goes by the newest snapshot, not by today: if none was saved a week or more after the fix,
    // there is nothing to compare yet, however long ago the fix was.
    if (*sinceFix < 7) {
        result.lands = shiftDay(fixDay, 7);
        return;
    }
    const RatingSnapshot* baseline = nullptr;
    // Walking back from the newest, the first hit is the snapshot closest to the fix. One saved on
    // the fix day itself still counts as before.
    for (auto it = snapshots.rbegin(); it != snapshots.rend(); ++it) {
        if ((*it)->day <= fixDay) {
            baseline = it->get();
            break;
        }
    }
    const icu::Locale locale = userLocale();
    if (ruleKey == QLatin1String("reviews.ratings")) {
        if (!baseline) {
            result.line = QStringLiteral("No rating count was saved before, so the change can't be measured yet.");
            return;
        }
        const qint64 fresh = latest.count - baseline->count;
        const std::optional<qint64> span = daysBetween(fixDay, endDay);
        // Both ends count, hence the added day. Data that ends before the fix gives 0 downloads
        // instead of a window of negative length.
        const qint64 downloads =
            span && *span >= 0 ? windowSum(countryDownloadsByDay(appleID, std::nullopt, countryDaily), fixDay, *span + 1)
                               : 0;
        QString line = groupedInteger(fresh, locale)
                       + (fresh == 1 ? QStringLiteral(" new rating from ") : QStringLiteral(" new ratings from "))
                       + groupedInteger(downloads, locale) + QStringLiteral(" downloads ") + phrase;
        // Without downloads there is nothing to divide by, so the rate is left off. Otherwise 12
        // new ratings from 400 downloads read as 3 per 100.
        if (downloads < 1)
            line += QStringLiteral(".");
        else
            line += QStringLiteral(" (") + compactDecimal(double(fresh) * 100 / double(downloads), locale)
                    + QStringLiteral(" per 100 downloads).");
        result.line = line;
        return;
    }
    qint64 low = 0;
    // Three stars or fewer count as low, from the fix day on.
    for (const auto& review : tables.reviews.value(appleID)) {
        if (review->rating <= 3 && review->day >= fixDay)
            ++low;
    }
    const QString tail = QStringLiteral(" Low reviews written since: ") + QString::number(low) + QStringLiteral(".");
    if (!baseline) {
        result.line = QStringLiteral("Average rating now ") + ratingText(latest.average, locale)
                      + QStringLiteral("; none was saved before.") + tail;
        return;
    }
    Comparison comparison{QStringLiteral("Before"), QStringLiteral("Now"), {}};
    comparison.metrics.append({QStringLiteral("Average rating"), baseline->average, latest.average,
                               [](double value) { return ratingText(value); }, true});
    result.comparison = comparison;
    result.line = QStringLiteral("Average rating ") + ratingText(baseline->average, locale) + QStringLiteral(" → ")
                  + ratingText(latest.average, locale) + QStringLiteral(" ") + phrase + QStringLiteral(".") + tail
                  + QStringLiteral(" Ratings move slowly, so there is no verdict.");
}

} // namespace

// First the label for before, then the one for after, the order in which Comparison takes them.
QPair<QString, QString> weekLabels(int weeks)
{
    if (weeks == 1)
        return {QStringLiteral("Week before"), QStringLiteral("Week after")};
    return {QString::number(weeks) + QStringLiteral(" weeks before"),
            QString::number(weeks) + QStringLiteral(" weeks after")};
}

// Without a country list every country counts, while an empty list lets none through; the two must
// not be mixed up. An app with no entry gives an empty table.
DayTable countryDownloadsByDay(const QString& appleID, const std::optional<QStringList>& countries,
                               const CountryDaily& countryDaily)
{
    DayTable total;
    const auto app = countryDaily.constFind(appleID);
    if (app == countryDaily.cend())
        return total;
    for (auto country = app->cbegin(); country != app->cend(); ++country) {
        if (countries && !countries->contains(country.key()))
            continue;
        for (auto day = country->cbegin(); day != country->cend(); ++day)
            total[day.key()] += day.value();
    }
    return total;
}

QString countriesLabel(const QStringList& countries, const icu::Locale& locale)
{
    QStringList names;
    for (const QString& code : countries)
        names.append(regionName(code, locale));
    // Up to three names are written out. Five countries give the first three in the caller's order
    // and "2 more countries", which keeps the label short enough for a sentence.
    if (names.size() < 4)
        return QStringLiteral("Downloads from ") + andListText(names, locale);
    return QStringLiteral("Downloads from ") + andListText(names.mid(0, 3), locale) + QStringLiteral(" and ")
           + QString::number(names.size() - 3) + QStringLiteral(" more countries");
}

QString ratingText(double value, const icu::Locale& locale)
{
    return oneDecimal(value, locale) + QStringLiteral("★");
}

// Compares a daily count over equally long windows on both sides of the fix day. Expects
// result.how to be set, and leaves the line empty when fixWeeks() finds no week to compare.
void fixCountComparison(const DayTable& counts, const QString& label, const QString& endDay,
                        bool higherIsBetter, const QString& fixDay, FixResult& result,
                        const QString& phrase)
{
    const std::optional<int> weeks = fixWeeks(counts, endDay, fixDay, result);
    if (!weeks)
        return;
    // Whole weeks put the same weekdays on both sides, so a weekend peak can't pass for a change.
    const qint64 days = 7 * qint64(*weeks);
    // The windows meet without overlapping: for 2 weeks around 2024-03-15, before runs from 03-01
    // to 03-14 and after from 03-15 to 03-28.
    const qint64 before = windowSum(counts, shiftDay(fixDay, -days), days);
    const qint64 afterTotal = windowSum(counts, fixDay, days);
    const Verdict verdict = releaseVerdict(before, afterTotal, *weeks < 4);
    result.verdict = verdict;

    const double beforePerDay = double(before) / double(days);
    const double afterPerDay = double(afterTotal) / double(days);
    const auto [beforeLabel, afterLabel] = weekLabels(*weeks);
    Comparison comparison{beforeLabel, afterLabel, {}};
    comparison.metrics.append({label + QStringLiteral(", a day"), beforePerDay, afterPerDay,
                               [](double value) { return compactDecimal(value); }, higherIsBetter});
    // Stored ahead of the verdict check, so the figures are there even when the line says that
    // nothing is clear.
    result.comparison = comparison;

    if (verdict != Verdict::improved && verdict != Verdict::worse) {
        result.line = unmeasuredLine(verdict, label);
        return;
    }
    // Here improved means that the number rose, even for cancellations; whether a rise is welcome
    // comes from higherIsBetter through changeEnding().
    const bool up = verdict == Verdict::improved;
    result.line = label + (up ? QStringLiteral(" went up ") : QStringLiteral(" went down ")) + phrase
                  + QStringLiteral(", from ") + compactDecimal(beforePerDay) + QStringLiteral(" a day to ")
                  + compactDecimal(afterPerDay) + QStringLiteral(" a day") + changeEnding(result, up, higherIsBetter)
                  + kSameTime;
    // A change from nothing has no percent; say so rather than print an infinite one.
    result.shortText = lowerFirst(label) + QStringLiteral(" ")
                       + (before == 0 ? changeText(0, double(afterTotal)) : signedPercentChange(double(before), double(afterTotal)));
}

// Compares a share, numerator over denominator, in the same windows as fixCountComparison(), and
// also needs result.how set first.
void fixRateComparison(const DayTable& numerator, const DayTable& denominator, const QString& label,
                       const QString& endDay, bool higherIsBetter, const QString& fixDay,
                       FixResult& result, const QString& phrase)
{
    // The denominator decides how many weeks there are. A numerator without early entries means
    // that nothing happened on those days, not that history is missing.
    const std::optional<int> weeks = fixWeeks(denominator, endDay, fixDay, result);
    if (!weeks)
        return;
    const qint64 days = 7 * qint64(*weeks);
    const QString beforeStart = shiftDay(fixDay, -days);
    const double nb = double(windowSum(numerator, beforeStart, days));
    const double na = double(windowSum(numerator, fixDay, days));
    const double db = double(windowSum(denominator, beforeStart, days));
    const double da = double(windowSum(denominator, fixDay, days));
    // Guards the divisions below; in this case neither a verdict nor a comparison is stored.
    if (db < 1 || da < 1) {
        result.line = QStringLiteral("Too little data to tell.");
        return;
    }
    const double pb = nb / db;
    const double pa = na / da;

    Verdict verdict = Verdict::noClearChange;
    // With fewer than 30 cases on either side a share swings too much to test. Below four weeks
    // that reads as too early, at the full four as not enough data.
    if (db < 30 || da < 30) {
        verdict = *weeks < 4 ? Verdict::tooEarly : Verdict::notEnoughData;
    } else {
        // 0 when the pooled variance is 0, which is no clear change.
        const double z = twoProportionZ(nb, db, na, da);
        // A z beyond 2 in either direction counts as clear. From 20 of 400 to 40 of 400, 5% to
        // 10%, the pooled share is 7.5% and z about 2.7, so the share went up.
        if (std::fabs(z) <= 2)
            verdict = Verdict::noClearChange;
        else
            verdict = z > 0 ? Verdict::improved : Verdict::worse;
    }
    result.verdict = verdict;

    const auto [beforeLabel, afterLabel] = weekLabels(*weeks);
    Comparison comparison{beforeLabel, afterLabel, {}};
    comparison.metrics.append({label, pb, pa, [](double value) { return wholePercent(value); }, higherIsBetter});
    result.comparison = comparison;

    if (verdict != Verdict::improved && verdict != Verdict::worse) {
        result.line = unmeasuredLine(verdict, label);
        return;
    }
    const bool up = verdict == Verdict::improved;
    result.line = label + (up ? QStringLiteral(" went up ") : QStringLiteral(" went down ")) + phrase
                  + QStringLiteral(", from ") + wholePercent(pb) + QStringLiteral(" to ") + wholePercent(pa)
                  + changeEnding(result, up, higherIsBetter) + kSameTime;
    // Shows both shares instead of a percent change, since a percentage of a percentage is easily
    // misread.
    result.shortText = lowerFirst(label) + QStringLiteral(" ") + wholePercent(pb) + QStringLiteral(" → ") + wholePercent(pa);
}

// Gives each app its results, the newest fix day first. Apps whose records were all skipped don't
// appear in the hash.
QHash<QString, QList<FixResult>> buildFixResults(const QList<ResolvedRecord>& resolved,
                                                 const QMap<QString, QStringList>& subjects,
                                                 const QHash<QString, QList<FixRelease>>& releases,
                                                 const CountryDaily& countryDaily, const QString& today,
                                                 const Rows<SalesRow>& sales,
                                                 const Rows<SubscriptionEvent>& events,
                                                 const Rows<RatingSnapshot>& ratings,
                                                 const Rows<CustomerReview>& reviews,
                                                 const QSet<QString>& monetized,
                                                 const Rows<DailyBreakdown>& breakdowns,
                                                 const PriceChanges& priceChanges)
{
    const Tables tables = buildTables(sales, events, ratings, reviews, breakdowns);
    QHash<QString, QList<FixResult>> results;

    for (const ResolvedRecord& record : resolved) {
        const std::optional<qint64> age = daysBetween(record.resolvedAt, today);
        // A record resolved exactly 120 days ago is still kept; one whose date can't be read is
        // dropped.
        if (!age || *age > 120)
            continue;
        const QString& app = record.appleID;
        // The rule is the part before "#", so "conversion.country#x" is handled as
        // "conversion.country". The subjects below are looked up by the full key, and a missing
        // entry gives an empty list.
        const qsizetype hash = record.key.indexOf(QLatin1Char('#'));
        const QString ruleKey = hash < 0 ? record.key : record.key.left(hash);
        const QStringList subject = subjects.value(app + QLatin1Char('|') + record.key);

        QList<FixRelease> inPeriod;
        for (const FixRelease& release : releases.value(app)) {
            // Only a release that went live between the first sighting and the resolution can have
            // settled the suggestion; both end days count.
            if (release.liveDay >= record.firstSeen && release.liveDay <= record.resolvedAt)
                inPeriod.append(release);
        }
        const bool listingKey = isListingKey(ruleKey);
        // A listing rule falls back to any release in the period when none touched the listing,
        // and is then marked afterRelease instead of addressed.
        std::optional<FixRelease> chosen = listingKey ? latestRelease(inPeriod, true) : std::nullopt;
        if (!chosen)
            chosen = latestRelease(inPeriod, false);

        // The latest price change in one of the subject's countries, within the same period as the
        // releases.
        std::optional<QString> priceDay;
        if (ruleKey == QLatin1String("monetize.priceCountry")) {
            const QHash<QString, QStringList> byCountry = priceChanges.value(app);
            for (const QString& country : subject) {
                for (const QString& day : byCountry.value(country)) {
                    if (day >= record.firstSeen && day <= record.resolvedAt && (!priceDay || day > *priceDay))
                        priceDay = day;
                }
            }
        }

        FixResult result;
        result.title = record.title;
        // The first match wins, so a price change outranks a release. A price rule without such a
        // change falls through to the last branch and is judged by releases alone.
        if (priceDay)
            result.how = Resolution::addressed;
        else if (ruleKey == QLatin1String("reviews.unanswered"))
            result.how = Resolution::addressed;
        else if (listingKey)
            result.how = !chosen ? Resolution::onItsOwn
                                 : (chosen->touchesListing ? Resolution::addressed : Resolution::afterRelease);
        else if (ruleKey == QLatin1String("monetize.free") && monetized.contains(app))
            result.how = Resolution::addressed;
        else
            result.how = chosen ? Resolution::afterRelease : Resolution::onItsOwn;

        // Read as of today, as the age above.
        const QDateTime now = dayFormatter().parse(today).value_or(currentTime());
        QString phrase;
        // Takes the price change before the release, as above, so that the day measured from and
        // the cause named in the sentence belong together.
        if (priceDay) {
            result.day = *priceDay;
            phrase = QStringLiteral("since the price change on ") + screenDate(*priceDay, now);
        } else if (chosen) {
            result.day = chosen->liveDay;
            result.version = chosen->version;
            phrase = QStringLiteral("after ") + chosen->version;
        } else {
            result.day = record.resolvedAt;
            phrase = QStringLiteral("since ") + screenDate(record.resolvedAt, now);
        }
        // Refers into `result`, which the measurements write to while they read this day. They
        // must leave result.day as it is.
        const QString& fixDay = result.day;

        // The newest country day, which may lie before today when reports lag.
        std::optional<QString> greatest;
        for (const DayTable& table : countryDaily.value(app)) {
            if (const auto latest = latestDay(table); latest && (!greatest || *latest > *greatest))
                greatest = latest;
        }
        const QString endDay = greatest.value_or(today);

        // Subscription events may reach a different last day than the downloads, so their windows
        // end by their own data. Without any events today stands in.
        const QString subscriptionEnd = tables.latestEventDay.value(app).isEmpty()
                                            ? today
                                            : tables.latestEventDay.value(app);
        // The two country rules come before the general subject branch, which would otherwise
        // measure them as plain downloads. A rule that matches no branch keeps its day and cause
        // but gets no figures.
        if (ruleKey == QLatin1String("conversion.country")) {
            const Rows<DailyBreakdown> rows = tables.breakdowns.value(app);
            const DayTable downloads = territoryTable(rows, QLatin1String("downloads.territory"), subject);
            const DayTable views = territoryTable(rows, QLatin1String("pageViews.territory"), subject);
            // Leaves the two newest days of views out of the window: with views up to 2024-03-20
            // it ends on 03-18.
            const QString viewsEnd = shiftDay(latestDay(views).value_or(today), -2);
            fixRateComparison(downloads, views, QStringLiteral("Page views there that became downloads"), viewsEnd,
                              true, fixDay, result, phrase);
        } else if (ruleKey == QLatin1String("monetize.priceCountry")) {
            // Adds up the buyers of the subject's countries only, because the downloads they are
            // divided by cover the same countries.
            DayTable buyers;
            const QHash<QString, DayTable> byCountry = tables.buyersByCountry.value(app);
            for (const QString& country : subject) {
                const DayTable table = byCountry.value(country);
                for (auto it = table.cbegin(); it != table.cend(); ++it)
                    buyers[it.key()] += it.value();
            }
            fixRateComparison(buyers, countryDownloadsByDay(app, subject, countryDaily),
                              QStringLiteral("Downloads there that bought something"), endDay, true, fixDay, result,
                              phrase);
        } else if (!subject.isEmpty()) {
            // Any other rule with countries attached is judged by the downloads from them.
            fixCountComparison(countryDownloadsByDay(app, subject, countryDaily), countriesLabel(subject), endDay,
                               true, fixDay, result, phrase);
        } else if (ruleKey == QLatin1String("money.refunds")) {
            fixRateComparison(tables.refunds.value(app), tables.purchases.value(app),
                              QStringLiteral("Purchases refunded"), endDay, false, fixDay, result, phrase);
        } else if (ruleKey == QLatin1String("monetize.free") || ruleKey == QLatin1String("monetize.releasePurchases")) {
            fixRateComparison(tables.buyers.value(app), countryDownloadsByDay(app, std::nullopt, countryDaily),
                              QStringLiteral("Downloads that bought something"), endDay, true, fixDay, result, phrase);
        } else if (ruleKey == QLatin1String("money.priceIncrease")) {
            // Cancellations are better when they fall, hence false; the same holds for refunds
            // above and failed payments below.
            fixCountComparison(tables.priceCancels.value(app), QStringLiteral("Cancellations over the price"),
                               subscriptionEnd, false, fixDay, result, phrase);
        } else if (ruleKey == QLatin1String("money.billing")) {
            fixRateComparison(tables.billingCancels.value(app), tables.cancels.value(app),
                              QStringLiteral("Cancellations from failed payments"), subscriptionEnd, false, fixDay,
                              result, phrase);
        } else if (ruleKey == QLatin1String("reviews.problem") || ruleKey == QLatin1String("reviews.ratings")) {
            measureRatings(ruleKey, app, tables, countryDaily, endDay, fixDay, phrase, result);
        }

        // The measurements set the short text whatever the cause. It is dropped here unless the
        // change was aimed at the problem, so a coincidence isn't summed up as a success.
        if (result.how != Resolution::addressed)
            result.shortText.reset();
        results[app].append(result);
    }

    // Results of the same day stay in the order of the resolved records.
    for (QList<FixResult>& list : results) {
        std::stable_sort(list.begin(), list.end(),
                         [](const FixResult& a, const FixResult& b) { return a.day > b.day; });
    }
    return results;
}

// The texts are the enumerators' own names. The last return also serves onItsOwn, so every path
// gives a text.
QString resolutionText(Resolution how)
{
    switch (how) {
    case Resolution::addressed:
        return QStringLiteral("addressed");
    case Resolution::afterRelease:
        return QStringLiteral("afterRelease");
    case Resolution::onItsOwn:
        break;
    }
    return QStringLiteral("onItsOwn");
}

} // namespace qf::Brain
