/*
 * Answers an assistant's question about one app's performance by fetching its metrics and, on
 * request, the diagnostic signatures of its latest builds, then cutting both down to small JSON
 * sections. Control starts in performanceTool, which awaits readMetrics first and buildDiagnostics
 * second. The metrics answer is a nested report that metricsSection flattens, while builds and
 * signatures come as resource lists through readAll. The helpers throw on failure, and
 * performanceTool catches per section, so a failed read becomes an error value under its own key
 * and the other section still arrives.
 */
#include "assistant/LiveAppTools.h"

#include "assistant/LiveFrame.h"
#include "assistant/LiveReads.h"
#include "assistant/LiveWork.h"
#include "assistant/ToolResults.h"
#include "connect/ASCError.h"
#include "connect/JsonReaders.h"

#include <QJsonDocument>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace qf::MCP {

namespace {

// Points kept per dataset, taken from the end of its list.
constexpr qsizetype recentPoints = 6;
// Goes out with the metrics request only; the build reads go through readAll, which is given no
// media type here.
const QString metricsAccept = QStringLiteral("application/vnd.apple.xcode-metrics+json, application/json");
const QString noMetrics = QStringLiteral(
    "Apple has no metrics for this app yet: it needs enough users who share diagnostics with developers.");

// Upper-cased, keeping each user-perceived character whose first code point is alphabetic.
QString metricLetters(const QString& text)
{
    // Upper-casing comes before the split because it can change the length ("ß" becomes "SS"), and
    // the boundaries must fit the string that is sliced below.
    const QString upper = text.toUpper();
    UErrorCode status = U_ZERO_ERROR;
    // The root locale keeps the character boundaries independent of the user's language.
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return {};
    // This constructor aliases the buffer of upper instead of copying it, so upper must stay alive
    // and unchanged until the loop is done. Both strings count UTF-16 units, which lets the
    // iterator's offsets index either one.
    const icu::UnicodeString unicode(false, reinterpret_cast<const UChar*>(upper.utf16()), int32_t(upper.size()));
    characters->setText(unicode);
    QString letters;
    int32_t start = characters->first();
    // Each pass handles the span from start to end, one whole character. "Disk-Writes 2" comes out
    // as "DISKWRITES": the hyphen, the blank and the digit are not alphabetic. Combining marks
    // stay with their letter, since only the first code point is tested.
    for (int32_t end = characters->next(); end != icu::BreakIterator::DONE; start = end, end = characters->next()) {
        if (u_hasBinaryProperty(unicode.char32At(start), UCHAR_ALPHABETIC))
            letters.append(upper.mid(start, end - start));
    }
    return letters;
}

// Lets the nested loops run without type checks: a missing or non-array value gives an empty
// array, and elements that aren't objects are dropped, so toObject() on what remains loses
// nothing.
QJsonArray objects(const QJsonValue& value)
{
    QJsonArray kept;
    for (const QJsonValue& element : value.toArray()) {
        if (element.isObject())
            kept.append(element);
    }
    return kept;
}

// Turns a missing key into an explicit null. QJsonObject leaves out a key whose value is
// undefined, so without this the rows would differ in their keys.
QJsonValue field(const QJsonObject& object, const QString& name)
{
    return object.contains(name) ? object.value(name) : QJsonValue(QJsonValue::Null);
}

QJsonObject metricPoint(const QJsonObject& point)
{
    return QJsonObject{{QStringLiteral("version"), field(point, QStringLiteral("version"))},
                       {QStringLiteral("value"), field(point, QStringLiteral("value"))},
                       {QStringLiteral("goal"), field(point, QStringLiteral("goal"))}};
}

// Walks products, categories, metrics and datasets, and makes one flat row per dataset. The
// category and metric identifiers are repeated in the row because the nesting that carried them is
// gone.
QJsonObject metricsSection(const QJsonObject& answer)
{
    QJsonArray series;
    for (const QJsonValue& product : objects(answer.value(QStringLiteral("productData")))) {
        for (const QJsonValue& categoryValue : objects(product.toObject().value(QStringLiteral("metricCategories")))) {
            const QJsonObject category = categoryValue.toObject();
            for (const QJsonValue& metricValue : objects(category.value(QStringLiteral("metrics")))) {
                const QJsonObject metric = metricValue.toObject();
                const QJsonValue unit = metric.value(QStringLiteral("unit"));
                for (const QJsonValue& datasetValue : objects(metric.value(QStringLiteral("datasets")))) {
                    const QJsonObject dataset = datasetValue.toObject();
                    // Filtered before counting, so a malformed element can't take one of the
                    // recent places.
                    const QJsonArray points = objects(dataset.value(QStringLiteral("points")));
                    QJsonArray recent;
                    // Starts six from the end, but not below zero: 10 points give indexes 4 to 9,
                    // and 4 points give all of them in their given order.
                    for (qsizetype i = std::max<qsizetype>(0, points.size() - recentPoints); i < points.size(); ++i)
                        recent.append(metricPoint(points.at(i).toObject()));
                    series.append(QJsonObject{
                        {QStringLiteral("category"), field(category, QStringLiteral("identifier"))},
                        {QStringLiteral("metric"), field(metric, QStringLiteral("identifier"))},
                        {QStringLiteral("unit"),
                         unit.isObject() ? field(unit.toObject(), QStringLiteral("identifier")) : QJsonValue(QJsonValue::Null)},
                        {QStringLiteral("filter"), field(dataset, QStringLiteral("filterCriteria"))},
                        {QStringLiteral("recent_points"), recent},
                    });
                }
            }
        }
    }
    const QJsonValue insights = answer.value(QStringLiteral("insights"));
    const QJsonValue regressions = insights.toObject().value(QStringLiteral("regressions"));
    // Regressions pass through unchanged, whatever their JSON type; when they or the insights
    // object are missing, an empty array stands in.
    QJsonObject section{
        {QStringLiteral("series"), series},
        {QStringLiteral("regressions"),
         insights.isObject() && insights.toObject().contains(QStringLiteral("regressions")) ? regressions : QJsonArray()},
    };
    // Depends on the series alone, so regressions can appear next to the note.
    if (series.isEmpty())
        section.insert(QStringLiteral("note"), noMetrics);
    return section;
}

// The parameters are taken by value because the coroutine suspends: references could dangle by the
// time it resumes. The lambda copies them again for the worker.
QCoro::Task<QJsonObject> readMetrics(ASCClient client, QString path)
{
    QCoro::Task<ASCClient::Response> request = onWorker([client, path] { return client.send(path, metricsAccept); });
    const ASCClient::Response response = co_await request;
    // Any status but 200 counts as failure, and the body travels in the error so that the section
    // can report it.
    if (response.status != 200)
        throw ASCError(response.status, path, QString::fromUtf8(response.body));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw ResponseFormatError();
    // JSON whose top level is an array yields an empty object here, and so an empty series with
    // the note.
    co_return metricsSection(document.object());
}

// Reads the three most recently uploaded builds, then the signatures of each, one request after
// another. A failure to list the builds leaves this function as an exception.
QCoro::Task<QJsonArray> buildDiagnostics(ASCClient client, QString appleID)
{
    QCoro::Task<ASCClient::Documents> reading =
        readAll(client,
                QStringLiteral("/v1/builds?filter%5Bapp%5D=") + queryValue(appleID)
                    + QStringLiteral("&sort=-uploadedDate&limit=3&fields%5Bbuilds%5D=version,uploadedDate,processingState"),
                false);
    const ASCClient::Documents builds = co_await reading;
    QJsonArray entries;
    for (const QJsonObject& build : builds.data) {
        QJsonObject entry = resourceFields(build);
        // The try sits inside the loop so that one build's unreadable signatures cost only that
        // build's entry; its fields are already in place and the error takes the place of the
        // signatures.
        try {
            QCoro::Task<ASCClient::Documents> signaturesReading = readAll(
                client, QStringLiteral("/v1/builds/") + pathSegment(resourceID(build)) + QStringLiteral("/diagnosticSignatures?limit=10"),
                false);
            const ASCClient::Documents signatures = co_await signaturesReading;
            entry.insert(QStringLiteral("signatures"), fieldRows(signatures.data));
        } catch (const std::exception& error) {
            entry.insert(QStringLiteral("signatures"), sectionError(error));
        }
        entries.append(entry);
    }
    co_return entries;
}

} // namespace

QCoro::Task<QJsonObject> performanceTool(ToolCall call)
{
    const ASCClient client = *call.client;
    QString query;
    // Without the argument the path carries no query, so the metrics are requested unfiltered.
    if (const auto type = stringArgument(call.arguments, QStringLiteral("metric_type")))
        query = QStringLiteral("?filter%5BmetricType%5D=") + queryValue(metricLetters(*type));

    QJsonObject result;
    try {
        QCoro::Task<QJsonObject> reading =
            readMetrics(client, QStringLiteral("/v1/apps/") + pathSegment(call.app->appleID) + QStringLiteral("/perfPowerMetrics") + query);
        const QJsonObject metrics = co_await reading;
        result.insert(QStringLiteral("metrics"), metrics);
    } catch (const std::exception& error) {
        result.insert(QStringLiteral("metrics"), sectionError(error));
    }
    // A missing argument counts as false, and then the result has no "diagnostics" key at all,
    // rather than an empty one.
    if (booleanArgument(call.arguments, QStringLiteral("diagnostics")).value_or(false)) {
        try {
            QCoro::Task<QJsonArray> reading = buildDiagnostics(client, call.app->appleID);
            const QJsonArray diagnostics = co_await reading;
            result.insert(QStringLiteral("diagnostics"), diagnostics);
        } catch (const std::exception& error) {
            result.insert(QStringLiteral("diagnostics"), sectionError(error));
        }
    }
    co_return result;
}

} // namespace qf::MCP
