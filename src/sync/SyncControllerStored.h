/*
 * Converts between the variants that settings hold and the typed maps, lists and sets the
 * controller works with. The readers compare each element's exact type instead of letting QVariant
 * convert it, and give up on the first mismatch. mapValue and setValue build the variants for
 * writing.
 */
#pragma once

#include "platform/Settings.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// How the controller's settings values read and write. A value of another shape, or a
// collection with any element of another type, reads as empty.
namespace qf::stored {

// With "a" stored as the text "off" and "b" as the number 1, the result is empty, not just "a": a
// partly read map would pass for a complete one.
inline QMap<QString, QString> strings(const Settings& settings, const QString& key)
{
    QMap<QString, QString> result;
    const std::optional<QVariantMap> value = settings.dictionary(key);
    if (!value)
        return result;
    for (auto it = value->cbegin(); it != value->cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return {};
        result.insert(it.key(), it.value().toString());
    }
    return result;
}

inline QMap<QString, QDateTime> dates(const Settings& settings, const QString& key)
{
    QMap<QString, QDateTime> result;
    const std::optional<QVariantMap> value = settings.dictionary(key);
    if (!value)
        return result;
    for (auto it = value->cbegin(); it != value->cend(); ++it) {
        if (it.value().typeId() != QMetaType::QDateTime)
            return {};
        // The moment stays the same and only its form changes: 10:00 at +02:00 becomes 08:00 UTC.
        result.insert(it.key(), it.value().toDateTime().toUTC());
    }
    return result;
}

// One wrong entry in one inner list empties the whole map, while an empty inner list is valid and
// keeps its key.
inline QMap<QString, QStringList> stringLists(const Settings& settings, const QString& key)
{
    QMap<QString, QStringList> result;
    const std::optional<QVariantMap> value = settings.dictionary(key);
    if (!value)
        return result;
    for (auto it = value->cbegin(); it != value->cend(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantList)
            return {};
        QStringList list;
        for (const QVariant& entry : it.value().toList()) {
            if (entry.typeId() != QMetaType::QString)
                return {};
            list.append(entry.toString());
        }
        result.insert(it.key(), list);
    }
    return result;
}

// The texts of a stored list; empty when the value is missing or holds anything but texts.
inline QStringList stringList(const Settings& settings, const QString& key)
{
    QStringList result;
    const std::optional<QVariantList> value = settings.list(key);
    if (!value)
        return result;
    for (const QVariant& entry : *value) {
        if (entry.typeId() != QMetaType::QString)
            return {};
        result.append(entry.toString());
    }
    return result;
}

inline QSet<QString> stringSet(const Settings& settings, const QString& key)
{
    // Both iterators must come from the same list, hence the named local. Duplicates fold into one
    // entry.
    const QStringList list = stringList(settings, key);
    return QSet<QString>(list.cbegin(), list.cend());
}

// Works for maps whose keys convert to QString and whose values convert to QVariant.
template <class Map> QVariantMap mapValue(const Map& map)
{
    QVariantMap value;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        value.insert(it.key(), it.value());
    return value;
}

// The order of the list is that of the hash set, so it is arbitrary and may differ between writes
// of equal sets.
inline QVariantList setValue(const QSet<QString>& set)
{
    QVariantList value;
    value.reserve(set.size());
    for (const QString& entry : set)
        value.append(entry);
    return value;
}

} // namespace qf::stored
