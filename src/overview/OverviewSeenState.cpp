/*
 * Remembers what the previous visit saw and moves the stored markers on to the current data.
 * loadSeen has to read the markers before it queues new ones, or the visit would be compared with
 * itself. Later saves in the same visit extend the stored sets but leave fields that already have
 * a value alone. In a demo the public methods return before anything is read or written.
 */
#include "overview/OverviewSeenState.h"

#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/SettingsWriteQueue.h"
#include "platform/VariantShapes.h"
#include "store/DayKey.h"

#include <algorithm>

namespace qf {
namespace {

// These keys name values already stored; changing one makes its marker look as if it had never
// been saved.
const QString kSeenDay = QStringLiteral("portfolioSeenDay");
const QString kSeenAt = QStringLiteral("portfolioSeenAt");
const QString kMilestones = QStringLiteral("milestonesSeen");
const QString kMoments = QStringLiteral("momentsSeen");
const QString kResults = QStringLiteral("resultsSeen");

QSet<QString> toSet(const QStringList& list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

} // namespace

SeenData SeenData::from(const OverviewInputs& inputs, const std::optional<QString>& latestDay)
{
    SeenData data;
    data.latestDay = latestDay;
    for (const Milestone& milestone : inputs.milestones.reached)
        data.reached.append(milestone.id);
    for (const VersionMoment& moment : inputs.moments)
        data.moments.append(moment.id);
    // A fixed order of apps, so that a changed result list is seen the same way every run.
    QStringList apps = inputs.results.keys();
    std::sort(apps.begin(), apps.end());
    for (const QString& app : apps) {
        for (const Brain::FixResult& result : inputs.results.value(app)) {
            // The day is part of the id, so the same title on a later day counts as a new result.
            if (result.shortText)
                data.results.append(app + u'|' + result.title + u'|' + result.day);
        }
    }
    return data;
}

OverviewSeenState::OverviewSeenState(Settings& settings, bool demo) : m_settings(settings), m_demo(demo) {}

void OverviewSeenState::clear()
{
    seenDay.reset();
    seenMilestones.reset();
    seenResults.reset();
    seenAt.reset();
    seenMoments.reset();
}

std::optional<QSet<QString>> OverviewSeenState::storedSet(const QString& key) const
{
    const std::optional<QStringList> list = shapes::strings(m_settings.value(key));
    // Nothing stored is kept apart from an empty set: mark fills the former with the current ids,
    // while an empty set makes them all new.
    if (!list)
        return std::nullopt;
    return toSet(*list);
}

void OverviewSeenState::loadSeen(const SeenData& current)
{
    const QDateTime now = currentTime();
    if (m_demo) {
        // The demo counts all milestones as seen, but no results or moments, so those appear new.
        // The last visit is put 86400 seconds, one day, back.
        seenDay = current.latestDay ? std::optional(shiftDay(*current.latestDay, -1)) : std::nullopt;
        seenMilestones = toSet(current.reached);
        seenResults = QSet<QString>();
        seenAt = now.addSecs(-86400);
        seenMoments = QSet<QString>();
        return;
    }
    // The file holds every review id seen, so each rewrite of it costs tens of milliseconds and a
    // flush: the markers go through the write queue, whose values on their way read as stored.
    seenDay = m_settings.string(kSeenDay);
    seenMilestones = storedSet(kMilestones);
    seenResults = storedSet(kResults);
    seenAt = m_settings.date(kSeenAt).value_or(now);
    seenMoments = storedSet(kMoments);
    // The visit time is queued here because queueSeen stores nothing when there is no latest day.
    SettingsWriteQueue::store(m_settings.filePath(), kSeenAt, now);
    queueSeen(current);
}

SettingsWriteQueue::Make OverviewSeenState::mark(std::optional<QSet<QString>>& seen, const QStringList& current,
                                                 const QString& key)
{
    const QSet<QString> now = toSet(current);
    if (!seen)
        seen = now;
    // With a and b stored and b and c current, a, b and c are written while `seen` stays a and b,
    // so c is still new in this visit. The union also keeps an id that drops out and returns from
    // being new again.
    const QSet<QString> stored = storedSet(key).value_or(QSet<QString>()) | now;
    QStringList sorted(stored.cbegin(), stored.cend());
    // A set has no fixed order, so sorting makes equal sets give equal lists.
    std::sort(sorted.begin(), sorted.end());
    return SettingsWriteQueue::ready(sorted);
}

void OverviewSeenState::saveSeen(const SeenData& current)
{
    if (m_demo || !current.latestDay)
        return;
    queueSeen(current);
}

// The stored sets read include what the queue still holds.
void OverviewSeenState::queueSeen(const SeenData& current)
{
    if (!current.latestDay)
        return;
    if (!seenDay)
        seenDay = current.latestDay;
    // Building this list also fills the visit's empty sets, as mark does both.
    SettingsWriteQueue::storeTogether(m_settings.filePath(),
                                      {{kSeenDay, SettingsWriteQueue::ready(*current.latestDay)},
                                       {kMilestones, mark(seenMilestones, current.reached, kMilestones)},
                                       {kMoments, mark(seenMoments, current.moments, kMoments)},
                                       {kResults, mark(seenResults, current.results, kResults)}});
}

void OverviewSeenState::latestDayChanged(const SeenData& current)
{
    // A demo loaded before there was data has no day to step back from, so it loads again once one
    // arrives.
    if (m_demo && !seenDay)
        loadSeen(current);
    else
        saveSeen(current);
}

} // namespace qf
