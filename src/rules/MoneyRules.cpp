/*
 * Looks for three money problems per app: more refunds, subscribers leaving over a price, and more
 * subscriptions ending on failed payments. The days of an app's sales rows set two adjacent
 * periods of equal length, and the three checks count within those same periods. Each check totals
 * its rows into an earlier and a recent count, returns nothing when the numbers are too small or
 * the change too slight, and otherwise builds one suggestion with a before and after comparison.
 * Subscription events and days are matched to the periods taken from sales, not to a span of their
 * own.
 */
#include "rules/MoneyRules.h"

#include "insight/Formatters.h"
#include "insight/Proportions.h"
#include "insight/ReleaseEvents.h"
#include "insight/RowGroups.h"
#include "rules/ComparisonMetrics.h"
#include "store/DayKey.h"

#include <algorithm>

namespace qf {

// Splits the end of a span into two equal runs of whole weeks, up to four weeks each. Both ends
// count, so a span of 45 days gives 45 / 14 = 3 weeks: the recent period covers the last day and
// the 20 before it, the earlier one the 21 days before that. Days at the start that don't fill a
// week in both periods are left out.
std::optional<MoneyPeriods> moneyPeriods(const QString& firstDay, const QString& lastDay)
{
    const qint64 first = dayNumber(firstDay);
    const qint64 last = dayNumber(lastDay);
    if (first == kInvalidDayNumber || last == kInvalidDayNumber)
        return std::nullopt;
    const qint64 span = last - first + 1;
    // Two weeks are the least that gives one week on each side. This also turns away a pair of
    // days in the wrong order, whose span is zero or negative.
    if (span < 14)
        return std::nullopt;
    MoneyPeriods periods;
    periods.weeks = int(std::min<qint64>(4, span / 14));
    const qint64 days = 7 * qint64(periods.weeks);
    periods.lastDay = lastDay;
    // The 1 is there because the last day belongs to the period: 7 days end on the last day and
    // start 6 days before it. The earlier period ends exactly one day before this one starts, so
    // no day is counted twice.
    periods.recentFirst = shiftDay(lastDay, 1 - days);
    periods.recentLast = lastDay;
    periods.earlierFirst = shiftDay(lastDay, 1 - 2 * days);
    periods.earlierLast = shiftDay(lastDay, -days);
    // Below 28 days the division above gives exactly one week, which needs the singular wording;
    // from 28 on there are at least two.
    if (span < 28) {
        periods.phrase = QStringLiteral("the last week");
        periods.beforeLabel = QStringLiteral("Week before");
        periods.afterLabel = QStringLiteral("Last week");
    } else {
        const QString weeks = QString::number(periods.weeks);
        periods.phrase = QStringLiteral("the last ") + weeks + QStringLiteral(" weeks");
        periods.beforeLabel = weeks + QStringLiteral(" weeks before");
        periods.afterLabel = QStringLiteral("Last ") + weeks + QStringLiteral(" weeks");
    }
    return periods;
}

// Subscriber numbers describe a state on a day, so adding up days would count the same people
// again and again. The first loop finds the latest day on record within the range and the second
// adds up that day's rows. No value means no day on record, which is different from zero
// subscribers. Days are compared as text, which relies on keys that sort by date.
std::optional<double> payingSubscribersOnLastDay(const Rows<SubscriptionDay>& days, const QString& first,
                                                 const QString& last)
{
    std::optional<QString> latest;
    for (const auto& row : days) {
        if (row->day >= first && row->day <= last && (!latest || row->day > *latest))
            latest = row->day;
    }
    if (!latest)
        return std::nullopt;
    double paying = 0;
    for (const auto& row : days) {
        if (row->day == *latest)
            paying += double(row->active + row->paidOffers);
    }
    return paying;
}

namespace Brain {

namespace {

// One quantity totalled for the two periods of a MoneyPeriods.
struct Counts {
    qint64 earlier = 0;
    qint64 recent = 0;
};

// A day outside both periods adds nothing, so callers may pass rows of any age.
void addTo(Counts& counts, const MoneyPeriods& periods, const QString& day, qint64 value)
{
    if (periods.inEarlier(day))
        counts.earlier += value;
    else if (periods.inRecent(day))
        counts.recent += value;
}

// Compares refunds per purchase between the periods, not plain numbers of refunds, so growing
// sales alone don't trigger it.
std::optional<Suggestion> refunds(const Rows<SalesRow>& rows, const MoneyPeriods& periods, const icu::Locale& locale)
{
    Counts purchases;
    Counts refunded;
    QMap<QString, Counts> byProduct;
    for (const auto& row : rows) {
        // Rows that moved no money either way are skipped; counted as purchases, they would water
        // down the refund rate.
        if (row->proceeds == 0 && row->refundProceeds == 0)
            continue;
        // addTo would ignore these days anyway, but `byProduct[product]` below creates an entry
        // before addTo looks at the day, which would list products with no refunds in either
        // period.
        if (!periods.inEarlier(row->day) && !periods.inRecent(row->day))
            continue;
        addTo(purchases, periods, row->day, row->grossUnits());
        addTo(refunded, periods, row->day, row->refundUnits);
        // A row with neither a name nor an identifier refunds nothing that can be named.
        const QString& product = row->productLabel();
        if (row->refundUnits >= 1 && !product.isEmpty())
            addTo(byProduct[product], periods, row->day, row->refundUnits);
    }
    // Both rates divide by purchases, so each period needs some. Fewer than three recent refunds
    // are too few to speak of a trend.
    if (purchases.earlier <= 0 || purchases.recent <= 0 || refunded.recent < 3)
        return std::nullopt;
    const double earlierRate = double(refunded.earlier) / double(purchases.earlier);
    const double recentRate = double(refunded.recent) / double(purchases.recent);
    const double z = twoProportionZ(double(refunded.earlier), double(purchases.earlier), double(refunded.recent),
                                    double(purchases.recent));
    // The rise has to be large as well as unlikely to be chance: from 2% the rate must reach at
    // least 3%, and z must exceed 2. With no earlier refunds the first condition holds for any
    // rate, and z alone decides. The negated form also rejects a z that is not a number.
    if (!(recentRate >= 1.5 * earlierRate && z > 2))
        return std::nullopt;

    // By name already; the stable sort keeps that order among equal recent refunds.
    QList<std::pair<QString, Counts>> products;
    for (auto it = byProduct.cbegin(); it != byProduct.cend(); ++it)
        products.append({it.key(), it.value()});
    std::stable_sort(products.begin(), products.end(),
                     [](const auto& a, const auto& b) { return a.second.recent > b.second.recent; });
    // The list is empty when none of the refunded rows had a label, so the advice falls back on a
    // general word.
    const QString product = products.isEmpty() ? QStringLiteral("the purchase") : products.first().first;

    Suggestion suggestion;
    suggestion.kind = Suggestion::Kind::money;
    suggestion.key = QStringLiteral("money.refunds");
    suggestion.title = QStringLiteral("More buyers asked for their money back: ") + wholePercent(earlierRate, locale)
                       + QStringLiteral(" → ") + wholePercent(recentRate, locale) + QStringLiteral(" of purchases");
    suggestion.detail = QStringLiteral("In ") + periods.phrase + QStringLiteral(", ") + QString::number(refunded.recent)
                        + QStringLiteral(" of ") + QString::number(purchases.recent)
                        + QStringLiteral(" purchases were refunded, against ") + QString::number(refunded.earlier)
                        + QStringLiteral(" of ") + QString::number(purchases.earlier)
                        + QStringLiteral(" before. Apple doesn't say why people ask; often the purchase wasn't what "
                                         "they expected, or they bought it by mistake.");
    suggestion.next = QStringLiteral("Make clear what ") + product + QStringLiteral(" unlocks before people buy it.");
    suggestion.steps = QStringList{
        QStringLiteral("Look at what ") + product
            + QStringLiteral(" promises on its purchase screen and in your App Store description."),
        QStringLiteral("Say exactly what it unlocks, and let people see it (a preview or a screenshot) before they pay."),
        QStringLiteral("Ship the update. Quillfen compares the refund rate after it goes live."),
    };
    // The date is counted from the last day with sales, not from today.
    suggestion.alternative = QStringLiteral("If most refunds came from a few days, it may pass by itself: Quillfen "
                                            "checks again on ")
                             + screenDate(shiftDay(periods.lastDay, 7), currentTime(), locale) + QLatin1Char('.');
    Comparison comparison{periods.beforeLabel, periods.afterLabel, {}};
    comparison.metrics.append(percentMetric(QStringLiteral("Purchases refunded"), earlierRate, recentRate, false, locale));
    // Shows at most three products, those with the most recent refunds first. The loop limit
    // covers shorter lists, including an empty one.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, products.size()); ++i) {
        const auto& [name, counts] = products.at(i);
        comparison.metrics.append(countMetric(name + QStringLiteral(": refunds"), double(counts.earlier),
                                              double(counts.recent), false, locale));
    }
    suggestion.comparison = comparison;
    // The first factor is the share of the new rate that is additional: going from 2% to 4% with z
    // = 3 gives 0.5 × 3 + 2 = 3.5. Capping z at 5 keeps very large sales numbers from dominating,
    // so the score stays at or below 7. `recentRate` can't be zero, as there are at least three
    // recent refunds.
    suggestion.score = (1 - earlierRate / recentRate) * std::min(5.0, z) + 2;
    return suggestion;
}

// The choices that go with a price increase. Each has a fixed key, a name, a reason and the step
// that carries it out; the first step of the suggestion refers back to the one chosen. Nothing is
// marked as preferred, because the detail leaves the decision to the developer.
Brain::Options priceOptions(qint64 recentPrice, const MoneyPeriods& periods, const icu::Locale& locale)
{
    Brain::Options options;
    options.number = groupedWholeNumber(recentPrice, locale);
    options.caption = QStringLiteral("cancellations over the price in ") + periods.phrase;
    options.options = {
        {QStringLiteral("keepPrice"), QStringLiteral("Keep the old price for current subscribers"),
         QStringLiteral("When you change a price, Apple lets you keep existing subscribers on what they pay now."),
         QStringLiteral("Subscription Prices: when you set a new price, choose to keep current prices for existing "
                        "subscribers.")},
        {QStringLiteral("winBack"), QStringLiteral("Win them back"),
         QStringLiteral("A win-back offer gives people who left a lower price to return."),
         QStringLiteral("Win-Back Offers: a lower price for a few months.")},
        {QStringLiteral("keep"), QStringLiteral("Keep the new price"),
         QStringLiteral("Fine if the money from those who stay outweighs the ones who left."),
         QStringLiteral("Nothing to change.")},
    };
    return options;
}

// Judges the recent period alone: cancellations over the price have to be numerous and a real part
// of all cancellations. The earlier period serves only for the comparison shown.
std::optional<Suggestion> priceIncrease(const Rows<SubscriptionEvent>& events, const Rows<SubscriptionDay>& days,
                                        const MoneyPeriods& periods, const QString& appName,
                                        const icu::Locale& locale)
{
    Counts cancels;
    Counts price;
    for (const auto& event : events) {
        // Leaves only cancellations, so the share below is one of people who left and not of all
        // subscription events.
        if (!event->event.startsWith(QLatin1String("Cancel")))
            continue;
        addTo(cancels, periods, event->day, event->quantity);
        // These events are counted in `cancels` too, which makes `price` a part of it.
        if (event->reason == QLatin1String("Price increase"))
            addTo(price, periods, event->day, event->quantity);
    }
    // 6 of 40 cancellations are 15% and not enough; 10 of 40 are 25% and pass. With quantities
    // that aren't negative, five price cancellations also mean at least five in total, so the
    // division below has a divisor above zero.
    if (price.recent < 5 || double(price.recent) < 0.2 * double(cancels.recent))
        return std::nullopt;
    const double share = double(price.recent) / double(cancels.recent);

    Suggestion suggestion;
    suggestion.kind = Suggestion::Kind::money;
    suggestion.key = QStringLiteral("money.priceIncrease");
    suggestion.title = QString::number(price.recent) + QStringLiteral(" subscribers left because of the new price");
    suggestion.detail = QStringLiteral("In ") + periods.phrase + QStringLiteral(", ") + QString::number(price.recent)
                        + QStringLiteral(" of ") + QString::number(cancels.recent)
                        + QStringLiteral(" people who canceled (") + wholePercent(share, locale)
                        + QStringLiteral(") told Apple the price went up. A higher price can still bring in more "
                                         "money with fewer subscribers; whether that trade is worth it is your call.");
    suggestion.next = QStringLiteral(
        "Choose whether to keep the old price for existing subscribers, win people back, or keep the new price.");
    suggestion.steps = QStringList{
        QStringLiteral("Make the change you chose above in App Store Connect › ") + appName
            + QStringLiteral(" › Subscriptions › your subscription."),
        QStringLiteral("Quillfen compares cancellations over the price after the change."),
    };
    suggestion.options = priceOptions(price.recent, periods, locale);
    // Both periods have the same number of weeks, so one divisor turns either count into a daily
    // figure.
    const double periodDays = 7.0 * periods.weeks;
    Comparison comparison{periods.beforeLabel, periods.afterLabel, {}};
    comparison.metrics.append(countMetric(QStringLiteral("Cancellations over the price, a day"),
                                          double(price.earlier) / periodDays, double(price.recent) / periodDays,
                                          false, locale));
    // Each period is represented by its own latest day on record. If either has none, the row is
    // left out, since a missing figure shown as zero would look like a loss or gain of all
    // subscribers.
    const auto payingBefore = payingSubscribersOnLastDay(days, periods.earlierFirst, periods.earlierLast);
    const auto payingAfter = payingSubscribersOnLastDay(days, periods.recentFirst, periods.recentLast);
    if (payingBefore && payingAfter)
        comparison.metrics.append(
            countMetric(QStringLiteral("Paying subscribers"), *payingBefore, *payingAfter, true, locale));
    suggestion.comparison = comparison;
    // 20 price cancellations out of 50 give 2 × 0.4 + 2 = 2.8. The size part stops growing at 50
    // cancellations, which keeps the score at or below 7 as for refunds.
    suggestion.score = std::min(5.0, double(price.recent) / 10) * share + 2;
    return suggestion;
}

// Compares the share of cancellations caused by failed payments between the periods. What it
// advises depends on whether the app's events show a grace period in use.
std::optional<Suggestion> billing(const Rows<SubscriptionEvent>& events, const MoneyPeriods& periods,
                                  const QString& appName, const icu::Locale& locale)
{
    Counts cancels;
    Counts failed;
    bool gracePeriod = false;
    for (const auto& event : events) {
        // This has to come before the filter below, which skips events that don't start with
        // "Cancel". An event from any day counts, even outside both periods, because it only shows
        // that the feature has been in use.
        if (event->event.startsWith(QLatin1String("Grace Period from")))
            gracePeriod = true;
        if (!event->event.startsWith(QLatin1String("Cancel")))
            continue;
        addTo(cancels, periods, event->day, event->quantity);
        // A failed payment can show in the event's name or in its reason. One condition covers
        // both, so an event with both signs is counted once.
        if (event->event.contains(QLatin1String("Billing Retry")) || event->reason == QLatin1String("Billing issue"))
            addTo(failed, periods, event->day, event->quantity);
    }
    // Each period needs a cancellation to divide by, and ten recent failures keep a handful of
    // declined cards from raising this.
    if (failed.recent < 10 || cancels.earlier < 1 || cancels.recent < 1)
        return std::nullopt;
    const double earlierShare = double(failed.earlier) / double(cancels.earlier);
    const double recentShare = double(failed.recent) / double(cancels.recent);
    const double z = twoProportionZ(double(failed.earlier), double(cancels.earlier), double(failed.recent),
                                    double(cancels.recent));
    // The limit is in percentage points, not a ratio: from 10% to 20% doubles the share but is
    // only 10 points and stays silent, while 10% to 30% passes if z agrees.
    if (!(recentShare - earlierShare >= 0.15 && z > 2))
        return std::nullopt;

    Suggestion suggestion;
    suggestion.kind = Suggestion::Kind::money;
    suggestion.key = QStringLiteral("money.billing");
    suggestion.title = QStringLiteral("More subscriptions ended because a payment failed: ")
                       + wholePercent(earlierShare, locale) + QStringLiteral(" → ") + wholePercent(recentShare, locale)
                       + QStringLiteral(" of cancellations");
    suggestion.detail = QStringLiteral("In ") + periods.phrase + QStringLiteral(", ") + QString::number(failed.recent)
                        + QStringLiteral(" of ") + QString::number(cancels.recent)
                        + QStringLiteral(" subscriptions ended because Apple couldn't charge the card, against ")
                        + QString::number(failed.earlier) + QStringLiteral(" of ") + QString::number(cancels.earlier)
                        + QStringLiteral(" before. These people didn't choose to leave; many would stay if they had "
                                         "time to fix their payment.");
    // Advising someone to turn on what they already use would be no help, so with a grace period
    // seen the advice moves to the app itself.
    if (gracePeriod) {
        suggestion.next = QStringLiteral("Make sure the app lets Apple ask people to update their payment method.");
        suggestion.steps = QStringList{
            QStringLiteral("Grace Period is already on, so the next lever is in the app."),
            QStringLiteral("Make sure the app doesn't hold back StoreKit messages: Apple then shows its own “update "
                           "your payment method” sheet when a payment fails."),
            QStringLiteral("Ship the update. Quillfen compares failed payments after it goes live."),
        };
    } else {
        suggestion.next =
            QStringLiteral("Turn on Billing Grace Period, so subscribers keep access while Apple retries the card.");
        suggestion.steps = QStringList{
            QStringLiteral("Open App Store Connect › ") + appName + QStringLiteral(" › Subscriptions."),
            QStringLiteral("Turn on Billing Grace Period, with the longest period offered: subscribers keep access "
                           "while Apple retries their card."),
            QStringLiteral("Quillfen compares failed payments from the next days on."),
        };
    }
    suggestion.alternative = QStringLiteral("If failed payments come from one country or one payment method, it may "
                                            "be outside your control; Quillfen checks again on ")
                             + screenDate(shiftDay(periods.lastDay, 7), currentTime(), locale) + QLatin1Char('.');
    // Turns the counts into daily figures, which works with one divisor because both periods are
    // equally long. The share comes first in the comparison because it is what triggered the
    // suggestion.
    const double periodDays = 7.0 * periods.weeks;
    Comparison comparison{periods.beforeLabel, periods.afterLabel, {}};
    comparison.metrics.append(percentMetric(QStringLiteral("Cancellations from failed payments"), earlierShare,
                                            recentShare, false, locale));
    comparison.metrics.append(countMetric(QStringLiteral("Failed payments, a day"), double(failed.earlier) / periodDays,
                                          double(failed.recent) / periodDays, false, locale));
    suggestion.comparison = comparison;
    // A rise from 10% to 30% with z = 4 gives 0.2 × 4 + 2 = 2.8. As with refunds, z counts for no
    // more than 5.
    suggestion.score = (recentShare - earlierShare) * std::min(5.0, z) + 2;
    return suggestion;
}

} // namespace

// Goes through the apps that have sales rows; the subscription tables are only looked up for
// those. The refund check needs no subscription data, so it runs for each app with long enough
// periods.
QMap<QString, QList<Suggestion>> suggestMoney(const Rows<SalesRow>& sales, const Rows<SubscriptionEvent>& events,
                                              const Rows<SubscriptionDay>& days,
                                              const QMap<QString, QString>& appNames, const icu::Locale& locale)
{
    const QHash<QString, Rows<SalesRow>> salesByApp = salesRowsByApp(sales);
    const QHash<QString, Rows<SubscriptionEvent>> eventsByApp = subscriptionEventsByApp(events);
    const QHash<QString, Rows<SubscriptionDay>> daysByApp = subscriptionDaysByApp(days);

    QMap<QString, QList<Suggestion>> result;
    for (auto app = salesByApp.cbegin(); app != salesByApp.cend(); ++app) {
        // Finds the app's first and last day with sales in one pass, as the rows need not be
        // sorted. Dereferencing both results relies on a group holding at least one row.
        const auto [first, last] = std::minmax_element(app->cbegin(), app->cend(),
                                                       [](const auto& a, const auto& b) { return a->day < b->day; });
        const std::optional<MoneyPeriods> periods = moneyPeriods((*first)->day, (*last)->day);
        // Less than two weeks of sales gives no periods, and then none of the three checks can
        // run.
        if (!periods)
            continue;
        const QString name = appNames.value(app.key(), QStringLiteral("your app"));
        const Rows<SubscriptionEvent> appEvents = eventsByApp.value(app.key());

        QList<Suggestion> suggestions;
        if (auto suggestion = refunds(*app, *periods, locale))
            suggestions.append(std::move(*suggestion));
        // Both checks count cancellations from these events, so without any there is nothing for
        // them to find.
        if (!appEvents.empty()) {
            if (auto suggestion = priceIncrease(appEvents, daysByApp.value(app.key()), *periods, name, locale))
                suggestions.append(std::move(*suggestion));
            if (auto suggestion = billing(appEvents, *periods, name, locale))
                suggestions.append(std::move(*suggestion));
        }
        // Within an app the order is fixed: refunds, then price, then failed payments. Apps
        // without a finding get no entry.
        if (!suggestions.isEmpty())
            result.insert(app.key(), suggestions);
    }
    return result;
}

} // namespace Brain
} // namespace qf
