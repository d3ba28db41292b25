#pragma once

#include "sync/ReportTable.h"

#include <QHash>
#include <QList>
#include <QString>

namespace qf {

class ModelContext;

// The analytics reports the sync reads, by their "name" attribute.
namespace AnalyticsReport {
inline const QString engagement = QStringLiteral("App Store Discovery and Engagement Standard");
inline const QString downloads = QStringLiteral("App Downloads Standard");
inline const QString downloadsDetailed = QStringLiteral("App Downloads Detailed");
inline const QString purchases = QStringLiteral("App Store Purchases Standard");
inline const QString sessions = QStringLiteral("App Sessions Standard");
inline const QString installsAndDeletions = QStringLiteral("App Store Installation and Deletion Standard");
inline const QString crashes = QStringLiteral("App Crashes");
} // namespace AnalyticsReport

// The metric of a DailyBreakdown row: a measure and the dimension its keys name. Other parts of
// the system read these rows back by these texts.
namespace Metric {
inline const QString impressionsSource = QStringLiteral("impressions.source");
inline const QString pageViewsTerritory = QStringLiteral("pageViews.territory");
inline const QString downloadsSource = QStringLiteral("downloads.source");
inline const QString downloadsTerritory = QStringLiteral("downloads.territory");
inline const QString downloadsDevice = QStringLiteral("downloads.device");
inline const QString downloadsProductPage = QStringLiteral("downloads.productPage");
inline const QString downloadsReferrer = QStringLiteral("downloads.referrer");
inline const QString downloadsReferrerWeek = QStringLiteral("downloads.referrer.week");
inline const QString downloadsReferrerMonth = QStringLiteral("downloads.referrer.month");
inline const QString proceedsSource = QStringLiteral("proceeds.source");
inline const QString sessionsVersion = QStringLiteral("sessions.version");
inline const QString sessionSecondsVersion = QStringLiteral("sessionSeconds.version");
inline const QString crashesVersion = QStringLiteral("crashes.version");
inline const QString installsVersion = QStringLiteral("installs.version");
inline const QString deletionsVersion = QStringLiteral("deletions.version");
inline const QString deletionsDownloadDay = QStringLiteral("deletions.downloadDay");
inline const QString ratingsTerritory = QStringLiteral("ratings.territory");
inline const QString ratingStarsTerritory = QStringLiteral("ratingStars.territory");
} // namespace Metric

// A "downloads.referrer…" key is the source type, "|", then the source info; for an app referrer
// the info is the referring app's bundle identifier.
inline const QString kAppReferrerPrefix = QStringLiteral("App referrer|");

struct EngagementCounts
{
    qint64 impressions = 0;
    qint64 searchImpressions = 0;
    qint64 pageViews = 0;

    friend bool operator==(const EngagementCounts&, const EngagementCounts&) = default;
};

struct BreakdownKey
{
    QString day;
    QString metric;
    QString key;

    friend bool operator==(const BreakdownKey&, const BreakdownKey&) = default;
};

size_t qHash(const BreakdownKey& key, size_t seed = 0);

// The running totals of one report instance, summed over all of its files before anything is
// written. Sums that would leave 64 bits stay at the limit.
struct AnalyticsTotals
{
    QHash<QString, EngagementCounts> engagementByDay;
    QHash<BreakdownKey, qint64> breakdownCounts;

    // Creates the entry at 0 when absent, then adds.
    void add(const QString& day, const QString& metric, const QString& key, qint64 count);
    // Creates the entry at 0 when absent; leaves it alone otherwise.
    void mark(const QString& day, const QString& metric, const QString& key);
};

// A whole decimal integer with an optional sign and nothing else, within 64 bits; an absent
// column and every other text count 0.
qint64 analyticsCount(const TSVRow& row, const QString& column);

// The parsers: each walks the rows in order, skips rows without the columns it needs and
// changes only `totals`. None fails.
void parseEngagementReport(const QList<TSVRow>& rows, AnalyticsTotals& totals);
void parseDownloadsReport(const QList<TSVRow>& rows, AnalyticsTotals& totals);
void parseReferrerReport(const QList<TSVRow>& rows, const QString& referrerMetric, AnalyticsTotals& totals);
// Proceeds in US cents, rounded per row half away from zero; a row whose amount doesn't read
// as a finite number with cents inside 64 bits is skipped.
void parsePurchasesReport(const QList<TSVRow>& rows, AnalyticsTotals& totals);
void parseUsageReport(const QList<TSVRow>& rows, AnalyticsTotals& totals);

// Chooses the parser by the report's name; unknown names read as the standard downloads report.
void parseAnalyticsRows(const QString& reportName, const QString& referrerMetric, const QList<TSVRow>& rows,
                        AnalyticsTotals& totals);

// Inserts one DailyEngagement per day and one DailyBreakdown per (day, metric, key) of the totals
// for the app, replacing stored rows with the same key. Does not save.
void writeAnalyticsRows(const QString& appID, const AnalyticsTotals& totals, ModelContext& context);

} // namespace qf
