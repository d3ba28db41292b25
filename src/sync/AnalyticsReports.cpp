#include "sync/AnalyticsReports.h"

#include "connect/ASCClient.h"
#include "connect/ASCError.h"
#include "connect/AnalyticsRequests.h"
#include "connect/JsonReaders.h"
#include "platform/Settings.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"
#include "sync/AnalyticsParsers.h"
#include "sync/AnalyticsState.h"
#include "sync/ReferrerNames.h"
#include "sync/ReportTable.h"
#include "sync/SyncText.h"

#include <QUrl>

#include <array>
#include <cstdio>
#include <exception>

namespace qf {

namespace {

// One report to read at one granularity.
struct AnalyticsJob
{
    QString reportID;
    QString reportName;
    QString granularity;
    QString referrerMetric; // used by the referrer parser only
};

struct ReferrerGranularity
{
    QString granularity;
    QString referrerMetric;
};

const std::array<ReferrerGranularity, 3>& referrerGranularities()
{
    static const std::array<ReferrerGranularity, 3> rows = {{
        {QStringLiteral("DAILY"), Metric::downloadsReferrer},
        {QStringLiteral("WEEKLY"), Metric::downloadsReferrerWeek},
        {QStringLiteral("MONTHLY"), Metric::downloadsReferrerMonth},
    }};
    return rows;
}

const QStringList& wantedReports()
{
    static const QStringList names = {
        AnalyticsReport::engagement, AnalyticsReport::downloads, AnalyticsReport::downloadsDetailed,
        AnalyticsReport::purchases,  AnalyticsReport::sessions,  AnalyticsReport::installsAndDeletions,
        AnalyticsReport::crashes,
    };
    return names;
}

const QString kOff = QStringLiteral("off");
const QString kRequested = QStringLiteral("requested");
const QString kOn = QStringLiteral("on");

void logLine(const QString& line)
{
    std::fputs(("Sync: " + line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString pathPart(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString idOf(const QJsonObject& resource)
{
    return jsonString(resource.value(QLatin1String("id")));
}

QString attribute(const QJsonObject& resource, QLatin1StringView name)
{
    return jsonString(jsonAttributes(resource).value(name));
}

// Everything the reading of one app needs besides the app itself.
struct Run
{
    const ASCClient& client;
    ModelContext& context;
    const ProgressCallback& progress;
    DoneInstances& done;
    AnalyticsState& state;
};

void report(const ProgressCallback& progress, const QString& text, double fraction)
{
    if (progress)
        progress(2, text, fraction);
}

QList<AnalyticsJob> jobsFor(const QList<std::pair<QString, QString>>& found)
{
    QList<AnalyticsJob> jobs;
    for (const auto& [reportID, name] : found) {
        if (name == AnalyticsReport::downloadsDetailed) {
            for (const ReferrerGranularity& row : referrerGranularities())
                jobs.append({reportID, name, row.granularity, row.referrerMetric});
        } else {
            jobs.append({reportID, name, referrerGranularities()[0].granularity, referrerGranularities()[0].referrerMetric});
        }
    }
    return jobs;
}

// Reads every file of the instance into one set of totals and saves them together; any failure
// throws before the instance counts as done, so a later run reads it again whole.
void readInstance(const Run& run, const QString& appID, const QString& progressText, double fraction,
                  const AnalyticsJob& job, const QJsonObject& instance, const QString& instanceID)
{
    report(run.progress, progressText + QStringLiteral(" · ") + dayLabel(attribute(instance, QLatin1StringView("processingDate"))),
           fraction);
    AnalyticsTotals totals;
    const QList<QJsonObject> segments =
        run.client.getPage(QStringLiteral("/v1/analyticsReportInstances/") + pathPart(instanceID) + QStringLiteral("/segments"));
    for (const QJsonObject& segment : segments) {
        // Pre-signed: downloadText sends no token with it. An expired link fails here (DownloadError).
        const QString text = run.client.downloadText(attribute(segment, QLatin1StringView("url")));
        parseAnalyticsRows(job.reportName, job.referrerMetric, parseTSV(text), totals);
    }
    writeAnalyticsRows(appID, totals, run.context);
    // On failure the rows stay in the context for its next save; the instance stays unread.
    run.context.save();
    run.done.add(instanceID);
}

// Throws at the first failure; the caller turns it into the app's problem.
void readApp(const Run& run, const QString& appID, const QString& name, double fraction)
{
    const QString progressText = QStringLiteral("Analytics · ") + name;
    report(run.progress, progressText, fraction);

    const QList<QJsonObject> requests =
        run.client.getPage(QStringLiteral("/v1/apps/") + pathPart(appID) + QStringLiteral("/analyticsReportRequests"));
    run.state.insert(appID, anyOngoingRequest(requests) ? kRequested : kOff);

    // Reports of every request count, stopped or not: Apple keeps publishing what was produced.
    QList<std::pair<QString, QString>> found; // report id, name
    for (const QJsonObject& request : requests) {
        const ASCClient::Documents reports = run.client.getAll(
            QStringLiteral("/v1/analyticsReportRequests/") + pathPart(idOf(request)) + QStringLiteral("/reports?limit=200"), true);
        for (const QJsonObject& reportResource : reports.data) {
            const QString reportName = attribute(reportResource, QLatin1StringView("name"));
            if (wantedReports().contains(reportName))
                found.append({idOf(reportResource), reportName});
        }
    }
    const bool hasEngagement = std::any_of(found.cbegin(), found.cend(),
                                           [](const auto& entry) { return entry.second == AnalyticsReport::engagement; });
    if (!hasEngagement)
        return;

    for (const AnalyticsJob& job : jobsFor(found)) {
        const QList<QJsonObject> instances =
            run.client
                .getAll(QStringLiteral("/v1/analyticsReports/") + pathPart(job.reportID)
                            + QStringLiteral("/instances?filter%5Bgranularity%5D=") + job.granularity
                            + QStringLiteral("&limit=200"),
                        true)
                .data;
        if (job.reportName == AnalyticsReport::engagement && !instances.isEmpty() && run.state.value(appID) == kRequested)
            run.state.insert(appID, kOn);
        for (const QJsonObject& instance : instances) {
            const QString instanceID = idOf(instance);
            if (!run.done.contains(instanceID))
                readInstance(run, appID, progressText, fraction, job, instance, instanceID);
        }
    }
}

// A store without analytics rows (a fresh one, say) must get every instance Apple lists again.
bool storeHasNoAnalyticsRows(ModelContext& context)
{
    try {
        const qint64 engagement = context.count(Query<DailyEngagement>());
        const qint64 breakdowns = context.count(Query<DailyBreakdown>()
                                                    .where(&DailyBreakdown::metric, Compare::NotEqual, Metric::ratingsTerritory)
                                                    .where(&DailyBreakdown::metric, Compare::NotEqual, Metric::ratingStarsTerritory));
        return engagement == 0 && breakdowns == 0;
    } catch (const std::exception& error) {
        logLine(QStringLiteral("couldn't count the analytics rows (%1)").arg(QString::fromUtf8(error.what())));
        return false;
    }
}

} // namespace

QStringList fetchAnalyticsReports(const QList<QJsonObject>& apps, const ASCClient& client, ModelContext& context,
                                  Settings& settings, const ProgressCallback& progress, std::stop_token stop)
{
    DoneInstances done(settings);
    if (!done.wasStored()) {
        // Without the list every instance is read again; the daily referrer rows are rebuilt from
        // Apple's files rather than left beside keys the files no longer give.
        try {
            context.deleteAll(Query<DailyBreakdown>().where(&DailyBreakdown::metric, Metric::downloadsReferrer));
        } catch (const std::exception& error) {
            logLine(QStringLiteral("couldn't clear the referrer rows (%1)").arg(QString::fromUtf8(error.what())));
        }
    }
    if (storeHasNoAnalyticsRows(context))
        done.clear();

    AnalyticsState state;
    QStringList problems;
    const Run run{client, context, progress, done, state};
    const qsizetype n = apps.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QJsonObject& app = apps[i];
        const QString appID = idOf(app);
        const QString name = attribute(app, QLatin1StringView("name"));
        try {
            readApp(run, appID, name, double(i) / double(n));
        } catch (const std::exception& error) {
            const QString problem = name + QStringLiteral(": ") + userMessage(error);
            logLine(QStringLiteral("analytics stopped for an app: ") + problem);
            problems.append(problem);
        }
    }

    resolveReferrerNames(context, settings, stop);
    saveAnalyticsState(state, settings);
    return problems;
}

} // namespace qf
