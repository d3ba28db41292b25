#pragma once

#include "fx/RateTable.h"
#include "insight/InsightTypes.h"
#include "insight/LifetimeTypes.h"
#include "store/ReportEntities.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <optional>

// The analytics breakdowns of an app's stored daily rows: referrers, proceeds by channel, usage
// of a version, first-week deletions and devices. Day keys compare as plain text.

namespace qf {

namespace Brain {

// Sums over a run of days; `days` counts the distinct days that had any row.
struct Usage
{
    qint64 sessions = 0;
    qint64 seconds = 0;
    qint64 installs = 0;
    qint64 deletions = 0;
    qint64 crashes = 0;
    qint64 days = 0;

    friend bool operator==(const Usage&, const Usage&) = default;
};

} // namespace Brain

// Downloads by referrer over whole months, then weeks, then days, none counted twice; only
// periods lying within from…to. names: bundle identifier → app name.
std::optional<Referrers> buildReferrers(const Rows<DailyBreakdown>& rows, const QHash<QString, QString>& names,
                                        const QString& from, const QString& to);

// Proceeds by traffic source in the table's base currency; nothing when any amount lacks a rate.
std::optional<Channels> proceedsBySource(const Rows<DailyBreakdown>& rows, const FX::RateTable& table,
                                         const QString& from, const QString& to);

std::optional<Brain::Usage> usageByVersion(const Rows<DailyBreakdown>& rows, const QString& from,
                                           const QString& to);

// The share of installs deleted within their first week, counting only download days whose
// whole week is observed by `latest`.
std::optional<double> deletionsByDownloadDay(const Rows<DailyBreakdown>& rows, const QString& from,
                                             const QString& to, const QString& latest);

// Download shares by device over the last `days` days of device rows; nothing under 30 downloads.
std::optional<DeviceShares> deviceShares(const Rows<DailyBreakdown>& rows, int days);

// releases: (live day key, version). The version live on `day`.
std::optional<QString> latestOnOrBefore(const QString& day, const QList<QPair<QString, QString>>& releases);

} // namespace qf
