/*
 * Builds the subscription data that the model and screenshot tests share: table rows, a release,
 * and subscriber counts by day. payingCounts() turns a list of counts into a series,
 * subscriptionDerived() wraps that into the derived value of one app, and subscriptionRelease()
 * gives the release whose windows select days from it. The functions are inline because several
 * test files include this header.
 */
#pragma once

#include "ReleaseFixtures.h"
#include "derived/Derived.h"
#include "insight/SubscriptionRows.h"
#include "store/DayKey.h"

#include <QList>
#include <QString>

namespace qf::test {

using Format = SubscriptionRow::Format;
using Group = SubscriptionRow::Group;

// Fills one row. Keep rows count things such as cancellations and refunds, so a rise in them is
// not good; rows of the other groups are good when they go up.
inline SubscriptionRow subRow(Group group, const QString& name, double before, double after,
                              Format format = Format::number, bool indent = false)
{
    SubscriptionRow row;
    row.name = name;
    row.before = before;
    row.after = after;
    row.format = format;
    row.indent = indent;
    row.group = group;
    row.goodWhenUp = group != Group::keep;
    return row;
}

// A cancellation reason is a keep row with the indent set. The indent is all that sets it apart
// from a plain keep row with the same values.
inline SubscriptionRow reasonRow(const QString& name, double before, double after)
{
    return subRow(Group::keep, name, before, after, Format::number, true);
}

// Every row the engine gives a release of a subscription app, six cancellation reasons among them.
inline QList<SubscriptionRow> fullSubscriptionRows()
{
    // The six reasons add up to the cancellations row: 6.1 before and 7.9 after. Keep that sum
    // when changing a value. One reason starts at 0, so it has no share before the release, and
    // six are one more than the reason colours before they repeat.
    return {
        subRow(Group::get, QStringLiteral("Downloads a day"), 182.4, 214.9),
        subRow(Group::get, QStringLiteral("Trial starts a day"), 21.3, 27.8),
        subRow(Group::get, QStringLiteral("Trial starts per download"), 0.117, 0.129, Format::percent),
        subRow(Group::get, QStringLiteral("Trial \u2192 paid"), 0.41, 0.38, Format::percent),
        subRow(Group::get, QStringLiteral("New paid subscriptions a day"), 9.6, 11.2),
        subRow(Group::keep, QStringLiteral("Cancellations a day"), 6.1, 7.9),
        reasonRow(QStringLiteral("Billing issue"), 1.2, 1.1),
        reasonRow(QStringLiteral("Customer declined price increase"), 0, 1.4),
        reasonRow(QStringLiteral("Other"), 0.4, 0.6),
        reasonRow(QStringLiteral("Price increase"), 0.3, 1.9),
        reasonRow(QStringLiteral("Product unavailable"), 0.2, 0.1),
        reasonRow(QStringLiteral("Voluntary"), 4.0, 2.8),
        subRow(Group::keep, QStringLiteral("Monthly churn"), 0.052, 0.061, Format::percent),
        subRow(Group::keep, QStringLiteral("Billing retry entries a day"), 1.4, 1.2),
        subRow(Group::keep, QStringLiteral("Grace period entries a day"), 0.6, 0.7),
        subRow(Group::keep, QStringLiteral("Refunds a day"), 0.3, 0.2),
        subRow(Group::result, QStringLiteral("Paying subscribers at the end"), 3480, 3712),
        subRow(Group::result, QStringLiteral("MRR at the end"), 11840.5, 12618.25, Format::money),
    };
}

// A release of the app "101" live on 2025-05-01, 14 days each side.
inline ReleaseEvent subscriptionRelease()
{
    // The windows run from 2025-04-17 to 2025-04-30 and from the live day to 2025-05-14, so a
    // series has to touch those days to be seen.
    ReleaseEvent event = appRelease(QStringLiteral("e1"), QStringLiteral("2.4"), QStringLiteral("2025-05-01"));
    event.windowDays = 14;
    event.afterDays = 14;
    return event;
}

// Paying subscribers on the days from `first`, one count a day.
inline SubscriptionSeries payingCounts(const QString& first, const QList<qint64>& counts)
{
    SubscriptionSeries series;
    // The count at index i belongs to `first` plus i days: {480, 492, 500} from 2025-04-17 fills
    // April 17, 18 and 19. `first` must be a valid day key, because the parse result is
    // dereferenced unchecked. No counts give an empty series.
    for (qsizetype i = 0; i < counts.size(); ++i)
        series.insert(*dayFormatter().parse(shiftDay(first, i)), SubscriptionTotals{counts[i], 0});
    return series;
}

// The derived value of app "101" with the given subscriber counts.
inline Derived subscriptionDerived(const SubscriptionSeries& series)
{
    // Only the lifetime of app "101" is filled. Looking up another app finds no subscribers, which
    // a test of payingSeries() relies on.
    Derived d;
    Lifetime lifetime;
    lifetime.firstDay = QStringLiteral("2024-01-01");
    lifetime.subscriptions = series;
    d.lifetime.insert(QStringLiteral("101"), lifetime);
    return d;
}

} // namespace qf::test
