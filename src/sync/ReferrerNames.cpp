/*
 * Finds display names for the bundle ids in stored app referrer rows and keeps them in the
 * settings as one map. The known names are read first, then each id that is neither known nor
 * Apple's gets one request, and the merged map is written back at the end. A failure is logged and
 * costs only the metric or id it happened on.
 */
#include "sync/ReferrerNames.h"

#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"
#include "sync/AnalyticsParsers.h"
#include "sync/PublicLookup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QUrl>
#include <QVariantMap>

#include <cstdio>
#include <exception>

namespace qf {

namespace {

const QString kAppleBundlePrefix = QStringLiteral("com.apple.");
// One app's lookup answer; anything larger isn't one.
constexpr qint64 kMaxAnswerBytes = 4LL * 1024 * 1024;
constexpr int kMaxRedirects = 5;

void logLine(const QString& line)
{
    std::fputs(("Sync: " + line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The bundle ids of every stored app referrer, of all apps, days and granularities.
QSet<QString> referringBundleIDs(ModelContext& context)
{
    QSet<QString> ids;
    // "|" + 1 is "}", so the key range is exactly the keys with the prefix.
    const QString prefixEnd = kAppReferrerPrefix.chopped(1) + QChar(u'|' + 1);
    // The set merges the three granularities, so an id found in daily and monthly rows is asked
    // for once.
    for (const QString& metric : {Metric::downloadsReferrer, Metric::downloadsReferrerWeek, Metric::downloadsReferrerMonth}) {
        // The try sits inside the loop, so a metric that can't be read doesn't lose the ids of the
        // others.
        try {
            const auto rows = context.fetch(Query<DailyBreakdown>()
                                                .where(&DailyBreakdown::metric, metric)
                                                .where(&DailyBreakdown::key, Compare::GreaterOrEqual, kAppReferrerPrefix)
                                                .where(&DailyBreakdown::key, Compare::Less, prefixEnd));
            for (const auto& row : rows) {
                // Checked again before the cut, so that mid() removes the prefix and nothing else.
                if (row->key.text().startsWith(kAppReferrerPrefix))
                    ids.insert(row->key.text().mid(kAppReferrerPrefix.size()));
            }
        } catch (const std::exception& error) {
            logLine(QStringLiteral("couldn't read the referrer rows (%1)").arg(QString::fromUtf8(error.what())));
        }
    }
    return ids;
}

// The name the answer gives: the first result's "trackName", "" for no result or no text name,
// nothing for an answer of any other shape.
std::optional<QString> nameInAnswer(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue results = document.object().value(QLatin1String("results"));
    if (!results.isArray())
        return std::nullopt;
    const QJsonArray list = results.toArray();
    // Every element is checked although only the first is read: an object followed by a number
    // gives nothing, not the first name.
    for (const QJsonValue& element : list) {
        if (!element.isObject())
            return std::nullopt;
    }
    // This guards first(), which needs a non-empty list. The "" is a real answer and differs from
    // nothing, which leaves the id open.
    if (list.isEmpty())
        return QString();
    const QJsonValue name = list.first().toObject().value(QLatin1String("trackName"));
    return name.isString() ? name.toString() : QString();
}

} // namespace

QString referrerLookupAddress(const QString& bundleID)
{
    return lookupBaseAddress() + QStringLiteral("/lookup?bundleId=") + QString::fromLatin1(QUrl::toPercentEncoding(bundleID));
}

void resolveReferrerNames(ModelContext& context, Settings& settings, std::stop_token stop)
{
    ReferrerNames names = readReferrerNames(settings);
    for (const QString& id : referringBundleIDs(context)) {
        // Leaves only the loop, so the names found so far are still stored below.
        if (stop.stop_requested())
            break;
        // An id stored with the name "" counts as known too and isn't asked for again.
        if (names.contains(id) || id.startsWith(kAppleBundlePrefix))
            continue;
        const QString address = referrerLookupAddress(id);
        if (!QUrl(address, QUrl::StrictMode).isValid())
            continue;
        HttpRequest request;
        request.url = address;
        request.maxRedirects = kMaxRedirects;
        request.maxBodyBytes = kMaxAnswerBytes;
        request.stop = stop;
        try {
            // Only the body decides: the service answers unknown ids with an empty list.
            const HttpResponse response = httpGet(request);
            // Nothing is inserted for a malformed answer; an entry made here would keep the id
            // from being tried next time.
            if (const std::optional<QString> name = nameInAnswer(response.body))
                names.insert(id, *name);
        } catch (const std::exception& error) {
            logLine(QStringLiteral("a referrer name lookup failed (%1)").arg(QString::fromUtf8(error.what())));
        }
    }

    // Starts from all names, old and new, because setValue replaces the stored map as a whole.
    QVariantMap stored;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        stored.insert(it.key(), it.value());
    settings.setValue(QString::fromLatin1(kReferrerNamesKey), stored);
    settings.sync();
}

} // namespace qf
