#pragma once

#include "dashboard/lifetime/LifetimeModel.h"
#include "derived/Derived.h"
#include "insight/InsightTypes.h"
#include "insight/SubscriptionRows.h"
#include "platform/Locale.h"
#include "ui/chart/LinearScale.h"
#include "ui/theme/Palette.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>

#include <optional>
#include <vector>

#include <unicode/locid.h>

// What the subscriptions section of a release works out before drawing: which view each group
// gets, the funnel's steps, the keep group's split, bar geometry and the paying series.

namespace qf {

// The view a group's column shows; none when the group has no rows.
enum class SubscriptionColumn { none, plain, funnel, keep, result };

// Both bar scales stop here, so that a group of zeros draws empty bars.
inline constexpr double kSubscriptionScaleFloor = 1e-9;

// The rows of one group, in list order.
QList<SubscriptionRow> groupRows(SubscriptionRow::Group group, const QList<SubscriptionRow>& rows);

// The view for a group's rows, given how many points the release's paying series has.
SubscriptionColumn subscriptionColumn(SubscriptionRow::Group group, const QList<SubscriptionRow>& rows,
                                      qsizetype payingPoints);

QString subscriptionValueText(SubscriptionRow::Format format, double value, const MoneyFormat& money,
                              const icu::Locale& locale = userLocale());
// A row's before and after values, which share their precision when they are numbers.
std::pair<QString, QString> subscriptionValueTexts(const SubscriptionRow& row, const MoneyFormat& money,
                                                   const icu::Locale& locale = userLocale());

// One count row of the funnel, with the rate row shown above it when the group has one.
struct SubscriptionFunnelStep
{
    SubscriptionRow row;
    QString label;
    std::optional<SubscriptionRow> rate;
    QString rateCaption;
};

QList<SubscriptionFunnelStep> funnelSteps(const QList<SubscriptionRow>& groupRows);
double funnelScale(const QList<SubscriptionFunnelStep>& steps);
// A capsule's width in a bar of the given width: at least 2 for a value above 0.
double funnelBarWidth(double width, double value, double scale);

// The keep group split into cancellation reasons, the churn row and the remaining rows.
struct KeepSplit
{
    QList<SubscriptionRow> reasons;
    std::optional<SubscriptionRow> churn;
    QList<SubscriptionRow> others;
    double sumBefore = 0;
    double sumAfter = 0;
    double scale = kSubscriptionScaleFloor;
};

KeepSplit keepSplit(const QList<SubscriptionRow>& groupRows);

// Coral, secondary ink, slate, coral at half opacity, hairline. Built on each call, so that
// the hairline follows the appearance when asked while painting.
std::vector<ColorRef> reasonColors();
ColorRef reasonColor(int index);

// One reason's piece of a side's bar, from the bar's leading edge.
struct ReasonSegment
{
    int index = 0;
    double x = 0;
    double width = 0;
};

// The segments of one side over a bar of the given width, 1 apart; a reason not above 0 on
// that side has none.
std::vector<ReasonSegment> reasonSegments(const QList<SubscriptionRow>& reasons, bool after, double scale,
                                          double width);

// One day of paying subscribers.
struct PayingPoint
{
    QDateTime day;
    qint64 paying = 0;

    friend bool operator==(const PayingPoint&, const PayingPoint&) = default;
};

// The app's paying subscribers on the counted days of the window before the release and the
// window after it, earliest first.
QList<PayingPoint> payingSeries(const Derived& d, const ReleaseEvent& event);

// The y scale of the paying chart over the counts alone, with about count values; a flat
// series gets one count of room on each side.
LinearScale payingScale(const QList<PayingPoint>& series, int count = 3);

// The scale's mark values that are whole counts.
std::vector<double> payingAxisValues(const LinearScale& scale, int count = 3);

// "Paying subscribers per day, from 480 to 500, 2.4 live on May 1".
QString payingChartLabel(const QList<PayingPoint>& series, const ReleaseEvent& event,
                         const icu::Locale& locale = userLocale());

// The first row of the list carrying the name.
std::optional<SubscriptionRow> rowNamed(const QList<SubscriptionRow>& rows, const QString& name);

} // namespace qf
