#pragma once

#include "fx/RateTable.h"
#include "insight/InsightTypes.h"
#include "insight/LifetimeTypes.h"
#include "platform/Locale.h"
#include "store/ReportEntities.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <unicode/locid.h>

// What a release did to an app's subscriber base, the daily subscription totals of the
// lifetime chart, and the sentence on rising proceeds after a price increase.

namespace qf {

// One line of a release's subscription table.
struct SubscriptionRow
{
    enum class Format
    {
        number,
        percent,
        money
    };
    enum class Group
    {
        get,
        keep,
        result
    };

    QString name; // a fixed title, or a cancellation reason as stored for an indented row
    double before = 0;
    double after = 0;
    Format format = Format::number;
    bool indent = false;
    Group group = Group::get;
    bool goodWhenUp = true;
    // Currencies of amounts a money row found no rate for, ascending: it leaves them out.
    QStringList unconverted = {};

    friend bool operator==(const SubscriptionRow&, const SubscriptionRow&) = default;
};

// "Get them", "Keep them", "Result".
QString rawValue(SubscriptionRow::Group group);
std::optional<SubscriptionRow::Group> subscriptionGroupFromRawValue(QStringView text);
// Declaration order.
const QList<SubscriptionRow::Group>& allSubscriptionGroups();
size_t qHash(SubscriptionRow::Group group, size_t seed = 0) noexcept;
size_t qHash(SubscriptionRow::Format format, size_t seed = 0) noexcept;

// The event text begins with `prefix`, exactly as stored.
bool hasEventPrefix(const SubscriptionEvent& event, QStringView prefix);
// A subscription bought at full price for the first time or after an offer.
bool isNewPaidEvent(const SubscriptionEvent& event);
bool isCancelEvent(const SubscriptionEvent& event);
bool isCancelForReason(const SubscriptionEvent& event, const QString& reason);

// The table of one app's release live on `liveDay`, comparing `beforeDays` before it with
// `afterDays` from it: empty without an after day or without subscription rows in either
// window. Counts are sums of event quantities; rows that are 0 on both sides are left out.
// "MRR at the end" needs a rate table.
QList<SubscriptionRow> buildSubscriptionRows(const Rows<SubscriptionDay>& days,
                                             const Rows<SubscriptionEvent>& events, const QString& liveDay,
                                             int beforeDays, int afterDays, const DayTable& downloads,
                                             const FX::RateTable* table);

// appleID → day → paying subscribers (active plus paid offers) and cancellations. Rows whose
// day is not a day key are skipped.
QHash<QString, SubscriptionSeries> subscriptionTotals(const Rows<SubscriptionDay>& days,
                                                      const Rows<SubscriptionEvent>& events);

// Why proceeds a day rose while cancellations over the price did: nothing unless both rose.
// Names the fall of the monthly recurring revenue when there is one and `money` can print it.
std::optional<QString> priceIncreaseExplanation(const QList<SubscriptionRow>& rows,
                                                const std::optional<BeforeAfter<double>>& proceeds,
                                                const std::function<QString(double)>& money = {},
                                                const icu::Locale& locale = userLocale());

} // namespace qf
