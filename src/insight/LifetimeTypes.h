#pragma once

#include "insight/InsightTypes.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <optional>

// An app's whole-life picture and the daily series the charts draw from. Days are the instants
// at which their Pacific day starts, as the shared day formatter reads a day key.

namespace qf {

// First-time downloads (gross units) and converted proceeds of one day.
struct DayTotals
{
    qint64 downloads = 0;
    double proceeds = 0;
    // Currencies of the day's sales that found no rate, sorted: `proceeds` leaves those sales out.
    QStringList unconverted{};

    friend bool operator==(const DayTotals&, const DayTotals&) = default;
};

// Paying subscribers and cancellations of one day.
struct SubscriptionTotals
{
    qint64 paying = 0;
    qint64 cancellations = 0;

    friend bool operator==(const SubscriptionTotals&, const SubscriptionTotals&) = default;
};

using DailySeries = QMap<QDateTime, DayTotals>;
using SubscriptionSeries = QMap<QDateTime, SubscriptionTotals>;

// Download shares by device over a run of days.
struct DeviceShares
{
    struct Share
    {
        QString device;
        double share = 0; // 0 to 1

        friend bool operator==(const Share&, const Share&) = default;
    };

    qint64 total = 0;
    QList<Share> shares;
    QString since; // the earliest day among the rows summed

    friend bool operator==(const DeviceShares&, const DeviceShares&) = default;
};

// Web sites and apps that referred downloads, from the earliest day counted.
struct Referrers
{
    struct Entry
    {
        QString name;
        bool web = false;
        qint64 count = 0;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    QString since;
    QList<Entry> list;

    friend bool operator==(const Referrers&, const Referrers&) = default;
};

// Converted proceeds by traffic source, from the earliest day counted.
struct Channels
{
    struct Entry
    {
        QString source;
        double proceeds = 0;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    QString since;
    QList<Entry> list;

    friend bool operator==(const Channels&, const Channels&) = default;
};

// Filled in steps by the derived computation, hence every field open to change.
struct Lifetime
{
    QString firstDay;
    // The first day with a sale (a row with units and proceeds above 0), whether or not its
    // currency converted; empty while nothing sold.
    QString firstSaleDay;
    qint64 downloads = 0;
    qint64 installs = 0;
    double proceeds = 0;
    QSet<QString> unconverted;
    // A day is in `daily` only with a first-time download row or converted proceeds.
    DailySeries daily;
    // Per day, the currencies of its sales that found no rate, sorted; days whose proceeds all
    // found none are here and not in `daily`.
    QMap<QDateTime, QStringList> unconvertedDays;
    SubscriptionSeries subscriptions;
    QHash<QString, qint64> countries;
    QHash<QString, qint64> sources;
    std::optional<QString> analyticsSince;
    std::optional<DeviceShares> devices;
    std::optional<Referrers> referrers;
    std::optional<Channels> channels;
    std::optional<Markets> markets;

    friend bool operator==(const Lifetime&, const Lifetime&) = default;
};

} // namespace qf
