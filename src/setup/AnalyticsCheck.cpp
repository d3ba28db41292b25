/*
 * Finds the live apps that have no ongoing analytics report request and records those for which
 * one was asked. readOffApps does the blocking requests, and findOffApps runs it on a pool thread
 * and hands its result or error back to the awaiting coroutine. problemText turns such an error
 * into a sentence. recordRequested stands apart from the check and merges app ids into two stored
 * dictionaries.
 */
#include "setup/AnalyticsCheck.h"

#include "connect/ASCClient.h"
#include "connect/ASCError.h"
#include "connect/AnalyticsRequests.h"
#include "connect/JsonReaders.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "store/DayKey.h"

#include <qcoro/qcorofuture.h>

#include <QJsonObject>
#include <QUrl>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>


namespace qf {

namespace {

QString stringOr(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// A version's state: "appVersionState" when the key is there (a value that is no text is no
// state), else "appStoreState".
QString versionState(const QJsonObject& version)
{
    const QJsonObject attributes = jsonAttributes(version);
    const auto newer = attributes.constFind(QStringLiteral("appVersionState"));
    if (newer != attributes.constEnd())
        return newer->isString() ? newer->toString() : QString();
    return stringOr(attributes, QStringLiteral("appStoreState"));
}

bool isLive(const QList<QJsonObject>& versions)
{
    // One live version is enough, whatever state the others are in.
    for (const QJsonObject& version : versions) {
        const QString state = versionState(version);
        if (state == QLatin1String("READY_FOR_DISTRIBUTION") || state == QLatin1String("READY_FOR_SALE"))
            return true;
    }
    return false;
}

// The id comes from the answer; as one encoded segment it can't reach another path.
QString appPath(const QString& id)
{
    return QStringLiteral("/v1/apps/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// QFuture keeps only its own exception types, so the error travels as a value.
struct Outcome
{
    QList<OffApp> apps;
    std::exception_ptr error;
};

// A dictionary of texts, or an empty one for any other stored shape.
QVariantMap stringDictionary(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return {};
    QVariantMap map = value.toMap();
    // A single entry that isn't text discards the whole dictionary, so recordRequested then starts
    // from an empty one.
    for (const QVariant& entry : std::as_const(map)) {
        if (entry.typeId() != QMetaType::QString)
            return {};
    }
    return map;
}

} // namespace

QList<OffApp> readOffApps(const ASCClient& client)
{
    const QList<QJsonObject> apps = client.getAll(QStringLiteral("/v1/apps?limit=200"), true).data;
    QList<OffApp> off;
    for (const QJsonObject& app : apps) {
        const QString id = stringOr(app, QStringLiteral("id"));
        const QString base = appPath(id);
        // Asked first, so that an app without a live version costs one request instead of two.
        if (!isLive(client.getPage(base + QStringLiteral("/appStoreVersions?limit=200"))))
            continue;
        if (anyOngoingRequest(client.getPage(base + QStringLiteral("/analyticsReportRequests"))))
            continue;
        off.append({id, stringOr(jsonAttributes(app), QStringLiteral("name"))});
    }
    return off;
}

QCoro::Task<QList<OffApp>> findOffApps(ASCClient client)
{
    // The client is moved into the task, so the worker owns it for as long as it runs.
    QFuture<Outcome> future = QtConcurrent::run([client = std::move(client)]() -> Outcome {
        try {
            return {readOffApps(client), nullptr};
        } catch (...) {
            return {{}, std::current_exception()};
        }
    });
    Outcome outcome = co_await future;
    // Rethrows the original exception with its type intact, which problemText needs to recognise
    // an ASCError.
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(outcome.apps);
}

QString problemText(const std::exception& error)
{
    if (const auto* asc = dynamic_cast<const ASCError*>(&error); asc && asc->code == 401)
        return QStringLiteral("Apple rejected the saved key. Reconnect in Settings.");
    return userMessage(error);
}

void recordRequested(const QStringList& ids)
{
    // Read once, so that all ids get the same day even when midnight passes during the loop.
    const QString today = dayFormatter().format(currentTime());
    Settings settings;
    // The stored dictionaries are read, extended and written back whole, which keeps the entries
    // of other apps. An id already there gets the new day and state.
    QVariantMap requestedOn = stringDictionary(settings.value(QStringLiteral("analyticsRequestedOn")));
    QVariantMap state = stringDictionary(settings.value(QStringLiteral("analyticsState")));
    for (const QString& id : ids) {
        requestedOn.insert(id, today);
        state.insert(id, QStringLiteral("requested"));
    }
    settings.setValue(QStringLiteral("analyticsRequestedOn"), requestedOn);
    settings.setValue(QStringLiteral("analyticsState"), state);
    settings.sync();
}

} // namespace qf
