/*
 * Turns the state of a SyncController into what the user reads: a status line, a dot colour and
 * the full details. statusLine and syncDetails test demo mode first, then a running sync, then a
 * failure, and the first that holds decides the text. The private helpers choose which past runs
 * are worth a dated line. Nothing is kept between calls: the clock and time zone are read anew, so
 * relative times are right only for the moment of the call.
 */
#include "dashboard/SyncDetails.h"

#include "dashboard/SyncProgressBar.h"
#include "insight/CompactText.h"
#include "insight/Formatters.h"
#include "insight/SortOrders.h"
#include "platform/Clock.h"
#include "sync/SyncController.h"

#include <QDateTime>

#include <memory>
#include <unicode/timezone.h>
#include <vector>

namespace qf {

namespace {

QString relativeText(const QDateTime& moment, const icu::Locale& locale)
{
    // createDefault passes ownership to the caller. Asking again on each call picks up a changed
    // default zone.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    return relativeTimeText(moment, locale, *zone, currentTime());
}

// The time of day in the locale's short style, as the controller's "Synced at" line has it.
QString shortTimeText(const QDateTime& at, const icu::Locale& locale)
{
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    static const QString prefix = QStringLiteral("Synced at ");
    // Cuts by length alone, so syncedAtText has to begin with exactly this prefix: "Synced at 3:05
    // PM" loses 10 characters and leaves "3:05 PM".
    return syncedAtText(at, locale, *zone).mid(prefix.size());
}

std::optional<QDateTime> quickDate(const SyncController& sync)
{
    if (sync.demo() || sync.syncing())
        return std::nullopt;
    // The last try comes before the last recorded update, so a try that met problems is dated too.
    if (sync.quickTriedAt())
        return sync.quickTriedAt();
    // distantPast stands for no quick update so far.
    if (sync.lastQuick() != distantPast())
        return sync.lastQuick();
    return std::nullopt;
}

std::optional<QDateTime> fullDate(const SyncController& sync)
{
    // After a failure there is no date, so a line for the full sync always speaks of one that
    // worked.
    if (sync.demo() || sync.syncing() || sync.failure())
        return std::nullopt;
    return sync.lastSyncedAt();
}

// The checks of single apps that are newer than both the quick update and the full sync; older
// ones have been overtaken. With quick at 10:00 and full at 9:00, a check at 9:30 is dropped and
// one at 10:20 stays.
std::vector<std::pair<QString, QDateTime>> laterChecks(const SyncController& sync)
{
    std::vector<std::pair<QString, QDateTime>> checks;
    if (sync.demo())
        return checks;
    const std::optional<QDateTime> quick = quickDate(sync);
    const std::optional<QDateTime> full = fullDate(sync);
    // With neither date this lets through any check later than distantPast.
    QDateTime latest = distantPast();
    if (quick)
        latest = *quick;
    if (full && *full > latest)
        latest = *full;
    // Begin and end come from separate calls, so checkTried has to give the same container both
    // times, not a copy.
    for (auto it = sync.checkTried().cbegin(); it != sync.checkTried().cend(); ++it) {
        if (it.value() > latest)
            checks.emplace_back(it.key(), it.value());
    }
    sortByDateNewestFirst(checks);
    return checks;
}

bool isToday(const QDateTime& moment)
{
    // Compares calendar days in local time, not hours passed: at 00:10, a sync from 23:50 is not
    // today's.
    return moment.toLocalTime().date() == currentTime().toLocalTime().date();
}

} // namespace

QList<SyncStep> allSteps(const SyncController& sync)
{
    QList<SyncStep> steps = sync.steps();
    // The rates are kept apart from the other steps and go last. issueCount and syncDetails both
    // use this list, so the number of issues fits the lines shown.
    if (sync.rates())
        steps.append(*sync.rates());
    return steps;
}

int issueCount(const SyncController& sync)
{
    const QList<SyncStep> steps = allSteps(sync);
    const auto failed = std::count_if(steps.cbegin(), steps.cend(), [](const SyncStep& s) { return !s.ok; });
    // Two failed steps and one quick problem make 3. Problems from checks of single apps are not
    // counted.
    return int(failed) + int(sync.quickProblems().size());
}

// The first case that holds gives the whole line, so issues are counted only when no sync is
// running, none has failed and the keyring is open.
QString statusLine(const SyncController& sync, bool screenshots, const icu::Locale& locale)
{
    if (sync.demo()) {
        // Screenshots show a lived-in app rather than the demo's notice.
        if (screenshots)
            return QStringLiteral("Updated ") + relativeText(currentTime().addSecs(-1500), locale);
        return QStringLiteral("Demo data · sync is off");
    }
    if (sync.syncing())
        return QStringLiteral("Syncing…");
    if (sync.failure())
        return QStringLiteral("Sync failed · details");
    if (sync.keyringLocked())
        return sync.status();
    const std::optional<QDateTime> updated = sync.lastUpdated();
    if (!updated)
        return QStringLiteral("Not synced yet");
    QString line = QStringLiteral("Updated ") + relativeText(*updated, locale);
    const int issues = issueCount(sync);
    // Nothing is added for 0; otherwise the line ends in " · 1 issue" or " · 2 issues".
    if (issues > 0)
        line += QStringLiteral(" · ") + QString::number(issues) + (issues == 1 ? QStringLiteral(" issue")
                                                                               : QStringLiteral(" issues"));
    return line;
}

PaletteColor statusDotColor(const SyncController& sync)
{
    // Failure is tested before syncing here, the other way round from statusLine, so coral wins
    // while a failure is set.
    if (sync.failure())
        return PaletteColor::coral;
    return sync.syncing() ? PaletteColor::slate : PaletteColor::teal;
}

QString tookText(double seconds, const icu::Locale& locale)
{
    return QStringLiteral("Took ") + durationText(seconds, locale);
}

QString detailLineAccessibleName(bool ok, const QString& title, const QString& detail)
{
    // For example "Ratings, done: 12 new", with the outcome in words between title and detail.
    return title + QStringLiteral(", ") + (ok ? QStringLiteral("done") : QStringLiteral("issue")) +
           QStringLiteral(": ") + detail;
}

SyncDetails syncDetails(SyncController& sync, const icu::Locale& locale)
{
    SyncDetails out;
    if (sync.demo()) {
        out.title = QStringLiteral("Demo data");
        out.note = QStringLiteral("Sync is off; nothing is read from App Store Connect.");
    } else if (sync.syncing()) {
        out.title = QStringLiteral("Syncing… ") + QString::number(wholePercentage(sync.overallProgress())) + u'%';
        out.note = sync.status();
    } else if (sync.failure()) {
        out.title = QStringLiteral("Last sync failed");
        out.note = *sync.failure();
        out.noteIsFailure = true;
    } else {
        out.title = sync.lastUpdated() ? QStringLiteral("Up to date") : QStringLiteral("Not synced yet");
    }

    // Both dates are empty in demo mode and during a sync, which leaves out their lines below.
    const std::optional<QDateTime> quick = quickDate(sync);
    const std::optional<QDateTime> full = fullDate(sync);
    const QList<SyncStep> steps = allSteps(sync);
    const std::vector<std::pair<QString, QDateTime>> checks = laterChecks(sync);
    // True exactly when at least one line follows, in the order checks, quick update, full sync,
    // steps.
    out.divider = quick || full || !steps.isEmpty() || !checks.empty();

    if (!checks.empty()) {
        const SyncController::StringMap names = sync.appNames();
        for (const auto& [appleID, at] : checks) {
            // Empty for an app that has no name on record; the line then says "an app".
            const QString name = names.value(appleID);
            const auto problem = sync.checkProblem().constFind(appleID);
            // No entry means the check went well. The entry's value may be read only when this is
            // false, since the end iterator has none.
            const bool ok = problem == sync.checkProblem().cend();
            out.lines.append({ok,
                              QStringLiteral("Checked ") + (name.isEmpty() ? QStringLiteral("an app") : name) + u' ' +
                                  relativeText(at, locale),
                              ok ? QStringLiteral("Its listing and next version")
                                 : QStringLiteral("Couldn't check: ") + problem.value()});
        }
    }
    if (quick) {
        const QStringList& problems = sync.quickProblems();
        // A quick update with problems keeps its line but is marked as not ok, with the problems
        // joined by "; ".
        out.lines.append({problems.isEmpty(), QStringLiteral("Quick update ") + relativeText(*quick, locale),
                          problems.isEmpty() ? QStringLiteral("Versions, listing and new reviews for every app")
                                             : QStringLiteral("Couldn't update: ") + problems.join(QStringLiteral("; "))});
    }
    if (full) {
        // Always ok, since fullDate gives nothing after a failure. The title reads like "Full sync
        // today, 2 hours ago", and without a known duration the detail says what the sync covers.
        out.lines.append({true,
                          QStringLiteral("Full sync ") + (isToday(*full) ? QStringLiteral("today, ") : QString()) +
                              relativeText(*full, locale),
                          sync.lastDuration() ? tookText(*sync.lastDuration(), locale)
                                              : QStringLiteral("Sales, analytics, ratings and everything else")});
    }
    // The last value is true only when a full sync line stands above the steps.
    for (const SyncStep& step : steps)
        out.lines.append({step.ok, step.name, step.detail, bool(full)});

    if (!sync.demo()) {
        out.lowerBlock = true;
        // The next check is left out during a sync, even if one is planned.
        if (sync.nextCheck() && !sync.syncing())
            out.nextCheck = QStringLiteral("Checks hourly for new sales, listing changes and reviews; next check about ") +
                            shortTimeText(*sync.nextCheck(), locale) + u'.';
        // A second sync can't be asked for while one runs.
        out.canSyncNow = !sync.syncing();
    }
    return out;
}

} // namespace qf
