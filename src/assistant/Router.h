#pragma once

#include "connect/ASCClient.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

#include <unicode/locid.h>

namespace qf {

class SyncController;

namespace MCP {

// One stored app, as a call's "app" argument names it.
struct ResolvedApp
{
    QString appleID;
    QString name;
};

// An exact App Store ID; else a name equal but for letter case (IDs in ascending order); else the
// one name that contains the text, both lower-cased by the locale's rules. Nothing when no app
// or several apps match.
std::optional<ResolvedApp> resolveApp(const QString& text, const QMap<QString, QString>& apps,
                                      const icu::Locale& locale);
std::optional<ResolvedApp> resolveApp(const QString& text, const QMap<QString, QString>& apps);

// What a tool function is handed.
struct ToolCall
{
    QJsonObject arguments;
    std::optional<ResolvedApp> app;
    SyncController* controller = nullptr;
    std::optional<QString> key;      // suggestions: the one suggestion asked for
    std::optional<ASCClient> client; // the app-scoped live tools: made for this call only
};

// How the router turns what a tool gives back into the call's result.
enum class ToolAnswer {
    Object,       // an object, handed back as its JSON text
    CappedObject, // an object, handed back as its JSON text cut to the live tools' cap
    Result,       // a finished tool result
};

using ToolFunction = std::function<QCoro::Task<QJsonObject>(ToolCall)>;

// Adds a tool to the router's table (or replaces it). Tool names come from the catalogue.
void registerTool(const QString& name, ToolAnswer answer, ToolFunction function);

// Every tool call ends here; a failure is a tool result marked as an error, never a protocol
// error. Runs on the main thread.
QCoro::Task<QJsonObject> callTool(QString name, QJsonObject arguments, SyncController& controller);

// The answers of a live tool in demo mode and without a usable key.
QString demoModeText();
QString notConnectedKeyText();

// Cancels every App Store Connect request of the tools, for a prompt exit.
void stopLiveRequests();
// The token the tools' clients are made with.
std::stop_token liveStopToken();
// A new token, for tests that stop the server and go on.
void restartLiveRequestsForTesting();
// How long a tool of the derived value waits for its first publication (30 s outside tests).
void setFirstValueWaitForTesting(std::chrono::milliseconds bound);

} // namespace MCP
} // namespace qf
