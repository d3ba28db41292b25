#pragma once

#include "insight/InsightTypes.h"
#include "platform/Locale.h"
#include "ui/theme/Palette.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <unicode/locid.h>

// What the revenue sources section shows of a release's proceeds by kind of sale, without widgets,
// and the money helpers it shares with the product lists.

namespace qf {

// An amount over a window as money a day; a window of no days gives 0.
double perWindowDay(double amount, int days);

// The part of sum that value is, as a whole percent (0 for a value of 0 or less), or "–" when the
// sum is not above 0.
QString proceedsShare(double value, double sum, const icu::Locale& locale = userLocale());

// "Leaves out sales in <codes>: no exchange rate", or none without codes.
std::optional<QString> leftOutSalesLine(const QStringList& codes);

// Teal for one-time purchases, coral for subscriptions, slate for the paid app.
PaletteColor revenueSourceColor(RevenueSource source);

// One part of a bar; a value of 0 or less draws nothing.
struct RevenueSegment
{
    PaletteColor colour = PaletteColor::teal;
    double value = 0;

    friend bool operator==(const RevenueSegment&, const RevenueSegment&) = default;
};

// "Before" or "After": the window's segments in row order and their money total.
struct RevenueBarModel
{
    QString label;
    QList<RevenueSegment> segments;
    double total = 0;
    QString totalText;
};

struct RevenueLegendRow
{
    QString title;
    PaletteColor colour = PaletteColor::teal;
    QString amounts;               // "$12.00 → $30.00", negative amounts as they are
    std::optional<QString> shares; // "40% → 75% of proceeds", only beside another row

    friend bool operator==(const RevenueLegendRow&, const RevenueLegendRow&) = default;
};

struct RevenueSourcesModel
{
    bool dailyAverages = false; // the after window is shorter, so amounts are per day
    QString subtitle;           // "Daily averages, before → after" or "Period totals, before → after"
    QString info;
    QList<RevenueTotals> rows; // scaled to a day with dailyAverages
    double beforeSum = 0;      // of the positive amounts
    double afterSum = 0;
    RevenueBarModel before;
    RevenueBarModel after;
    QList<RevenueLegendRow> legend;
    std::optional<QString> leftOut;
};

// Whether the Monetization tab shows the section: more than one kind of sale, or one while a
// currency had no rate.
bool showsRevenueSources(const ReleaseEvent& event);

// Amounts in base, the currency the derived data was computed in.
RevenueSourcesModel revenueSourcesModel(const ReleaseEvent& event, const QString& base,
                                        const icu::Locale& locale = userLocale());

// The width of each segment in a bar barWidth wide whose segments add up to total: its share
// less the 2-point gap, at least 2, and 0 for a value of 0 or less or a width that is no number.
QList<double> revenueSegmentWidths(const QList<RevenueSegment>& segments, double total, double barWidth);

} // namespace qf
