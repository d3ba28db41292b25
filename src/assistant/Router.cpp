/*
 * Takes a tool call by name, checks it step by step, runs the matching function and wraps what it
 * returns. Each step of callTool either fills in the ToolCall that the function will receive or
 * ends the call with an error result, so a tool starts only after its checks have passed. The tool
 * table, the stop source and the wait bound are function-local statics shared by all calls.
 * Stopping the source ends both the waits for the first derived value and the requests of clients
 * made with its token.
 */
#include "assistant/Router.h"

#include "assistant/AppLookupTool.h"
#include "assistant/AscGetTool.h"
#include "assistant/DerivedTools.h"
#include "assistant/LiveAppTools.h"
#include "assistant/LiveFrame.h"
#include "assistant/Protocol.h"
#include "assistant/ReportTools.h"
#include "assistant/StoreTools.h"
#include "assistant/ToolCatalogue.h"
#include "assistant/ToolResults.h"
#include "platform/Locale.h"
#include "sync/SyncController.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QStringList>

#include <unicode/unistr.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace qf::MCP {

namespace {

// The two fields must agree: a function that already returns a finished result would be wrapped a
// second time if it were entered as Object.
struct Entry
{
    ToolAnswer answer;
    ToolFunction function;
};

// This and the next three adapt plain synchronous functions to the coroutine signature of the
// table. They dereference the controller unchecked, so the caller must have set it, as callTool
// does.
QCoro::Task<QJsonObject> routedApps(ToolCall call)
{
    co_return appsTool(*call.controller);
}

QCoro::Task<QJsonObject> routedPortfolio(ToolCall call)
{
    co_return portfolioTool(stringArgument(call.arguments, QStringLiteral("period")).value_or(QStringLiteral("month")),
                            *call.controller);
}

// Without an app the function gets no ID to narrow by. The key is set only after callTool has
// found it among that app's suggestions.
QCoro::Task<QJsonObject> routedSuggestions(ToolCall call)
{
    co_return suggestionsTool(call.app ? std::optional(call.app->appleID) : std::nullopt, call.key, *call.controller);
}

QCoro::Task<QJsonObject> routedReleases(ToolCall call)
{
    co_return releasesTool(call.app ? std::optional(call.app->appleID) : std::nullopt,
                           integerArgument(call.arguments, QStringLiteral("limit")).value_or(10), *call.controller);
}

// Built on first use, so registerTool can add to it at any time. The name "status" has no entry
// because callTool answers it before the lookup; an entry under that name would never be reached.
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

// A stop source can't be rearmed once stopped, so a restart assigns a new one. Tokens handed out
// earlier stay tied to the old source.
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

// Read when a wait begins, so a new bound doesn't change waits that are already running.
std::chrono::milliseconds& firstValueBound()
{
    static std::chrono::milliseconds bound{30000};
    return bound;
}

enum class FirstValue { Published, Closing, StillComputing };

// Suspends until the controller has published its first derived value, the tools are told to
// stop (the application is ending), the controller goes, or the bound passes. Resumes from the
// event loop, never inside the publication itself.
QCoro::Task<FirstValue> firstPublication(SyncController& controller)
{
    if (controller.loaded())
        co_return FirstValue::Published;
    // Becomes null when the controller is destroyed, so the code after the wait can tell without
    // touching a dead object.
    const QPointer<SyncController> watched(&controller);
    // Shared because a call queued by the stop callback can still arrive after this coroutine has
    // ended; the closure then holds the handle alive.
    const auto ended = std::make_shared<TaskHandle>();
    // Several of the events below may fire for one wait. The check lets only the first of them
    // finish it.
    const auto finish = [ended] {
        if (!ended->done())
            ended->finish();
    };
    // Every connection below ends with this object, so nothing fires into a finished wait. It
    // goes later: the wait may end inside one of its own calls.
    const auto later = [](QObject* object) { object->deleteLater(); };
    const std::unique_ptr<QObject, decltype(later)> context(new QObject, later);
    QObject::connect(&controller, &SyncController::loadedChanged, context.get(), finish, Qt::QueuedConnection);
    QObject::connect(&controller, &QObject::destroyed, context.get(), finish, Qt::QueuedConnection);
    QTimer::singleShot(firstValueBound(), context.get(), finish);
    // A stop callback runs inside request_stop, or right here if the stop was already requested.
    // Posting to the application object keeps the coroutine from resuming in the middle of either.
    const std::stop_callback stopped(liveStopToken(), [finish] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), finish, Qt::QueuedConnection);
    });
    co_await ended->wait();
    // The order matters: the pointer must be tested before loaded() is asked. Reading loaded()
    // afresh also means that a value published just as the bound passes still counts as published.
    if (liveStopToken().stop_requested() || !watched)
        co_return FirstValue::Closing;
    co_return watched->loaded() ? FirstValue::Published : FirstValue::StillComputing;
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
const QString closingText = QStringLiteral("Quillfen is closing; ask again in a moment.");
const QString stillComputingText =
    QStringLiteral("Quillfen is still computing its figures; ask again in a moment.");
const QString notConnectedText =
    QStringLiteral("Quillfen isn't connected to App Store Connect. Connect a key in Quillfen first.");

QString appList(const QMap<QString, QString>& apps)
{
    QStringList names = apps.values();
    std::sort(names.begin(), names.end());
    return names.join(QStringLiteral(", "));
}

// QString's own lower-casing ignores the locale, while ICU follows it: under Turkish rules "I"
// becomes a dotless "ı". Both types hold UTF-16, which is what makes the pointer casts work, and
// the ICU string is a copy, so the caller's text stays as it was.
QString lowered(const QString& text, const icu::Locale& locale)
{
    icu::UnicodeString unicode(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    unicode.toLower(locale);
    return QString(reinterpret_cast<const QChar*>(unicode.getBuffer()), unicode.length());
}

// Reads the controller as it stands, without waiting for the first derived value. The last sync is
// given in UTC, or as null when there has been none.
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

// Each tool's argument names, as its schema lists them.
const QHash<QString, QStringList>& argumentNames()
{
    // Read from the catalogue once, on the first call. Tools registered later don't change it.
    static const QHash<QString, QStringList> names = [] {
        QHash<QString, QStringList> byTool;
        for (const QJsonValue& tool : toolCatalogue()) {
            const QJsonObject entry = tool.toObject();
            QStringList properties =
                entry.value(QStringLiteral("inputSchema")).toObject().value(QStringLiteral("properties")).toObject().keys();
            properties.sort();
            byTool.insert(entry.value(QStringLiteral("name")).toString(), properties);
        }
        return byTool;
    }();
    return names;
}

// An argument a tool doesn't take would otherwise go unnoticed (a misspelt app scope answers for
// every app): the error names the ones it takes, so that the assistant can correct the call.
std::optional<QString> unknownArguments(const QString& tool, const QJsonObject& arguments)
{
    const auto known = argumentNames().constFind(tool);
    // A name outside the catalogue passes here, so an unknown tool gets its own error at the table
    // lookup, and a registered tool without a schema isn't checked.
    if (known == argumentNames().cend())
        return std::nullopt;
    QStringList unknown;
    for (const QString& name : arguments.keys()) {
        if (!known->contains(name))
            unknown.append(u'"' + name + u'"');
    }
    if (unknown.isEmpty())
        return std::nullopt;
    const QString taken = known->isEmpty() ? QStringLiteral("It takes no arguments.")
                                           : QStringLiteral("Its arguments: %1.").arg(known->join(QStringLiteral(", ")));
    // For a tool that takes app and limit, a call with "ap" ends in: doesn't take "ap". Its
    // arguments: app, limit. Passing all three texts to one arg() call matters, since a "%1"
    // inside an argument's name is then left alone.
    return QStringLiteral("%1 doesn't take %2. %3").arg(tool, unknown.join(QStringLiteral(", ")), taken);
}

// Looks in the published findings, so callTool waits for the first publication before asking.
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

// Goes from the strictest match to the loosest. With apps named Note and Notebook, "note" picks
// Note by the second step although both names contain it, "book" picks Notebook, and "not" picks
// neither. An empty text is part of every name and would pick the app when there is only one, so
// callTool doesn't pass one.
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

// The checks in callTool go by name, so a replacement for an app-scoped or derived-value tool
// still passes through them. The table has no lock: call this on the thread that runs callTool.
void registerTool(const QString& name, ToolAnswer answer, ToolFunction function)
{
    tools().insert(name, Entry{answer, std::move(function)});
}

// The stop lasts: clients made afterwards get a stopped token too, and a tool that has to wait for
// the first derived value answers that the application is closing.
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

void setFirstValueWaitForTesting(std::chrono::milliseconds bound)
{
    firstValueBound() = bound;
}

// The name and arguments are taken by value because the coroutine can suspend and outlive the
// caller's own strings. The order of the checks decides which error a call with several mistakes
// gets: an unmatched app is reported before an unknown argument.
QCoro::Task<QJsonObject> callTool(QString name, QJsonObject arguments, SyncController& controller)
{
    ToolCall call;
    call.arguments = arguments;
    call.controller = &controller;

    const QMap<QString, QString> apps = controller.appNames();
    const auto appText = stringArgument(arguments, QStringLiteral("app"));
    // An empty app counts as none given, so the call isn't narrowed to one app.
    if (appText && !appText->isEmpty()) {
        call.app = resolveApp(*appText, apps);
        if (!call.app)
            co_return toolError(QStringLiteral("No app matches \"%1\". Apps: %2.").arg(*appText, appList(apps)));
    }

    if (const auto refused = unknownArguments(name, arguments))
        co_return toolError(*refused);

    // Answered before the wait below, so the status can be asked while the figures are still being
    // computed.
    if (name == QLatin1String("status"))
        co_return jsonResult(statusObject(controller));

    if (derivedValueTools.contains(name)) {
        QCoro::Task<FirstValue> waiting = firstPublication(controller);
        switch (co_await waiting) {
        case FirstValue::Published:
            break;
        // The controller may be gone by now, so this branch must not use it.
        case FirstValue::Closing:
            co_return toolError(closingText);
        case FirstValue::StillComputing:
            co_return toolError(stillComputingText);
        }
    }

    // Has to follow the wait: before the first publication a valid key could look like one that
    // doesn't exist. An empty key counts as none.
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
        // store_listing skips both the demo check and the key, so it also runs in demo mode. Tools
        // outside the app-scoped list, such as asc_get, get no client in their call.
        if (name != QLatin1String("store_listing")) {
            if (controller.demo())
                co_return toolError(demoText);
            try {
                // The token ties this client to stopLiveRequests. Reading the key can throw, which
                // must become an error result here rather than leave the coroutine as an
                // exception.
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
    // Both fields are copied out before the coroutine suspends. registerTool may change the table
    // meanwhile, which would leave the iterator dangling, and the local function keeps its
    // captures alive while its coroutine runs.
    const ToolAnswer answer = entry->answer;
    ToolFunction function = entry->function;
    QCoro::Task<QJsonObject> running = function(std::move(call));
    QJsonObject result = co_await running;
    // Only the two object kinds still need wrapping; a finished result goes back untouched,
    // including an error the tool made itself.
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
