#pragma once

#include "platform/Clock.h"
#include "platform/Locale.h"
#include "store/DayKey.h"
#include "store/ModelContext.h"
#include "store/Query.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>

namespace qf {

// The formatter the sync turns instants into day keys with, and parses them back.
const DayFormatter& syncDayFormatter();

// "Through " + day and abbreviated month in the given locale and its calendar, Pacific time, no
// year ("Through Mar 5" in US English); "No data yet" for no day or one that doesn't parse.
QString throughText(const std::optional<QString>& day, const icu::Locale& locale = userLocale());

// The day as day and abbreviated month in the given locale, with the year added when it isn't
// the current year of the locale's calendar at `now` ("Mar 5", "Mar 5, 2024" in US English).
// A key that doesn't parse comes back unchanged.
QString dayLabel(const QString& day, const icu::Locale& locale = userLocale(), const QDateTime& now = currentTime());

// The greatest day key stored in `field` of T; nothing when there is no row or the store can't
// be read.
template <class T, class V>
std::optional<QString> latestDay(V T::*field, ModelContext& context)
{
    try {
        const auto row = context.fetchFirst(Query<T>().orderBy(field, SortOrder::Descending));
        if (row)
            return QString(static_cast<const QString&>((*row).*field));
    } catch (const std::exception&) {
        // The caller treats an unreadable store like an empty one.
    }
    return std::nullopt;
}

// The later of two optional day keys, compared as text.
std::optional<QString> laterDay(const std::optional<QString>& a, const std::optional<QString>& b);

} // namespace qf
