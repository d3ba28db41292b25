#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <type_traits>

// Readers for the nested values kept in the settings, and their writers. A value of any other
// shape reads as absent as a whole: one bad part never yields a half-read cache.
namespace qf::shapes {

inline std::optional<QStringList> strings(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList result;
    for (const QVariant& element : value.toList()) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        result.append(element.toString());
    }
    return result;
}

inline std::optional<qint64> integer(const QVariant& value)
{
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)
        return std::nullopt;
    return value.toLongLong();
}

template <class Read>
using ReadResult = typename std::invoke_result_t<Read, const QVariant&>::value_type;

// A list whose every element `readElement` accepts.
template <class Read>
std::optional<QList<ReadResult<Read>>> list(const QVariant& value, Read readElement)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<ReadResult<Read>> result;
    for (const QVariant& element : value.toList()) {
        auto read = readElement(element);
        if (!read)
            return std::nullopt;
        result.append(std::move(*read));
    }
    return result;
}

// A dictionary whose every value `readElement` accepts.
template <class Read>
std::optional<QMap<QString, ReadResult<Read>>> map(const QVariant& value, Read readElement)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QMap<QString, ReadResult<Read>> result;
    const QVariantMap source = value.toMap();
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        auto read = readElement(it.value());
        if (!read)
            return std::nullopt;
        result.insert(it.key(), std::move(*read));
    }
    return result;
}

// The writers of the same shapes.
inline QVariant toVariant(qint64 count)
{
    return count;
}

inline QVariant toVariant(const QStringList& strings)
{
    QVariantList list;
    list.reserve(strings.size());
    for (const QString& string : strings)
        list.append(string);
    return list;
}

inline QVariant toVariant(const QList<QStringList>& lists)
{
    QVariantList list;
    list.reserve(lists.size());
    for (const QStringList& strings : lists)
        list.append(toVariant(strings));
    return list;
}

template <class T>
QVariant toVariant(const QMap<QString, T>& map)
{
    QVariantMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.insert(it.key(), toVariant(it.value()));
    return result;
}

} // namespace qf::shapes
