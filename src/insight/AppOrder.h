#pragma once

#include "insight/InsightTypes.h"
#include "insight/LifetimeTypes.h"
#include "platform/Locale.h"
#include "store/ReportEntities.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <unicode/locid.h>

// The orders of the dashboard's app list and the per-app numbers that rank apps by their data.

namespace qf {

enum class AppOrder
{
    name,
    needsALook,
    proceeds,
    downloads,
    impressions,
    release
};

// "Name", "Needs a look", "Proceeds", "Downloads", "Impressions", "Latest release"; also the
// sort menu's label and the remembered form of the choice.
QString rawValue(AppOrder order);
// Exactly one of the six texts, case and all.
std::optional<AppOrder> appOrderFromRawValue(QStringView text);
// Declaration order.
const QList<AppOrder>& allAppOrders();
size_t qHash(AppOrder order, size_t seed = 0) noexcept;

using AppOrderValues = QHash<AppOrder, QHash<QString, double>>;

// Per app: converted proceeds and first-time downloads over the 30 days that end on the
// account's latest sales day, store impressions over the 30 days that end on the latest
// engagement day, and the live day of the latest release in seconds since 1970. An order
// without any data has no entry.
AppOrderValues appOrderValues(const QHash<QString, Lifetime>& lifetime,
                              const Rows<DailyEngagement>& engagement, const QList<ReleaseEvent>& events);

// The apps' identifiers, larger values first, apps without a value after those with one, ties
// and value-less apps by name as file names compare (without case, digit runs as numbers).
// Without values, by name alone.
QStringList sortApps(const QList<QPair<QString, QString>>& apps,
                     const std::optional<QHash<QString, double>>& values = std::nullopt,
                     const icu::Locale& locale = userLocale());

} // namespace qf
