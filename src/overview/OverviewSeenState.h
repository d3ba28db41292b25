#pragma once

#include "overview/OverviewInputs.h"
#include "platform/SettingsWriteQueue.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace qf {

class Settings;

// The current data the seen markers follow.
struct SeenData
{
    std::optional<QString> latestDay;
    QStringList reached; // ids of the reached milestones, in their order
    QStringList moments; // version-moment ids
    QStringList results; // "<app>|<title>|<day>" of every result with a short text

    static SeenData from(const OverviewInputs& inputs, const std::optional<QString>& latestDay);
};

// What the previous visit to the overview saw, so that the brief can tell what is new. The
// values are read once when a visit starts and stay for the whole visit; the stored markers
// move on to the current data at once, so the next visit compares with this one. A demo reads
// and writes nothing and looks one day back.
class OverviewSeenState
{
public:
    OverviewSeenState(Settings& settings, bool demo);

    void setDemo(bool demo) { m_demo = demo; }

    // Forgets the visit's values; the next loadSeen starts a new visit.
    void clear();

    void loadSeen(const SeenData& current);
    // Stores the current data as seen, and fills the visit's values that are still empty.
    void saveSeen(const SeenData& current);
    void latestDayChanged(const SeenData& current);

    std::optional<QString> seenDay;
    std::optional<QSet<QString>> seenMilestones;
    std::optional<QSet<QString>> seenResults;
    std::optional<QDateTime> seenAt;
    std::optional<QSet<QString>> seenMoments;

private:
    std::optional<QSet<QString>> storedSet(const QString& key) const;
    void queueSeen(const SeenData& current);
    // Fills `seen` when empty and gives the union of `current` with what is stored under key.
    SettingsWriteQueue::Make mark(std::optional<QSet<QString>>& seen, const QStringList& current, const QString& key);

    Settings& m_settings;
    bool m_demo;
};

} // namespace qf
