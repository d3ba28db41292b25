/*
 * Answers two tool calls with live App Store Connect data: one reads an app's versions, phased
 * releases and review submissions, the other its product page tests, custom product pages and
 * in-app events. Each section is read in its own try block and stored under its own key, so a read
 * that throws leaves a section error there and the remaining sections are still fetched. The reads
 * run one after another, each awaited before the next starts.
 */
#include "assistant/LiveAppTools.h"

#include "assistant/LiveFrame.h"
#include "assistant/LiveReads.h"
#include "connect/JsonReaders.h"

#include <algorithm>

namespace qf::MCP {

namespace {

constexpr qsizetype shownVersions = 8;
// Each of these rows costs one more request. With 8 versions shown, rows 0 to 2 carry
// phased_release and rows 3 to 7 lack the key altogether.
constexpr qsizetype versionsWithPhasedRelease = 3;

QString createdDate(const QJsonObject& version)
{
    return jsonString(jsonAttributes(version).value(QStringLiteral("createdDate")));
}

} // namespace

QCoro::Task<QJsonObject> releaseStatusTool(ToolCall call)
{
    // A copy owned by the coroutine frame, so every read after a suspension uses the same client.
    const ASCClient client = *call.client;
    const QString app = pathSegment(call.app->appleID);
    QJsonObject result;

    // Stays empty only when the read threw; an app without versions gives an empty list and so an
    // empty array, not an error.
    std::optional<QList<QJsonObject>> versions;
    try {
        QCoro::Task<QList<QJsonObject>> reading =
            readPage(client, QStringLiteral("/v1/apps/") + app + QStringLiteral("/appStoreVersions?limit=200"));
        versions = co_await reading;
    } catch (const std::exception& error) {
        result.insert(QStringLiteral("versions"), sectionError(error));
    }
    if (versions) {
        // Newest first; undated versions last, and equal dates in Apple's order.
        std::stable_sort(versions->begin(), versions->end(),
                         [](const QJsonObject& a, const QJsonObject& b) { return createdDate(a) > createdDate(b); });
        QJsonArray rows;
        for (qsizetype i = 0; i < std::min(versions->size(), shownVersions); ++i) {
            const QJsonObject& version = versions->at(i);
            QJsonObject row = resourceFields(version);
            if (i < versionsWithPhasedRelease) {
                QJsonValue phased;
                // A failure here stays inside this row, so one phased release that can't be read
                // doesn't cost the whole versions section.
                try {
                    QCoro::Task<std::optional<QJsonObject>> reading =
                        getObject(client, QStringLiteral("/v1/appStoreVersions/") + pathSegment(resourceID(version))
                                              + QStringLiteral("/appStoreVersionPhasedRelease"));
                    const std::optional<QJsonObject> object = co_await reading;
                    // Null says the read succeeded and found no phased release; a failed read puts
                    // a section error here instead.
                    phased = object ? QJsonValue(jsonAttributes(*object)) : QJsonValue(QJsonValue::Null);
                } catch (const std::exception& error) {
                    phased = sectionError(error);
                }
                row.insert(QStringLiteral("phased_release"), phased);
            }
            rows.append(row);
        }
        result.insert(QStringLiteral("versions"), rows);
    }

    try {
        // The id is part of a query here, so it goes through queryValue, not pathSegment; %5B and
        // %5D are the encoded brackets of filter[app].
        QCoro::Task<ASCClient::Documents> reading = readAll(
            client, QStringLiteral("/v1/reviewSubmissions?filter%5Bapp%5D=") + queryValue(call.app->appleID)
                        + QStringLiteral("&limit=10"),
            false);
        const ASCClient::Documents submissions = co_await reading;
        result.insert(QStringLiteral("review_submissions"), fieldRows(submissions.data));
    } catch (const std::exception& error) {
        result.insert(QStringLiteral("review_submissions"), sectionError(error));
    }
    co_return result;
}

QCoro::Task<QJsonObject> marketingSurfacesTool(ToolCall call)
{
    const ASCClient client = *call.client;
    const QString app = QStringLiteral("/v1/apps/") + pathSegment(call.app->appleID);
    // Result key and the path below the app. A new row is enough to add a section, as the loop
    // treats them alike.
    const std::pair<QString, QString> sections[] = {
        {QStringLiteral("product_page_tests"), QStringLiteral("/appStoreVersionExperimentsV2?limit=50")},
        {QStringLiteral("custom_product_pages"), QStringLiteral("/appCustomProductPages?limit=50")},
        {QStringLiteral("in_app_events"), QStringLiteral("/appEvents?limit=50")},
    };
    QJsonObject result;
    for (const auto& [key, resource] : sections) {
        try {
            QCoro::Task<ASCClient::Documents> reading = readAll(client, app + resource, true);
            const ASCClient::Documents documents = co_await reading;
            result.insert(key, fieldRows(documents.data));
        } catch (const std::exception& error) {
            result.insert(key, sectionError(error));
        }
    }
    co_return result;
}

} // namespace qf::MCP
