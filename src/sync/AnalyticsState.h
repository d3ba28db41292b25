#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace qf {

class Settings;

// The report instances already read into the store, kept in "doneAnalyticsInstances.v7".
// Each add() stores the id at once, so that an interrupted sync goes on with the first unread
// instance next time. It is appended to the stored list (Settings::appendToList): rewriting the
// whole file for each instance made a first run quadratic in the number of instances.
class DoneInstances
{
public:
    // Reads the stored ids; a key that holds no list of texts reads as no ids.
    explicit DoneInstances(Settings& settings);

    // Whether the key held a list of texts when read.
    bool wasStored() const { return m_wasStored; }
    bool contains(const QString& instanceID) const { return m_ids.contains(instanceID); }
    qsizetype size() const { return m_ids.size(); }

    // Forgets every id in memory; the stored list follows at the next add().
    void clear();
    // Adds the id and stores it.
    void add(const QString& instanceID);

private:
    Settings& m_settings;
    QSet<QString> m_ids;
    QStringList m_order; // the same ids, kept as a list so that storing doesn't rebuild one
    bool m_wasStored = false;
    // The stored value is not the set in memory (cleared, absent, or no list of texts): the next
    // add() replaces it whole; after that ids are appended.
    bool m_storeWhole = true;
};

} // namespace qf
