/*
 * Guards the list of tool descriptors that is handed to an assistant: names, order, input schemas,
 * hints and some exact descriptions. The tests read the catalogue as JSON and compare it with
 * tables written out here, so adding a tool, a required argument or a fixed set of values means
 * changing the matching table as well. One test looks at every descriptor in turn, one at single
 * arguments, and the last at the serialized bytes, which must not differ between calls or threads.
 */
#include "assistant/ToolCatalogue.h"

#include "connect/ASCClient.h"

#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

#include <thread>

namespace qf {
namespace {

// Works on the bytes, not on parsed values, so that escaping and key order count too.
QByteArray compact(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// A later descriptor with the same name would replace the earlier one in this map. Duplicates
// therefore have to be caught on the original array, as the test of the order does.
QMap<QString, QJsonObject> byName(const QJsonArray& tools)
{
    QMap<QString, QJsonObject> result;
    for (const QJsonValue& tool : tools)
        result.insert(tool.toObject().value("name").toString(), tool.toObject());
    return result;
}

// The order is part of the contract: the test compares the names with this list position by
// position.
const QStringList order{"status", "apps", "portfolio", "suggestions", "releases", "asc_get", "sales_report",
                        "store_listing", "reviews", "ratings", "sales_summary", "subscriptions",
                        "conversion_funnel", "app_usage", "products", "pricing", "release_status", "performance",
                        "marketing_surfaces", "finance_report", "analytics_report", "app_lookup"};

TEST(ToolCatalogueTest, ListsTheToolsInOrderWithTheirSchemasAndHints)
{
    const QJsonArray tools = MCP::toolCatalogue();
    QStringList names;
    for (const QJsonValue& tool : tools) {
        const QJsonObject descriptor = tool.toObject();
        // QJsonObject returns its keys sorted, so the expected list is alphabetical. The exact
        // match also rejects any further field in a descriptor.
        EXPECT_EQ(descriptor.keys(), (QStringList{"annotations", "description", "inputSchema", "name"}));
        names.append(descriptor.value("name").toString());
    }
    EXPECT_EQ(names, order);
    // A set drops repeated names, so 22 here means that no name occurs twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 22);

    // The map is const, so looking up an unknown name yields an empty object and adds nothing. A
    // tool that is absent then fails the checks below.
    const QMap<QString, QJsonObject> tool = byName(tools);
    const QJsonObject empty{{"type", "object"}, {"properties", QJsonObject()}};
    EXPECT_EQ(tool["status"].value("inputSchema"), empty);
    EXPECT_EQ(tool["apps"].value("inputSchema"), empty);
    // A tool without arguments still has to write its properties as an empty object.
    EXPECT_TRUE(QJsonDocument(tool["status"]).toJson(QJsonDocument::Compact).contains(R"("properties":{})"));

    // A tool that is not in this table must have no "required" field at all, not even an empty
    // one.
    const QMap<QString, QStringList> required{
        {"asc_get", {"path"}},          {"store_listing", {"app"}},      {"products", {"app"}},
        {"pricing", {"app"}},           {"release_status", {"app"}},     {"performance", {"app"}},
        {"marketing_surfaces", {"app"}}, {"analytics_report", {"app"}},
    };
    // These tools carry the open-world hint besides the read-only one. The hints are compared as a
    // whole, so the hint on any other tool fails as well.
    const QSet<QString> live{"asc_get", "sales_report", "products", "pricing", "release_status", "performance",
                             "marketing_surfaces", "finance_report", "analytics_report", "app_lookup"};
    for (const QString& name : order) {
        const QJsonObject schema = tool[name].value("inputSchema").toObject();
        EXPECT_EQ(schema.value("type"), "object") << name.toStdString();
        if (required.contains(name)) {
            EXPECT_EQ(schema.value("required").toArray(), QJsonArray::fromStringList(required[name]))
                << name.toStdString();
        } else {
            EXPECT_FALSE(schema.contains("required")) << name.toStdString();
        }

        QJsonObject hints{{"readOnlyHint", true}};
        if (live.contains(name))
            hints.insert("openWorldHint", true);
        EXPECT_EQ(tool[name].value("annotations"), hints) << name.toStdString();

        const QJsonObject properties = schema.value("properties").toObject();
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            const QJsonObject property = it.value().toObject();
            EXPECT_FALSE(property.value("description").toString().isEmpty()) << it.key().toStdString();
            // Defaults and limits may be told in the description but not as schema keywords.
            for (const char* forbidden : {"default", "minimum", "maximum", "format"})
                EXPECT_FALSE(property.contains(forbidden)) << it.key().toStdString();
        }
        // Wherever an app argument exists it has to equal the shared definition, so its wording
        // cannot drift from tool to tool.
        if (properties.contains("app")) {
            EXPECT_EQ(properties.value("app"), MCP::appProperty()) << name.toStdString();
        }
    }
}

TEST(ToolCatalogueTest, ArgumentsCarryTheirDefaultsEnumsAndShapes)
{
    const QMap<QString, QJsonObject> tool = byName(MCP::toolCatalogue());
    // Follows tool, schema, properties and argument. A wrong name on the way ends in an empty
    // object, which fails the comparison instead of crashing.
    auto property = [&](const char* name, const char* argument) {
        return tool[name].value("inputSchema").toObject().value("properties").toObject().value(argument).toObject();
    };

    // The number is the default that the description has to name: 90 days for ratings and 30 for
    // the others.
    const QList<std::pair<const char*, int>> days{
        {"ratings", 90}, {"sales_summary", 30}, {"subscriptions", 30}, {"conversion_funnel", 30}, {"app_usage", 30}};
    for (const auto& [name, count] : days) {
        EXPECT_EQ(property(name, "days"),
                  QJsonObject({{"type", "integer"},
                               {"description",
                                QStringLiteral("Days ending on the newest day with data. Default %1.").arg(count)}}))
            << name;
    }

    const QList<std::tuple<const char*, const char*, QStringList>> enums{
        {"portfolio", "period", {"day", "week", "month", "year"}},
        {"sales_report", "frequency", {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"}},
        {"sales_summary", "group_by", {"app", "country", "product", "version", "day"}},
        {"subscriptions", "group_by", {"product", "country"}},
        {"conversion_funnel", "group_by", {"source", "territory", "none"}},
        {"performance", "metric_type", {"LAUNCH", "HANG", "MEMORY", "DISK", "BATTERY", "TERMINATION", "ANIMATION"}},
        {"finance_report", "report_type", {"FINANCIAL", "FINANCE_DETAIL"}},
        {"analytics_report", "granularity", {"DAILY", "WEEKLY", "MONTHLY"}},
    };
    // Counts the arguments with an enum across the whole catalogue. The table above proves that
    // its eight entries are right; the count proves that there is no ninth.
    int enumCount = 0;
    for (const auto& [name, argument, values] : enums) {
        EXPECT_EQ(property(name, argument).value("enum").toArray(), QJsonArray::fromStringList(values)) << name;
        EXPECT_EQ(property(name, argument).value("type"), "string") << name;
    }
    for (const QJsonObject& descriptor : tool) {
        const QJsonObject properties = descriptor.value("inputSchema").toObject().value("properties").toObject();
        // The bool adds 1 for an argument with an enum and 0 for one without.
        for (const QJsonValue& value : properties)
            enumCount += value.toObject().contains("enum");
    }
    EXPECT_EQ(enumCount, enums.size()) << "no other argument has a fixed set of values";

    // The parameter names are not known beforehand, so the schema has to let any key through.
    EXPECT_EQ(property("asc_get", "query").value("additionalProperties"), true);
    EXPECT_EQ(property("asc_get", "query").value("description"),
              R"(Extra query parameters, e.g. {"filter[platform]": "IOS", "limit": 50}.)");
    EXPECT_EQ(property("analytics_report", "filters").value("additionalProperties"), true);
    EXPECT_EQ(property("analytics_report", "filters").value("description"),
              QString::fromUtf8(R"(Column → value rows must have, e.g. {"Territory": "DE"}.)"));
    EXPECT_EQ(property("analytics_report", "group_by"),
              QJsonObject({{"type", "array"},
                           {"items", QJsonObject{{"type", "string"}}},
                           {"description", R"(Column names to group by, e.g. ["Source Type"] or ["Date", "Territory"]. Default none: one total row.)"}}));
    EXPECT_EQ(property("sales_report", "report_type").value("description"),
              QString::fromUtf8("Default SALES. Others: SUBSCRIPTION, SUBSCRIPTION_EVENT, SUBSCRIBER, PRE_ORDER, …"));
    // The address is taken from the client, so the description has to change along with it.
    EXPECT_TRUE(tool["asc_get"].value("description").toString().contains("(" + ASCClient::baseAddress() + ")"));
}

TEST(ToolCatalogueTest, IsTheSameBytesOnEveryCallFromAnyThread)
{
    const QByteArray first = compact(MCP::toolCatalogue());
    QByteArray fromThreads[4];
    std::thread threads[4];
    // The index is captured by value because the loop goes on changing it while the threads run.
    // Each thread writes its own array element, so no lock is needed.
    for (int i = 0; i < 4; ++i)
        threads[i] = std::thread([&, i] { fromThreads[i] = compact(MCP::toolCatalogue()); });
    // Joining must come before the comparison: it makes the threads' writes visible here, and a
    // std::thread destroyed while still joinable ends the program.
    for (auto& thread : threads)
        thread.join();
    for (const QByteArray& bytes : fromThreads)
        EXPECT_EQ(bytes, first);
    EXPECT_TRUE(first.contains("/v1/apps/{id}/customerReviews")) << "slashes stay unescaped";
}

} // namespace
} // namespace qf
