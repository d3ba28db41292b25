/*
 * Answers the protocol methods that need only constants, the tool catalogue and the settings. A
 * method name goes through localAnswer, which either produces the result or returns nothing so
 * that the caller can handle the method itself. "initialize" is the one answer with a side effect:
 * it stores when the named client last connected.
 */
#include "assistant/LocalAnswer.h"

#include "assistant/ToolCatalogue.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/VariantShapes.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

namespace qf::MCP {

namespace {

// Serves both as one of the accepted versions and as the reply when the client's choice isn't
// accepted.
const QString defaultVersion = QStringLiteral("2025-06-18");

const QString instructions = QStringLiteral(
    "Two levels, both read-only. Quillfen's own view comes from its local copy of App Store Connect data and "
    "its rules: start there. status, apps, portfolio, suggestions and releases give its conclusions; "
    "store_listing, reviews, ratings, sales_summary, subscriptions, conversion_funnel and app_usage give the "
    "stored detail behind them. products, pricing, release_status, performance, marketing_surfaces, "
    "analytics_report, finance_report, asc_get and sales_report read App Store Connect directly with the "
    "user's key, for what Quillfen doesn't keep; a 403 there means the key's role can't read it, so say so "
    "rather than guess. app_lookup reads any app, competitors included, from Apple's public lookup without a "
    "key.");

std::optional<QDateTime> dateValue(const QVariant& value)
{
    // The exact type is required because toDateTime would also convert other types, such as a
    // string.
    if (value.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return value.toDateTime();
}

QJsonObject initializeResult(const QJsonObject& params)
{
    const QJsonValue client = params.value(QStringLiteral("clientInfo"));
    if (client.isObject()) {
        const QJsonValue name = client.toObject().value(QStringLiteral("name"));
        // A client that gives no usable name is still answered; it just isn't recorded.
        if (name.isString())
            recordClient(name.toString());
    }
    // The empty "tools" object announces that tools are offered while claiming none of the
    // optional tool features, such as list-change notifications.
    return QJsonObject{
        {QStringLiteral("protocolVersion"), protocolVersion(params)},
        {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("tools"), QJsonObject()}}},
        {QStringLiteral("serverInfo"), serverInfo()},
        {QStringLiteral("instructions"), instructions},
    };
}

} // namespace

QString protocolVersion(const QJsonObject& params)
{
    // "2025-11-25" asks nothing more of a server that only offers tools, and current clients send it.
    static const QStringList known{
        QStringLiteral("2024-11-05"), QStringLiteral("2025-03-26"), defaultVersion, QStringLiteral("2025-11-25")};
    // An accepted version is echoed back: "2025-03-26" gets "2025-03-26". An unknown, missing or
    // non-string version gets the default, and it is then up to the client whether to go on.
    const QJsonValue asked = params.value(QStringLiteral("protocolVersion"));
    if (asked.isString() && known.contains(asked.toString()))
        return asked.toString();
    return defaultVersion;
}

QJsonObject serverInfo()
{
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("quillfen")},
                       {QStringLiteral("version"), QStringLiteral(QUILLFEN_VERSION)}};
}

std::optional<QJsonValue> localAnswer(const QString& method, const QJsonObject& params)
{
    if (method == QLatin1String("initialize"))
        return initializeResult(params);
    // The empty object is a full answer to a ping, so callers must test the optional itself and
    // not whether its content is empty.
    if (method == QLatin1String("ping"))
        return QJsonObject();
    if (method == QLatin1String("tools/list"))
        return QJsonObject{{QStringLiteral("tools"), toolCatalogue()}};
    return std::nullopt;
}

void recordClient(const QString& name)
{
    const QDateTime now = currentTime();
    // Two assistants often start their relays together: the change is atomic across processes.
    Settings().update(QStringLiteral("mcpClients"), [&](const QVariant& stored) {
        // What the callback returns replaces the whole stored value, so the earlier clients have
        // to be copied over. If the stored value can't be read as a map of dates, the record
        // starts again with this client alone.
        const auto clients = shapes::map(stored, dateValue);
        QVariantMap result;
        if (clients) {
            for (auto it = clients->cbegin(); it != clients->cend(); ++it)
                result.insert(it.key(), it.value());
        }
        // Inserted after the copy so that the new time wins over this client's earlier entry; each
        // name keeps only its latest time.
        result.insert(name, now);
        return QVariant(result);
    });
}

} // namespace qf::MCP
