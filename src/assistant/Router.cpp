#include "assistant/Router.h"

#include "assistant/AppLookupTool.h"
#include "assistant/AscGetTool.h"
#include "assistant/DerivedTools.h"
#include "assistant/LiveAppTools.h"
#include "assistant/LiveFrame.h"
#include "assistant/Protocol.h"
#include "assistant/ReportTools.h"
#include "assistant/StoreTools.h"
#include "assistant/ToolResults.h"
#include "platform/Locale.h"
#include "sync/SyncController.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QStringList>

#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace qf::MCP {

namespace {

struct Entry
{
    ToolAnswer answer;
    ToolFunction function;
};

QCoro::Task<QJsonObject> routedApps(ToolCall call)
{
    co_return appsTool(*call.controller);
}

QCoro::Task<QJsonObject> routedPortfolio(ToolCall call)
{
    co_return portfolioTool(stringArgument(call.arguments, QStringLiteral("period")).value_or(QStringLiteral("month")),
                            *call.controller);
}

QCoro::Task<QJsonObject> routedSuggestions(ToolCall call)
{
    co_return suggestionsTool(call.app ? std::optional(call.app->appleID) : std::nullopt, call.key, *call.controller);
}

QCoro::Task<QJsonObject> routedReleases(ToolCall call)
{
    co_return releasesTool(call.app ? std::optional(call.app->appleID) : std::nullopt,
                           integerArgument(call.arguments, QStringLiteral("limit")).value_or(10), *call.controller);
}

QHash<QString, Entry>& tools()
{
    static QHash<QString, Entry> table{
        {QStringLiteral("apps"), {ToolAnswer::Object, routedApps}},
        {QStringLiteral("portfolio"), {ToolAnswer::Object, routedPortfolio}},
        {QStringLiteral("suggestions"), {ToolAnswer::Object, routedSuggestions}},
        {QStringLiteral("releases"), {ToolAnswer::Object, routedReleases}},
        {QStringLiteral("asc_get"), {ToolAnswer::Result, ascGetTool}},
        {QStringLiteral("sales_report"), {ToolAnswer::Result, salesReportTool}},
        {QStringLiteral("finance_report"), {ToolAnswer::Result, financeReportTool}},
        {QStringLiteral("app_lookup"), {ToolAnswer::Result, appLookupTool}},
        {QStringLiteral("release_status"), {ToolAnswer::CappedObject, releaseStatusTool}},
        {QStringLiteral("marketing_surfaces"), {ToolAnswer::CappedObject, marketingSurfacesTool}},
        {QStringLiteral("products"), {ToolAnswer::CappedObject, productsTool}},
        {QStringLiteral("pricing"), {ToolAnswer::CappedObject, pricingTool}},
        {QStringLiteral("performance"), {ToolAnswer::CappedObject, performanceTool}},
        {QStringLiteral("analytics_report"), {ToolAnswer::Result, analyticsReportTool}},
        {QStringLiteral("reviews"), {ToolAnswer::Result, routedStoreTool<reviewsTool>}},
        {QStringLiteral("ratings"), {ToolAnswer::Result, routedStoreTool<ratingsTool>}},
        {QStringLiteral("sales_summary"), {ToolAnswer::Result, routedStoreTool<salesSummaryTool>}},
        {QStringLiteral("subscriptions"), {ToolAnswer::Result, routedStoreTool<subscriptionsTool>}},
        {QStringLiteral("conversion_funnel"), {ToolAnswer::Result, routedStoreTool<conversionFunnelTool>}},
        {QStringLiteral("app_usage"), {ToolAnswer::Result, routedStoreTool<appUsageTool>}},
        {QStringLiteral("store_listing"), {ToolAnswer::Result, storeListingTool}},
    };
    return table;
}

std::stop_source& liveStop()
{
    static std::stop_source source;
    return source;
}

// The tools that answer from the published derived value: before its first publication they
// would answer zeros.
const QStringList derivedValueTools{
    QStringLiteral("apps"),
    QStringLiteral("portfolio"),
    QStringLiteral("suggestions"),
    QStringLiteral("releases"),
};

// Suspends until the controller has published its first derived value, or until the tools are
// told to stop (the application is ending, and the answer goes nowhere). Resumes from the event
// loop, never inside the publication itself.
QCoro::Task<> firstPublication(SyncController& controller)
{
    if (controller.loaded())
        co_return;
    const auto published = std::make_shared<TaskHandle>();
    const auto finish = [published] {
        if (!published->done())
            published->finish();
    };
    const QMetaObject::Connection connection =
        QObject::connect(&controller, &SyncController::loadedChanged, &controller, finish, Qt::QueuedConnection);
    const std::stop_callback stopped(liveStopToken(), [finish] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), finish, Qt::QueuedConnection);
    });
    co_await published->wait();
    QObject::disconnect(connection);
}

// Tools about one app; all but store_listing read App Store Connect with the user's key.
const QStringList appScopedTools{
    QStringLiteral("store_listing"),  QStringLiteral("products"),           QStringLiteral("pricing"),
    QStringLiteral("release_status"), QStringLiteral("performance"),        QStringLiteral("marketing_surfaces"),
    QStringLiteral("analytics_report"),
};

const QString demoText = QStringLiteral(
    "Demo mode has no App Store Connect key, so this tool has nothing live to read. Quillfen's own tools "
    "(portfolio, reviews, sales_summary, …) answer from the demo data.");
const QString notConnectedText =
    QStringLiteral("Quillfen isn't connected to App Store Connect. Connect a key in Quillfen first.");

QString appList(const QMap<QString, QString>& apps)
{
    QStringList names = apps.values();
    std::sort(names.begin(), names.end());
    return names.join(QStringLiteral(", "));
}

QString lowered(const QString& text, const icu::Locale& locale)
{
    icu::UnicodeString unicode(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    unicode.toLower(locale);
    return QString(reinterpret_cast<const QChar*>(unicode.getBuffer()), unicode.length());
}

QJsonObject statusObject(SyncController& controller)
{
    const auto& synced = controller.lastSyncedAt();
    return QJsonObject{
        {QStringLiteral("apps"), qint64(controller.appNames().size())},
        {QStringLiteral("connected"), controller.connected()},
        {QStringLiteral("demo"), controller.demo()},
        {QStringLiteral("last_synced"),
         synced ? QJsonValue(synced->toUTC().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("status"), controller.status()},
    };
}

bool hasSuggestion(const SyncController& controller, const QString& appleID, const QString& key)
{
    for (const Finding& finding : controller.d().findings) {
        if (finding.appleID != appleID)
            continue;
        for (const Suggestion& suggestion : finding.suggestions) {
            if (suggestion.key == key)
                return true;
        }
        return false; // only the first finding of the app counts
    }
    return false;
}

} // namespace

std::optional<ResolvedApp> resolveApp(const QString& text, const QMap<QString, QString>& apps,
                                      const icu::Locale& locale)
{
    if (const auto exact = apps.constFind(text); exact != apps.cend())
        return ResolvedApp{exact.key(), exact.value()};
    for (auto it = apps.cbegin(); it != apps.cend(); ++it) {
        if (it.value().compare(text, Qt::CaseInsensitive) == 0)
            return ResolvedApp{it.key(), it.value()};
    }
    const QString part = lowered(text, locale);
    std::optional<ResolvedApp> found;
    for (auto it = apps.cbegin(); it != apps.cend(); ++it) {
        if (!lowered(it.value(), locale).contains(part))
            continue;
        if (found)
            return std::nullopt; // a part of two names picks neither
        found = ResolvedApp{it.key(), it.value()};
    }
    return found;
}

std::optional<ResolvedApp> resolveApp(const QString& text, const QMap<QString, QString>& apps)
{
    return resolveApp(text, apps, userLocale());
}

QString demoModeText()
{
    return demoText;
}

QString notConnectedKeyText()
{
    return notConnectedText;
}

void registerTool(const QString& name, ToolAnswer answer, ToolFunction function)
{
    tools().insert(name, Entry{answer, std::move(function)});
}

void stopLiveRequests()
{
    liveStop().request_stop();
}

std::stop_token liveStopToken()
{
    return liveStop().get_token();
}

void restartLiveRequestsForTesting()
{
    liveStop() = std::stop_source();
}

QCoro::Task<QJsonObject> callTool(QString name, QJsonObject arguments, SyncController& controller)
{
    ToolCall call;
    call.arguments = arguments;
    call.controller = &controller;

    const QMap<QString, QString> apps = controller.appNames();
    const auto appText = stringArgument(arguments, QStringLiteral("app"));
    if (appText && !appText->isEmpty()) {
        call.app = resolveApp(*appText, apps);
        if (!call.app)
            co_return toolError(QStringLiteral("No app matches \"%1\". Apps: %2.").arg(*appText, appList(apps)));
    }

    if (name == QLatin1String("status"))
        co_return jsonResult(statusObject(controller));

    if (derivedValueTools.contains(name)) {
        QCoro::Task<> waiting = firstPublication(controller);
        co_await waiting;
    }

    if (name == QLatin1String("suggestions")) {
        const auto key = stringArgument(arguments, QStringLiteral("key"));
        if (key && !key->isEmpty()) {
            if (!call.app)
                co_return toolError(QStringLiteral("Pass app together with key."));
            if (!hasSuggestion(controller, call.app->appleID, *key)) {
                co_return toolError(QStringLiteral("%1 has no open suggestion \"%2\": it may be fixed (see results "
                                                   "without key) or hidden in Quillfen.")
                                        .arg(call.app->name, *key));
            }
            call.key = key;
        }
    }

    if (appScopedTools.contains(name)) {
        if (!call.app) {
            co_return toolError(
                QStringLiteral("Pass app: %1 is about one app. Apps: %2.").arg(name, appList(apps)));
        }
        if (name != QLatin1String("store_listing")) {
            if (controller.demo())
                co_return toolError(demoText);
            try {
                call.client = ASCClient::fromKeychain().withStopToken(liveStopToken());
            } catch (...) {
                // Whatever went wrong with the stored key stays out of the answer.
                co_return toolError(notConnectedText);
            }
        }
    }

    const auto entry = tools().constFind(name);
    if (entry == tools().cend())
        co_return toolError(QStringLiteral("Unknown tool: ") + name);
    const ToolAnswer answer = entry->answer;
    ToolFunction function = entry->function;
    QCoro::Task<QJsonObject> running = function(std::move(call));
    QJsonObject result = co_await running;
    switch (answer) {
    case ToolAnswer::Object:
        co_return jsonResult(result);
    case ToolAnswer::CappedObject:
        co_return cappedJSONResult(result);
    case ToolAnswer::Result:
        break;
    }
    co_return result;
}

} // namespace qf::MCP
