/*
 * Keeps the dashboard's place history and the markers of what the user has seen of each app.
 * navigate() moves places between the back and forward lists and raises a flag that keeps
 * recordHistory() from recording that move as a new step. Seen markers change in memory at once,
 * while saveSeen() puts off the write to the settings file and flushSeen() brings a waiting write
 * forward.
 */
#include "dashboard/BackMonitor.h"
#include "dashboard/DashboardState.h"

#include "platform/Clock.h"
#include "platform/Settings.h"
#include "sync/SyncController.h"

#include <QTimer>

namespace qf {

QString DashboardState::itemTitle(const SidebarItem& item) const
{
    if (item.isOverview())
        return QStringLiteral("Portfolio");
    for (const std::shared_ptr<TrackedApp>& app : m_apps) {
        if (app->appleID == item.appleID())
            return app->name;
    }
    // An app that isn't among the tracked ones has an empty title.
    return {};
}

QString DashboardState::destinationLabel(const Destination& destination) const
{
    QString label = itemTitle(destination.item);
    if (destination.tab)
        label += QStringLiteral(" \u00B7 ") + rawValue(*destination.tab);
    return label;
}

std::optional<Destination> DashboardState::currentDestination() const
{
    if (!m_selection)
        return std::nullopt;
    if (m_selection->isOverview())
        return Destination{*m_selection, std::nullopt};
    return Destination{*m_selection, m_tab};
}

void DashboardState::recordHistory(const std::optional<Destination>& previous)
{
    if (previous && !m_navigating) {
        m_history.back.append(*previous);
        // New places are appended, so the oldest are at the front and go first.
        if (m_history.back.size() > historyLimit)
            m_history.back.remove(0, m_history.back.size() - historyLimit);
        // A new step leaves the old path, so the places ahead no longer follow from here.
        m_history.forward.clear();
        emit historyChanged();
    }
    // Lowered whether or not a step was recorded, so the flag covers a single call.
    setNavigating(false);
}

void DashboardState::navigate(bool back)
{
    QList<Destination>& from = back ? m_history.back : m_history.forward;
    if (from.isEmpty())
        return;
    // With back holding A, B and C shown, going back takes B, puts C on the forward list and
    // leaves A. Going forward then does the reverse.
    const Destination entry = from.takeLast();
    if (const std::optional<Destination> current = currentDestination())
        (back ? m_history.forward : m_history.back).append(*current);
    emit historyChanged();
    // Raised before setPlace(), so that recordHistory() doesn't take this move for a new step and
    // clear the forward list.
    setNavigating(true);
    // A place on the overview carries no tab; the current tab then stays chosen.
    setPlace(entry.item, entry.tab.value_or(m_tab));
}

void DashboardState::installBackMonitor()
{
    if (m_backMonitor)
        return;
    auto* monitor = new BackMonitor([this](bool back) { navigate(back); }, this);
    // A monitor that watches nothing isn't kept, so a later call can try again.
    if (!monitor->installed()) {
        delete monitor;
        return;
    }
    m_backMonitor = monitor;
    emit backMonitorChanged();
}

void DashboardState::removeBackMonitor()
{
    if (!m_backMonitor)
        return;
    // The monitor's destructor takes its event filter off the application.
    delete m_backMonitor.data();
    m_backMonitor = nullptr;
    emit backMonitorChanged();
}

void DashboardState::applyOpenRequest(const std::optional<Destination>& request)
{
    if (!request)
        return;
    setPlace(request->item, request->tab.value_or(m_tab));
    m_sync.setOpenRequest(std::nullopt);
}

void DashboardState::openDestination(const Destination& destination)
{
    setPlace(destination.item, destination.tab.value_or(m_tab));
}

void DashboardState::seedSeenMarkers()
{
    const bool demo = m_sync.demo();
    News::AppSeen seen = m_appSeen;
    // The file is read only while no marker is in memory, and not for a demo, which doesn't save
    // its markers either.
    if (seen.at.isEmpty() && !demo) {
        // Markers still on their way to the file read from the write queue.
        m_settings->sync();
        seen = News::AppSeen::load(*m_settings);
    }
    // In a demo every app starts as looked at a day ago with nothing read, so its news shows.
    const QDateTime moment = demo ? currentTime().addSecs(-86400) : currentTime();
    const Rows<CustomerReview> none;
    bool marked = false;
    for (const std::shared_ptr<TrackedApp>& app : m_apps) {
        // An app that has a marker keeps it, so running this again touches new apps only.
        if (seen.at.contains(app->appleID))
            continue;
        // Outside a demo the reviews present now count as seen, so they must be in place before
        // the apps are seeded.
        seen.markSeen(app->appleID, moment, demo ? none : m_reviews);
        marked = true;
    }
    setAppSeen(seen);
    if (marked && !demo)
        saveSeen();
}

void DashboardState::markSelectedAppSeen()
{
    if (!m_selection || m_selection->isOverview())
        return;
    // In place: the seen reviews of a large account are too many to copy on every click.
    const QString& appleID = m_selection->appleID();
    const QDateTime now = currentTime();
    // An app without a marker gives an invalid time, which differs from now, so its first visit
    // counts as a change.
    const bool moved = m_appSeen.at.value(appleID) != now;
    const qsizetype seenBefore = m_appSeen.reviews.size();
    m_appSeen.markSeen(appleID, now, m_reviews);
    if (moved || m_appSeen.reviews.size() != seenBefore)
        emit appSeenChanged();
    if (!m_sync.demo())
        saveSeen();
}

void DashboardState::saveSeen()
{
    // Writing the markers rewrites the whole settings file, which holds every review id seen:
    // a tenth of a second on a large account, so it happens on the write queue's worker. Clicking
    // through apps writes once, when it pauses.
    if (!m_seenSave) {
        m_seenSave = new QTimer(this);
        m_seenSave->setSingleShot(true);
        m_seenSave->setInterval(seenSaveDelayMs);
        connect(m_seenSave, &QTimer::timeout, this, &DashboardState::writeSeen);
    }
    // Starting a running timer begins its delay again, which is what joins quick clicks into one
    // write.
    m_seenSave->start();
}

void DashboardState::flushSeen()
{
    if (!m_seenSave || !m_seenSave->isActive())
        return;
    // Stopped first, so the same markers aren't written again when the delay runs out.
    m_seenSave->stop();
    writeSeen();
}

void DashboardState::writeSeen()
{
    m_appSeen.queueSave(m_settings->filePath());
}

bool DashboardState::isAnalyticsOff(const QString& appleID) const
{
    // An app with no known state gives an empty value and so doesn't count as off.
    return m_sync.analyticsState().value(appleID) == QLatin1String("off");
}

QHash<QString, int> DashboardState::newSuggestions() const
{
    QHash<QString, int> counts;
    // An app with a finding gets an entry even when its count is 0; an app without one has none.
    // Were an app to have two findings, the later would replace the earlier.
    for (const Finding& finding : m_sync.d().findings)
        counts.insert(finding.appleID,
                      News::newProgressCount(finding.appleID, finding.suggestions, m_sync.d().progress, m_appSeen.at));
    return counts;
}

} // namespace qf
