/*
 * Answers how each app version is used by adding up stored daily breakdown rows. appUsageTool
 * looks up the newest day of six metrics per app, lets those days and the arguments set one
 * window, and totals the rows inside it. Five metrics are keyed by version and meet again in one
 * row per version label; the sixth is keyed by device and fills its own object. Labels are
 * compared number by number, so the order follows version numbers and not plain text.
 */
#include "assistant/StoreReads.h"
#include "assistant/StoreTools.h"
#include "assistant/ToolResults.h"
#include "store/ReportEntities.h"

#include <QJsonArray>

#include <algorithm>

namespace qf::MCP {

namespace {

constexpr qsizetype maxVersions = 30;

const QString sessionsMetric = QStringLiteral("sessions.version");
const QString sessionSecondsMetric = QStringLiteral("sessionSeconds.version");
const QString installsMetric = QStringLiteral("installs.version");
const QString deletionsMetric = QStringLiteral("deletions.version");
const QString crashesMetric = QStringLiteral("crashes.version");
const QString deviceMetric = QStringLiteral("downloads.device");
const QStringList versionMetrics{sessionsMetric, sessionSecondsMetric, installsMetric, deletionsMetric, crashesMetric};

// ASCII digits only. QChar::isDigit would also accept digits of other scripts, which the zero
// stripping and unit-by-unit comparison below can't rank by value.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

qsizetype digitRunEnd(QStringView text, qsizetype from)
{
    while (from < text.size() && isDigit(text[from]))
        ++from;
    return from;
}

// Runs are compared as written, without leading zeros: no length of run can overflow.
int compareDigitRuns(QStringView a, QStringView b)
{
    // "007" and "7" both shrink to "7". A run of zeros shrinks to nothing, so "0" and "00" come
    // out equal.
    while (!a.isEmpty() && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (!b.isEmpty() && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    // With leading zeros gone, the longer run is the larger number: "10" beats "9" without
    // converting either.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

qint64 nestedCount(const MetricTotals& totals, const QString& metric, const QString& key)
{
    return totals.value(metric).value(key, 0);
}

// Null stands for a version without sessions, where a rate has no meaning, and keeps the division
// away from zero. For crashes the caller multiplies first: 3 crashes in 1200 sessions give 3 *
// 1000 / 1200 = 2.5.
QJsonValue perSession(double amount, qint64 sessions)
{
    return sessions == 0 ? QJsonValue(QJsonValue::Null) : money(amount / double(sessions));
}

QJsonObject versionUsageRow(const QString& label, const MetricTotals& totals)
{
    const qint64 sessions = nestedCount(totals, sessionsMetric, label);
    const qint64 crashes = nestedCount(totals, crashesMetric, label);
    return QJsonObject{
        {QStringLiteral("version"), label},
        {QStringLiteral("sessions"), sessions},
        {QStringLiteral("avg_session_seconds"), perSession(double(nestedCount(totals, sessionSecondsMetric, label)), sessions)},
        {QStringLiteral("installs"), nestedCount(totals, installsMetric, label)},
        {QStringLiteral("deletions"), nestedCount(totals, deletionsMetric, label)},
        {QStringLiteral("crashes"), crashes},
        {QStringLiteral("crashes_per_1000_sessions"), perSession(double(crashes) * 1000.0, sessions)},
    };
}

} // namespace

// Digit runs are compared as numbers and everything else by code unit. For "1.10" and "1.9" the
// "1" and "." match, then 10 against 9 returns 1. For "1.2" and "1.2.1" the first label ends early
// and counts as smaller, so the result is -1.
int compareVersionLabels(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const qsizetype endA = digitRunEnd(a, i);
            const qsizetype endB = digitRunEnd(b, j);
            if (const int order = compareDigitRuns(a.sliced(i, endA - i), b.sliced(j, endB - j)))
                return order;
            // Equal runs can differ in length, as "01" and "1" do, so each side moves on by its
            // own end.
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return a[i].unicode() < b[j].unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

bool versionLabelOrder(const QString& a, const QString& b)
{
    // Labels such as "1.0" and "1.00" compare as equal though their text differs. The plain string
    // comparison then decides, so only identical strings tie and the sort result doesn't depend on
    // input order.
    if (const int order = compareVersionLabels(a, b))
        return order < 0;
    return a < b;
}

QJsonObject appUsageTool(const std::optional<QString>& appleID, const QJsonObject& arguments,
                         SyncController& controller)
{
    QStringList metrics = versionMetrics;
    metrics << deviceMetric;

    QStringList apps;
    QStringList newestDays;
    for (const QString& app : appsToRead<DailyBreakdown>(appleID, controller)) {
        bool hasRows = false;
        // All six metrics are asked for, so an app with nothing but device rows still counts and
        // still influences the window. One app can add up to six days to newestDays.
        for (const QString& metric : metrics) {
            if (const auto day = newestDay(controller, Query<DailyBreakdown>()
                                                           .where(&DailyBreakdown::appleID, app)
                                                           .where(&DailyBreakdown::metric, metric))) {
                newestDays << *day;
                hasRows = true;
            }
        }
        if (hasRows)
            apps << app;
    }
    const std::optional<DaysWindow> window = daysWindow(newestDays, arguments, 30);
    if (!window) {
        return jsonResult(QJsonObject{{QStringLiteral("note"),
                                       QStringLiteral("No usage analytics yet. Apple starts the reports a day or two "
                                                      "after Quillfen turns analytics on; the apps tool shows its state.")}});
    }

    // With one app chosen the map stays empty and a null pointer is passed below. Otherwise
    // metricTotals gets a pointer to this local map, which must stay alive through that call.
    const QMap<QString, QString> names = appleID ? QMap<QString, QString>() : controller.appNames();
    const MetricTotals totals =
        metricTotals(breakdownRows(controller, apps, versionMetrics, window->start, window->end), window->start,
                     window->end, appleID ? nullptr : &names);
    // Devices are totalled without app names, also when several apps are read, so the keys here
    // are plain device names.
    const QMap<QString, qint64> devices =
        metricTotals(breakdownRows(controller, apps, {deviceMetric}, window->start, window->end), window->start,
                     window->end)
            .value(deviceMetric);

    // The labels of all five metrics are merged, because a version may have crashes or deletions
    // but no sessions. Such a version still gets a row, with 0 for the counts it lacks.
    QStringList labels;
    for (const QString& metric : versionMetrics)
        labels << totals.value(metric).keys();
    labels.removeDuplicates();
    std::sort(labels.begin(), labels.end(), versionLabelOrder);
    QJsonArray versions;
    for (const QString& label : labels.mid(0, maxVersions))
        versions.append(versionUsageRow(label, totals));

    QJsonObject byDevice;
    for (auto it = devices.cbegin(); it != devices.cend(); ++it)
        byDevice.insert(it.key(), it.value());
    return jsonResult(QJsonObject{
        {QStringLiteral("period"), QJsonObject{{QStringLiteral("from"), window->start}, {QStringLiteral("to"), window->end}}},
        {QStringLiteral("versions"), versions},
        {QStringLiteral("first_downloads_by_device"), byDevice},
        {QStringLiteral("note"),
         QStringLiteral("Apple counts only people who share analytics with developers, so these are a sample, not totals.")},
    });
}

} // namespace qf::MCP
