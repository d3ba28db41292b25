#pragma once

#include "fx/RateTable.h"
#include "store/DayKey.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/Query.h"
#include "sync/SyncController.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// How the store tools read: through the controller's main context, with filters that SQLite
// answers from the unique keys (all of which begin with appleID and day) or, for one breakdown
// metric, from the (appleID, metric, day) index, so that a call reads only the rows it counts.
namespace qf::MCP {

// What `read` gives from the main context; a failed read, or a controller without a store, gives nothing.
template <class Rows, class Read>
Rows readMainContext(const SyncController& controller, Read read)
{
    ModelContext* context = controller.mainContext();
    if (!context)
        return {};
    try {
        return read(*context);
    } catch (const StoreError&) {
        return {};
    }
}

// The rows the query selects; a failed read, or a controller without a store, gives none.
template <class T>
std::vector<std::shared_ptr<T>> fetchRows(const SyncController& controller, const Query<T>& query = {})
{
    return readMainContext<std::vector<std::shared_ptr<T>>>(controller,
                                                           [&](ModelContext& context) { return context.fetch(query); });
}

// The same rows, untracked by the context: for the many rows a call only totals.
template <class T>
std::vector<std::shared_ptr<const T>> readRows(const SyncController& controller, const Query<T>& query = {})
{
    return readMainContext<std::vector<std::shared_ptr<const T>>>(controller,
                                                                 [&](ModelContext& context) { return context.read(query); });
}

// The first row of the query, or null.
template <class T>
std::shared_ptr<T> firstRow(const SyncController& controller, Query<T> query)
{
    query.limit(1);
    auto rows = fetchRows(controller, query);
    return rows.empty() ? nullptr : rows.front();
}

// The App Store IDs that have rows of T, ascending: one step along the key's index per app
// instead of a scan of the table. Ordering by day too lets SQLite stop after the app's first
// day instead of sorting all its rows.
template <class T>
QStringList appIDsWithRows(const SyncController& controller)
{
    QStringList ids;
    for (;;) {
        Query<T> query;
        if (!ids.isEmpty())
            query.where(&T::appleID, Compare::Greater, ids.last());
        const auto row = firstRow(controller, query.orderBy(&T::appleID).orderBy(&T::day));
        if (!row)
            return ids;
        ids << row->appleID;
    }
}

// The one app asked for, else every app with rows of T.
template <class T>
QStringList appsToRead(const std::optional<QString>& appleID, const SyncController& controller)
{
    return appleID ? QStringList{*appleID} : appIDsWithRows<T>(controller);
}

// The newest day among the query's rows, or nothing when it has none.
template <class T>
std::optional<QString> newestDay(const SyncController& controller, Query<T> query)
{
    const auto row = firstRow(controller, query.orderBy(&T::day, SortOrder::Descending));
    return row ? std::optional(row->day) : std::nullopt;
}

// The rates into `base` that amounts of the days from `first` to `last` can convert with.
inline FX::RateTable rateTable(const SyncController& controller, const QString& base, const QString& first,
                               const QString& last)
{
    return FX::table(base, fetchRows(controller, Query<FXRate>()
                                                     .where(&FXRate::base, base)
                                                     .whereBetween(&FXRate::day, shiftDay(first, 1 - FX::kLookBackDays), last)));
}

// An app as the tools show it: its name, or its App Store ID when it has none.
inline QString appLabel(const QMap<QString, QString>& names, const QString& appleID)
{
    return names.value(appleID, appleID);
}

} // namespace qf::MCP
