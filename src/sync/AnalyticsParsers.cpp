/*
 * Adds up the rows of analytics report files by day and turns the sums into store entities.
 * parseAnalyticsRows picks a parser by report name, and that parser filters the rows and adds to
 * the AnalyticsTotals passed in. The same totals can go through several calls, one per file,
 * before writeAnalyticsRows inserts the result once. An entry of 0 is meaningful here: it becomes
 * a stored row, unlike a day or key that never appeared.
 */
#include "sync/AnalyticsParsers.h"

#include "store/ModelContext.h"
#include "store/ReportEntities.h"

#include <QSet>

#include <cmath>
#include <limits>
#include <memory>

namespace qf {

namespace {

const QString kDate = QStringLiteral("Date");
const QString kEvent = QStringLiteral("Event");
const QString kCounts = QStringLiteral("Counts");
const QString kSourceType = QStringLiteral("Source Type");
const QString kSourceInfo = QStringLiteral("Source Info");
const QString kTerritory = QStringLiteral("Territory");
const QString kDevice = QStringLiteral("Device");
const QString kPageType = QStringLiteral("Page Type");
const QString kDownloadType = QStringLiteral("Download Type");
const QString kProceeds = QStringLiteral("Proceeds in USD");
const QString kAppVersion = QStringLiteral("App Version");
const QString kSessions = QStringLiteral("Sessions");
const QString kSessionDuration = QStringLiteral("Total Session Duration");
const QString kCrashes = QStringLiteral("Crashes");
const QString kAppDownloadDate = QStringLiteral("App Download Date");

// Serves both as the "Page Type" value to match and as the key of the downloadsProductPage
// entries.
const QString kProductPage = QStringLiteral("Product page");
const QString kFirstTimeDownload = QStringLiteral("First-time download");

// A file made to overflow 64 bits pins at the limit instead of wrapping.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum can only overflow when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// The field, or empty when the file has no such column.
QString field(const TSVRow& row, const QString& column)
{
    return row.value(column);
}

// Every distinct "Date" of the rows gets a 0 entry, so that a day without counts still shows
// that the file covered it.
void markDays(const QList<TSVRow>& rows, const QString& metric, const QString& key, AnalyticsTotals& totals)
{
    for (const TSVRow& row : rows) {
        const auto date = row.constFind(kDate);
        if (date != row.cend())
            totals.mark(*date, metric, key);
    }
}

// Cents of a dollar amount, when the amount is a finite number whose cents fit 64 bits.
std::optional<qint64> centsOf(const QString& text)
{
    const std::optional<double> amount = readDecimalNumber(text);
    if (!amount || !std::isfinite(*amount))
        return std::nullopt;
    // An amount of 0.125 gives 12.5 and rounds to 13 cents; -0.125 gives -13.
    const double cents = std::round(*amount * 100);
    // The largest qint64 has no exact double, but 2^63 does. The upper test therefore excludes the
    // limit, while -2^63 itself still fits. Casting a value outside this range would be undefined
    // behaviour.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(cents) || cents >= limit || cents < -limit)
        return std::nullopt;
    return static_cast<qint64>(cents);
}

} // namespace

size_t qHash(const BreakdownKey& key, size_t seed)
{
    // Hashes the same three fields that operator== compares, so equal keys get equal hashes.
    return qHashMulti(seed, key.day, key.metric, key.key);
}

void AnalyticsTotals::add(const QString& day, const QString& metric, const QString& key, qint64 count)
{
    // operator[] creates a missing entry as 0, so even a count of 0 leaves an entry behind.
    qint64& total = breakdownCounts[BreakdownKey{day, metric, key}];
    total = saturatingAdd(total, count);
}

void AnalyticsTotals::mark(const QString& day, const QString& metric, const QString& key)
{
    BreakdownKey entry{day, metric, key};
    // Without this test, insert would replace a running total with 0, for example when a second
    // file covers the same day.
    if (!breakdownCounts.contains(entry))
        breakdownCounts.insert(std::move(entry), 0);
}

qint64 analyticsCount(const TSVRow& row, const QString& column)
{
    const auto found = row.constFind(column);
    if (found == row.cend())
        return 0;
    return readWholeNumber(*found).value_or(0);
}

void parseEngagementReport(const QList<TSVRow>& rows, AnalyticsTotals& totals)
{
    for (const TSVRow& row : rows) {
        const auto date = row.constFind(kDate);
        const auto event = row.constFind(kEvent);
        if (date == row.cend() || event == row.cend())
            continue;
        const QString& day = *date;
        const qint64 count = analyticsCount(row, kCounts);
        // The entry is created before the event is looked at, so a day that has only other events
        // still gets a row of zeros. The reference stays valid because totals.add changes the
        // other hash.
        EngagementCounts& counts = totals.engagementByDay[day];
        if (*event == QLatin1String("Impression")) {
            const QString source = field(row, kSourceType);
            // Search impressions are a part of all impressions, not an addition to them: a search
            // row of 10 raises both fields by 10.
            counts.impressions = saturatingAdd(counts.impressions, count);
            if (source == QLatin1String("App Store search"))
                counts.searchImpressions = saturatingAdd(counts.searchImpressions, count);
            totals.add(day, Metric::impressionsSource, source, count);
        } else if (*event == QLatin1String("Page view") && field(row, kPageType) == kProductPage) {
            // Views of other page types are left out of both the day's count and the territories.
            counts.pageViews = saturatingAdd(counts.pageViews, count);
            totals.add(day, Metric::pageViewsTerritory, field(row, kTerritory), count);
        }
    }
}

void parseDownloadsReport(const QList<TSVRow>& rows, AnalyticsTotals& totals)
{
    // Runs before the filter below, so a day with nothing but redownloads still gets its product
    // page entry at 0.
    markDays(rows, Metric::downloadsProductPage, kProductPage, totals);
    for (const TSVRow& row : rows) {
        const auto date = row.constFind(kDate);
        // Redownloads and updates are counted elsewhere; this report feeds new downloads only.
        if (date == row.cend() || field(row, kDownloadType) != kFirstTimeDownload)
            continue;
        const QString& day = *date;
        const qint64 count = analyticsCount(row, kCounts);
        // The same count goes to source, territory and device: a row of 5 adds 5 to each. They are
        // separate views of the same downloads, so adding them together would count the downloads
        // repeatedly.
        totals.add(day, Metric::downloadsSource, field(row, kSourceType), count);
        totals.add(day, Metric::downloadsTerritory, field(row, kTerritory), count);
        totals.add(day, Metric::downloadsDevice, field(row, kDevice), count);
        if (field(row, kPageType) == kProductPage)
            totals.add(day, Metric::downloadsProductPage, kProductPage, count);
    }
}

void parseReferrerReport(const QList<TSVRow>& rows, const QString& referrerMetric, AnalyticsTotals& totals)
{
    // The day marker uses an empty key, which can't clash with a referrer because those keys
    // contain "|".
    markDays(rows, referrerMetric, QString(), totals);
    for (const TSVRow& row : rows) {
        const QString downloadType = field(row, kDownloadType);
        if (downloadType != kFirstTimeDownload && downloadType != QLatin1String("Redownload"))
            continue;
        const auto date = row.constFind(kDate);
        if (date == row.cend())
            continue;
        const QString info = field(row, kSourceInfo);
        // A row that names no referrer adds no count; its day is still covered by the marker.
        if (info.isEmpty())
            continue;
        totals.add(*date, referrerMetric, field(row, kSourceType) + QLatin1Char('|') + info,
                   analyticsCount(row, kCounts));
    }
}

void parsePurchasesReport(const QList<TSVRow>& rows, AnalyticsTotals& totals)
{
    for (const TSVRow& row : rows) {
        const auto date = row.constFind(kDate);
        const QString source = field(row, kSourceType);
        if (date == row.cend() || source.isEmpty())
            continue;
        // centsOf keeps the sign, so a negative amount lowers the source's total.
        const std::optional<qint64> cents = centsOf(field(row, kProceeds));
        if (!cents)
            continue;
        // Rounding happens before summing: two rows of 0.125 give 13 + 13 = 26 cents, not 25.
        totals.add(*date, Metric::proceedsSource, source, *cents);
    }
}

void parseUsageReport(const QList<TSVRow>& rows, AnalyticsTotals& totals)
{
    for (const TSVRow& row : rows) {
        const auto date = row.constFind(kDate);
        if (date == row.cend())
            continue;
        const QString& day = *date;
        const QString version = field(row, kAppVersion);
        // The columns decide what a row feeds, which lets one parser read the sessions, crashes
        // and installation reports. The test is for the column, not its value: an unreadable
        // number still creates the version's entry at 0.
        if (row.contains(kSessions)) {
            totals.add(day, Metric::sessionsVersion, version, analyticsCount(row, kSessions));
            totals.add(day, Metric::sessionSecondsVersion, version, analyticsCount(row, kSessionDuration));
        }
        if (row.contains(kCrashes))
            totals.add(day, Metric::crashesVersion, version, analyticsCount(row, kCrashes));
        const QString event = field(row, kEvent);
        if (event == QLatin1String("Install")) {
            // An update is not a new install; its row stays at 0 so that the version still shows.
            const bool update = field(row, kDownloadType).contains(QLatin1String("update"), Qt::CaseInsensitive);
            totals.add(day, Metric::installsVersion, version, update ? 0 : analyticsCount(row, kCounts));
        } else if (event == QLatin1String("Delete")) {
            const qint64 count = analyticsCount(row, kCounts);
            totals.add(day, Metric::deletionsVersion, version, count);
            // Here the two days change places: the entry's day is the download day and its key is
            // the day of deletion. An app downloaded on the 1st and deleted on the 5th counts
            // under the 1st with the 5th as key.
            const QString downloadDay = field(row, kAppDownloadDate);
            if (!downloadDay.isEmpty())
                totals.add(downloadDay, Metric::deletionsDownloadDay, day, count);
        }
    }
}

void parseAnalyticsRows(const QString& reportName, const QString& referrerMetric, const QList<TSVRow>& rows,
                        AnalyticsTotals& totals)
{
    // Only the referrer parser takes referrerMetric; it keeps daily, weekly and monthly referrer
    // sums under separate metrics. The last branch also serves the standard downloads report.
    if (reportName == AnalyticsReport::engagement)
        parseEngagementReport(rows, totals);
    else if (reportName == AnalyticsReport::downloadsDetailed)
        parseReferrerReport(rows, referrerMetric, totals);
    else if (reportName == AnalyticsReport::purchases)
        parsePurchasesReport(rows, totals);
    else if (reportName == AnalyticsReport::sessions || reportName == AnalyticsReport::installsAndDeletions
             || reportName == AnalyticsReport::crashes)
        parseUsageReport(rows, totals);
    else
        parseDownloadsReport(rows, totals);
}

// Call this once the totals hold every file of the instance. Inserting replaces rows of the same
// key, so writing after each file would keep only the last file's counts.
void writeAnalyticsRows(const QString& appID, const AnalyticsTotals& totals, ModelContext& context)
{
    for (auto it = totals.engagementByDay.cbegin(); it != totals.engagementByDay.cend(); ++it) {
        context.insert(std::make_shared<DailyEngagement>(appID, it.key(), it->impressions, it->searchImpressions,
                                                         it->pageViews));
    }
    // Entries at 0 are written too, so they also replace an older count stored under the same key.
    for (auto it = totals.breakdownCounts.cbegin(); it != totals.breakdownCounts.cend(); ++it)
        context.insert(std::make_shared<DailyBreakdown>(appID, it.key().day, it.key().metric, it.key().key, it.value()));
}

} // namespace qf
