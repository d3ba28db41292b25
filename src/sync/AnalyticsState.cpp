/*
 * Keeps the memory of the analytics step in Settings: which report instances were read, the state
 * of each app, and the day an app was first seen off. The instance ids are loaded once and then
 * mirrored in memory, with add() writing changes back, while the state functions read the stored
 * dictionaries afresh on each call. analyticsStep() counts from the stored states, so
 * saveAnalyticsState() has to run first for its text to be current.
 */
#include "sync/AnalyticsState.h"

#include "platform/Settings.h"
#include "store/DayKey.h"
#include "sync/AnalyticsReports.h"

#include <QVariantList>
#include <QVariantMap>

namespace qf {

namespace {

const QString kDoneKey = QStringLiteral("doneAnalyticsInstances.v7");
const QString kStateKey = QStringLiteral("analyticsState");
const QString kOffSinceKey = QStringLiteral("analyticsOffSince");
const QString kOff = QStringLiteral("off");
const QString kRequested = QStringLiteral("requested");

// The stored dictionary when every value is text; anything else reads as empty.
QMap<QString, QString> textDictionary(const Settings& settings, const QString& key)
{
    const std::optional<QVariantMap> stored = settings.dictionary(key);
    if (!stored)
        return {};
    QMap<QString, QString> result;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        // One value of another type discards the whole dictionary: {"1": "off", "2": 3} reads as
        // empty, not as one entry.
        if (it->typeId() != QMetaType::QString)
            return {};
        result.insert(it.key(), it->toString());
    }
    return result;
}

QVariantMap toVariantMap(const QMap<QString, QString>& map)
{
    QVariantMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

} // namespace

DoneInstances::DoneInstances(Settings& settings)
    : m_settings(settings)
{
    const std::optional<QVariantList> stored = settings.list(kDoneKey);
    if (!stored)
        return;
    QStringList ids;
    ids.reserve(stored->size());
    for (const QVariant& id : *stored) {
        // Ids are gathered in a local list first, so returning here leaves the object as if the
        // key were absent: no ids, and m_storeWhole still true, so the next add() replaces the
        // unusable list.
        if (id.typeId() != QMetaType::QString)
            return;
        ids.append(id.toString());
    }
    m_wasStored = true;
    m_storeWhole = false;
    for (const QString& id : ids) {
        if (!m_ids.contains(id)) {
            m_ids.insert(id);
            m_order.append(id);
        }
    }
}

void DoneInstances::clear()
{
    m_ids.clear();
    m_order.clear();
    m_storeWhole = true;
}

void DoneInstances::add(const QString& instanceID)
{
    const bool isNew = !m_ids.contains(instanceID);
    if (isNew) {
        m_ids.insert(instanceID);
        m_order.append(instanceID);
    }
    // m_storeWhole is true only while no ids were held, so this write leaves a list with just the
    // new id. Later new ids are appended, and an id already known writes nothing.
    if (m_storeWhole) {
        m_settings.setValue(kDoneKey, m_order);
        m_settings.sync();
        m_storeWhole = false;
    } else if (isNew) {
        m_settings.appendToList(kDoneKey, instanceID);
    }
}

AnalyticsState readAnalyticsState(const Settings& settings)
{
    return textDictionary(settings, kStateKey);
}

void saveAnalyticsState(const AnalyticsState& state, Settings& settings)
{
    settings.setValue(kStateKey, toVariantMap(state));

    QMap<QString, QString> offSince = textDictionary(settings, kOffSinceKey);
    // Worked out at the first app newly off and then reused, so that all apps added in one call
    // share the same day.
    QString today;
    // With {A: off, B: on} and stored days for A, B and C, A keeps its day, B loses it and C is
    // not touched.
    for (auto it = state.cbegin(); it != state.cend(); ++it) {
        if (it.value() != kOff) {
            offSince.remove(it.key());
        } else if (!offSince.contains(it.key())) {
            if (today.isEmpty())
                today = todayKey();
            offSince.insert(it.key(), today);
        }
    }
    settings.setValue(kOffSinceKey, toVariantMap(offSince));
    settings.sync();
}

SyncStep analyticsStep(const QStringList& problems, const Settings& settings)
{
    if (!problems.isEmpty())
        return {QStringLiteral("Analytics"), QStringLiteral("Missing for ") + problems.join(QStringLiteral("; ")), false};

    qsizetype off = 0;
    qsizetype waiting = 0;
    // Any value other than "off" or "requested" adds to neither count. Two apps off and one
    // requested give "Read; off for 2 apps (Settings › Turn on), 1 waiting for Apple's first
    // reports".
    for (const QString& value : readAnalyticsState(settings)) {
        off += value == kOff ? 1 : 0;
        waiting += value == kRequested ? 1 : 0;
    }
    QStringList parts;
    if (off > 0)
        parts.append(QStringLiteral("off for %1 app%2 (Settings › Turn on)").arg(off).arg(off == 1 ? QLatin1String("") : QLatin1String("s")));
    if (waiting > 0)
        parts.append(QStringLiteral("%1 waiting for Apple's first reports").arg(waiting));
    const QString detail = parts.isEmpty() ? QStringLiteral("Every app") : QStringLiteral("Read; ") + parts.join(QStringLiteral(", "));
    return {QStringLiteral("Analytics"), detail, true};
}

} // namespace qf
