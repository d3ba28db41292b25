/*
 * Answers a question about an app's App Store analytics by walking down Apple's levels: report
 * requests, reports, instances, segments and at last the files. Without a report name, or with an
 * unknown one, it stops early and lists the reports there are. Otherwise it picks instances by
 * processing date, downloads their segments one after another and feeds the parsed rows to an
 * AnalyticsTally, which cuts by day, filters and sums. Bad arguments are refused before the first
 * request, and a std::exception from a later step becomes a tool error.
 */
#include "assistant/AnalyticsTally.h"
#include "assistant/LiveAppTools.h"
#include "assistant/LiveFrame.h"
#include "assistant/LiveReads.h"
#include "assistant/LiveWork.h"
#include "assistant/Protocol.h"
#include "assistant/ToolResults.h"
#include "connect/JsonReaders.h"
#include "platform/Clock.h"
#include "store/DayKey.h"

#include <QJsonDocument>

#include <map>

namespace qf::MCP {

namespace {

// The most instances one call reads; when more fit the period, the newest are kept.
constexpr qsizetype maxInstances = 62;
const QStringList granularities{QStringLiteral("DAILY"), QStringLiteral("WEEKLY"), QStringLiteral("MONTHLY")};

// Checks the shape only, four digits, two and two with dashes between, so 2026-99-99 passes. That
// shape is what lets day keys be compared as plain text: with fixed widths and the year first,
// text order is date order.
bool isDayKey(const QString& text)
{
    if (text.size() != 10)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (i == 4 || i == 7 ? c != u'-' : (c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

QString filterText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // Numbers, booleans and null as JSON writes them: 12, 1.5, true, null.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The value was wrapped in an array because a QJsonDocument holds only arrays and objects;
    // dropping the first and last byte turns [12] back into 12. Filters are compared with the
    // file's cells as text, so a filter given as the number 12 matches the cell "12".
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// One report name with the ids it has across all of the app's report requests. The category is the
// one seen first.
struct ReportEntry
{
    QStringList ids;
    QString category;
};

// The pieces are joined with + because arg() would take the %5 of the encoded brackets for a place
// marker. The granularity goes in unencoded, so it must be one of the fixed values above.
QString instancesPath(const QString& reportID, const QString& granularity, int limit)
{
    return QStringLiteral("/v1/analyticsReports/") + pathSegment(reportID) + QStringLiteral("/instances?filter%5Bgranularity%5D=")
           + granularity + QStringLiteral("&limit=") + QString::number(limit);
}

// Runs the blocking download through onWorker. The client and address are taken by value and
// copied into the lambda, so neither depends on the caller's variables while the task is
// suspended.
QCoro::Task<QString> download(ASCClient client, QString url)
{
    QCoro::Task<QString> reading = onWorker([client, url] { return client.downloadText(url); });
    co_return co_await reading;
}

} // namespace

QCoro::Task<QJsonObject> analyticsReportTool(ToolCall call)
{
    const ASCClient client = *call.client;
    // This reference stays good across every co_await, since call is a by-value parameter and
    // lives in the coroutine's frame.
    const QJsonObject& arguments = call.arguments;
    const QString datesSentence = QStringLiteral("start and end look like 2026-11-01, start first.");
    const std::optional<QString> givenEnd = stringArgument(arguments, QStringLiteral("end"));
    const QString end = givenEnd.value_or(shiftDay(todayKey(currentTime()), -1));
    // A given end is checked before start is derived from it by day arithmetic.
    if (givenEnd && !isDayKey(end))
        co_return toolError(datesSentence);
    // Both ends count, so 29 days back makes a period of 30 days: an end of 2026-11-30 gives a
    // start of 2026-11-01.
    const QString start = stringArgument(arguments, QStringLiteral("start")).value_or(shiftDay(end, -29));
    if (!isDayKey(start) || !isDayKey(end) || end < start)
        co_return toolError(datesSentence);
    const QString granularity = stringArgument(arguments, QStringLiteral("granularity")).value_or(QStringLiteral("DAILY")).toUpper();
    if (!granularities.contains(granularity))
        co_return toolError(QStringLiteral("granularity is DAILY, WEEKLY or MONTHLY."));
    const QStringList groupBy = stringListArgument(arguments, QStringLiteral("group_by")).value_or(QStringList());
    QHash<QString, QString> filters;
    const QJsonObject givenFilters = objectArgument(arguments, QStringLiteral("filters")).value_or(QJsonObject());
    for (auto it = givenFilters.begin(); it != givenFilters.end(); ++it)
        filters.insert(it.key(), filterText(it.value()));
    const std::optional<QString> report = stringArgument(arguments, QStringLiteral("report"));

    try {
        QCoro::Task<QList<QJsonObject>> requestsReading =
            readPage(client, QStringLiteral("/v1/apps/") + pathSegment(call.app->appleID) + QStringLiteral("/analyticsReportRequests"));
        const QList<QJsonObject> requests = co_await requestsReading;
        if (requests.isEmpty()) {
            co_return toolError(QStringLiteral("App Store analytics is off for this app: Quillfen turns it on in its "
                                               "Analytics step, and Apple's first reports follow a day or two later."));
        }

        // Reports are merged by name, since several requests can each list the same report under
        // an id of its own.
        std::map<QString, ReportEntry> index;
        for (const QJsonObject& request : requests) {
            QCoro::Task<ASCClient::Documents> reportsReading = readAll(
                client, QStringLiteral("/v1/analyticsReportRequests/") + pathSegment(resourceID(request)) + QStringLiteral("/reports?limit=200"),
                true);
            const ASCClient::Documents reports = co_await reportsReading;
            for (const QJsonObject& entry : reports.data) {
                const QJsonObject attributes = jsonAttributes(entry);
                const QString name = jsonString(attributes.value(QStringLiteral("name")));
                auto found = index.find(name);
                if (found == index.end())
                    found = index.emplace(name, ReportEntry{{}, jsonString(attributes.value(QStringLiteral("category")))}).first;
                found->second.ids.append(resourceID(entry));
            }
        }

        // Asking for no report and asking for an unknown one both end up at index.end() and get
        // the list; only the note differs.
        const auto chosen = report ? index.find(*report) : index.end();
        if (chosen == index.end()) {
            QMap<QString, QStringList> byCategory;
            for (const auto& [name, entry] : index)
                byCategory[entry.category].append(name); // the map walks names in ascending order
            QJsonObject reports;
            for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it)
                reports.insert(it.key(), QJsonArray::fromStringList(it.value()));
            QString note = QStringLiteral("Reports Apple has for this app, by category:");
            if (report)
                note.prepend(QStringLiteral("No report named \"%1\". ").arg(*report));
            co_return jsonResult(QJsonObject{{QStringLiteral("note"), note}, {QStringLiteral("reports"), reports}});
        }
        // From here on report surely holds a value, as chosen was found through it, so the later
        // *report needs no check.
        const QStringList ids = chosen->second.ids;

        // A file's processing date can fall after the days it covers, so the search runs past the
        // end: for an end of 2026-11-30, to 2026-12-03 for DAILY and to 2027-01-09 for the others.
        // Rows from days after the end that come along are dropped by the tally.
        const QString last = shiftDay(end, granularity == QLatin1String("DAILY") ? 3 : 40);
        QString newest;
        std::map<QString, QJsonObject> candidates; // by processing date
        for (const QString& id : ids) {
            QCoro::Task<ASCClient::Documents> instancesReading = readAll(client, instancesPath(id, granularity, 200), true);
            const ASCClient::Documents instances = co_await instancesReading;
            for (const QJsonObject& instance : instances.data) {
                const QString processed = jsonString(jsonAttributes(instance).value(QStringLiteral("processingDate")));
                // Tracks the newest file of all, even outside the window, so that the error below
                // can tell "none for these days" from "none at all".
                newest = std::max(newest, processed);
                // One instance is kept for each processing date. If two report ids both have a
                // file of the same date, the first one found stands and the day isn't summed
                // twice.
                if (processed >= start && processed <= last && !candidates.contains(processed))
                    candidates.emplace(processed, instance);
            }
        }

        QList<QJsonObject> selected;
        // Walks the dates backwards, so the cap cuts off the oldest files.
        for (auto it = candidates.rbegin(); it != candidates.rend() && selected.size() < maxInstances; ++it)
            selected.append(it->second);

        if (selected.isEmpty()) {
            if (!newest.isEmpty()) {
                co_return toolError(QStringLiteral("Apple has no %1 files of %2 for %3 to %4; its newest is from %5.")
                                        .arg(granularity, *report, start, end, newest));
            }
            // No instance of this granularity turned up, so the others are probed with a limit of
            // 1: a single hit is enough to suggest that granularity.
            QStringList withFiles;
            for (const QString& other : granularities) {
                if (other == granularity)
                    continue;
                for (const QString& id : ids) {
                    QCoro::Task<QList<QJsonObject>> probe = readPage(client, instancesPath(id, other, 1));
                    const QList<QJsonObject> found = co_await probe;
                    if (!found.isEmpty()) {
                        withFiles.append(other);
                        break;
                    }
                }
            }
            QString sentence = QStringLiteral("Apple makes no %1 files of %2 for this app. ").arg(granularity, *report);
            sentence += withFiles.isEmpty()
                            ? QStringLiteral("It has no files of this report at all yet: Apple only makes one when there's data.")
                            : QStringLiteral("It has %1 files: try that granularity.").arg(withFiles.join(QStringLiteral(" and ")));
            co_return toolError(sentence);
        }

        AnalyticsTally tally(start, end, groupBy, filters);
        for (const QJsonObject& instance : selected) {
            QCoro::Task<QList<QJsonObject>> segmentsReading = readPage(
                client, QStringLiteral("/v1/analyticsReportInstances/") + pathSegment(resourceID(instance)) + QStringLiteral("/segments"));
            const QList<QJsonObject> segments = co_await segmentsReading;
            for (const QJsonObject& segment : segments) {
                // A missing or unusable address is refused by the download before any request.
                QCoro::Task<QString> file = download(client, jsonString(jsonAttributes(segment).value(QStringLiteral("url"))));
                const QString text = co_await file;
                // Only the running sums outlive this step; each file's text is let go before the
                // next download.
                tally.addRows(parseTSV(text));
            }
        }

        // An absent max_rows is passed on as absent, and finish puts its default in.
        const AnalyticsTally::Result result = tally.finish(integerArgument(arguments, QStringLiteral("max_rows")));
        co_return cappedJSONResult(QJsonObject{
            {QStringLiteral("report"), *report},
            {QStringLiteral("granularity"), granularity},
            {QStringLiteral("period"), QJsonObject{{QStringLiteral("from"), start}, {QStringLiteral("to"), end}}},
            {QStringLiteral("instances_read"), qint64(selected.size())},
            {QStringLiteral("rows_matched"), tally.rowsMatched()},
            {QStringLiteral("summed_columns"), QJsonArray::fromStringList(result.summedColumns)},
            {QStringLiteral("group_count"), result.groupCount},
            {QStringLiteral("groups"), result.groups},
            {QStringLiteral("note"), QStringLiteral("Apple leaves out rows under its privacy threshold, so small groups "
                                                    "undercount. Unique… columns don't add up across days or groups.")},
        });
    } catch (const std::exception& error) {
        // The try block spans all the requests, so a failure halfway gives an error and no partial
        // sums.
        co_return toolError(failureText(error));
    }
}

} // namespace qf::MCP
