/*
 * Turns what the sync controller and the stored analytics words say into plain display values for
 * the pane. Both halves only read their input and keep nothing, so a result is a snapshot and must
 * be asked for again after a change. connectStatus picks one state by priority; analyticsLine
 * counts words and joins the counts.
 */
#include "app/settings/ConnectStatus.h"

#include "dashboard/SyncProgressBar.h"
#include "insight/CompactText.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "sync/SyncController.h"

#include <memory>

namespace qf {

namespace {

// Only a count of 1 takes the singular: "On for " with 1 gives "On for 1 app", with 3 "On for 3
// apps".
QString appCount(const char* prefix, int count)
{
    return QString::fromLatin1(prefix) + QString::number(count) + (count == 1 ? QStringLiteral(" app")
                                                                              : QStringLiteral(" apps"));
}

} // namespace

// The branches run in order of priority: a running sync hides an earlier failure, and a failure
// hides the time of the last update. Locale, zone and time are passed in, so the same state gives
// the same text.
ConnectStatus connectStatus(const SyncController& sync, const icu::Locale& locale, const icu::TimeZone& zone,
                            const QDateTime& now)
{
    ConnectStatus status;
    status.bar = sync.showProgress();
    // A failure left from an earlier run is held back while a new sync is under way.
    status.failure = sync.syncing() ? std::nullopt : sync.failure();
    if (sync.syncing() && sync.showProgress()) {
        // Progress can be absent even here; the phase is then empty.
        const QString phase = sync.syncProgress() ? sync.syncProgress()->text : QString();
        status.text = QString::number(wholePercentage(sync.overallProgress())) + QStringLiteral("% · ") + phase;
        status.dot = PaletteColor::inkSecondary;
    } else if (sync.syncing()) {
        status.text = QStringLiteral("Syncing…");
        status.dot = PaletteColor::inkSecondary;
    } else if (sync.failure()) {
        status.text = QStringLiteral("Last sync failed");
        status.dot = PaletteColor::coral;
    } else {
        status.text = QStringLiteral("Connected");
        if (const std::optional<QDateTime> updated = sync.lastUpdated())
            status.text += QStringLiteral(" · updated ") + relativeTimeText(*updated, locale, zone, now);
        status.dot = PaletteColor::teal;
    }
    return status;
}

ConnectStatus connectStatus(const SyncController& sync)
{
    // createDefault hands over ownership, and the zone has to live through the call that borrows
    // it.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    return connectStatus(sync, userLocale(), *zone, currentTime());
}

// Two apps "on" and one "off" give "On for 2 apps · off for 1 app" with turnOn set. An app that is
// only "requested" doesn't set it, and a word outside these three is counted nowhere.
std::optional<AnalyticsLine> analyticsLine(const QMap<QString, QString>& analyticsState)
{
    if (analyticsState.isEmpty())
        return std::nullopt;
    int on = 0;
    int requested = 0;
    int off = 0;
    for (const QString& word : analyticsState) {
        if (word == QLatin1String("on"))
            ++on;
        else if (word == QLatin1String("requested"))
            ++requested;
        else if (word == QLatin1String("off"))
            ++off;
    }
    QStringList parts;
    if (on > 0)
        parts << appCount("On for ", on);
    if (requested > 0)
        parts << QStringLiteral("waiting for Apple: ") + QString::number(requested);
    if (off > 0)
        parts << appCount("off for ", off);
    return AnalyticsLine{parts.join(QStringLiteral(" · ")), off > 0};
}

} // namespace qf
