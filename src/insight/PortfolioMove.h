#pragma once

#include "insight/InsightTypes.h"
#include "platform/Locale.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <utility>

#include <unicode/locid.h>

// Detectors of unusual days: the sentence explaining the portfolio's jump or drop in first-time
// downloads, and a day's total of a count against the 28 days before it.

namespace qf {

// app id → inner key (country code, source name …) → day key → count.
using AppDayCounts = QHash<QString, QHash<QString, DayTable>>;

struct LiveRelease
{
    QString version;
    QString liveDay;

    friend bool operator==(const LiveRelease&, const LiveRelease&) = default;
};

// The count stored under `day`, summed over every app and inner key.
qint64 sumForKeyAcrossApps(const QString& day, const AppDayCounts& counts);

// a before b when a deviates less from its usual than b (a jump) or more (a drop). The
// deviation is the day's count minus the average over previousDays taken as 28 days.
bool jumpDeviationOrder(const DayTable& a, const DayTable& b, const QString& day, const QStringList& previousDays,
                        bool jump);

// The entry that deviates most in the move's direction; nothing for an empty table.
std::optional<std::pair<QString, DayTable>> maxByDeviation(const QHash<QString, DayTable>& table, const QString& day,
                                                           const QStringList& previousDays, bool jump);

// One sentence naming the app and country that carried a clear move of the newest day's
// first-time downloads; nothing when the day is within its usual range.
std::optional<QString> explainMove(const AppDayCounts& countryCounts, const AppDayCounts& sourceCounts,
                                   const QHash<QString, QList<LiveRelease>>& releases,
                                   const QHash<QString, QString>& names, const QString& day,
                                   const icu::Locale& locale = userLocale());

struct DailyEntry
{
    QString day;
    QString key;
    qint64 count = 0;
};

struct DailySummary
{
    QString day;
    qint64 count = 0;
    double usual = 0; // per day over the 28 days before
    QString top; // the key with the largest total on the day

    friend bool operator==(const DailySummary&, const DailySummary&) = default;
};

// Nothing unless the day's total is at least 5 and at least three times the usual.
std::optional<DailySummary> dailySummary(const QList<DailyEntry>& entries, const QString& day);

} // namespace qf
