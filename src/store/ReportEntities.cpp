/*
 * Gives the store its description of each report entity: fields() pairs column names with member
 * pointers, and entityInfo() joins an entity name to the columns of its unique key. Both build a
 * function-local static on the first call and return the same object afterwards, so references to
 * them stay valid and no start-up order between source files matters. The constructors only fill
 * members; nothing reaches a database until a context inserts the object.
 */
#include "store/ReportEntities.h"

#include <algorithm>

// Takes the column name from the member's own spelling: QF_FIELD(FXRate, rate) gives {"rate",
// &FXRate::rate}. Renaming a member therefore renames its column, while the key lists below are
// plain strings that the compiler won't match against it.
#define QF_FIELD(Type, member) detail::Field<Type>{#member, &Type::member}

namespace qf {

// Takes references, not values to move from, because interning looks each text up and copies it
// only when it is new. product, productName, country and the refund fields keep their defaults;
// product and country belong to the key, so rows that differ only there need them set to stay
// apart.
SalesRow::SalesRow(const QString& appleID, const QString& day, const QString& version, const QString& productType,
                   const QString& currency, qint64 units, double proceeds)
    : appleID(appleID), day(day), version(version), productType(productType), currency(currency), units(units),
      proceeds(proceeds)
{
}

const QString& SalesRow::productLabel() const
{
    // The reference points at the interned text or the shared empty one, not into the row, so the
    // returned label stays valid after the row is gone.
    const QString& name = productName.text();
    // all_of is true for an empty range, so an empty name counts as blank too. The name is tested
    // but not trimmed: "  " gives the product, " Pro" comes back with its leading space.
    const bool blank = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isSpace(); });
    return blank ? product.text() : name;
}

const std::vector<detail::Field<SalesRow>>& SalesRow::fields()
{
    using T = SalesRow;
    static const std::vector<detail::Field<T>> list{
        QF_FIELD(T, appleID),  QF_FIELD(T, day),         QF_FIELD(T, version),     QF_FIELD(T, productType),
        QF_FIELD(T, currency), QF_FIELD(T, units),       QF_FIELD(T, proceeds),    QF_FIELD(T, product),
        QF_FIELD(T, productName), QF_FIELD(T, refundUnits), QF_FIELD(T, refundProceeds), QF_FIELD(T, country)};
    return list;
}

const detail::EntityInfo& SalesRow::entityInfo()
{
    // Amounts and productName stay out of the key, so inserting a row with the same seven values
    // updates them. Units of 3 and then 5 under one key leave 5, not 8: lines of one group have to
    // be summed before the insert.
    static const auto info = detail::makeEntityInfo<SalesRow>(
        "SalesRow", {"appleID", "day", "version", "productType", "currency", "product", "country"});
    return info;
}

// The texts are plain QStrings here, taken by value and moved into the members. Inside each
// initializer's parentheses the name means the parameter, which is empty or unspecified after the
// move and isn't read again.
DailyEngagement::DailyEngagement(QString appleID, QString day, qint64 impressions, qint64 searchImpressions,
                                 qint64 pageViews)
    : appleID(std::move(appleID)), day(std::move(day)), impressions(impressions),
      searchImpressions(searchImpressions), pageViews(pageViews)
{
}

const std::vector<detail::Field<DailyEngagement>>& DailyEngagement::fields()
{
    using T = DailyEngagement;
    static const std::vector<detail::Field<T>> list{QF_FIELD(T, appleID), QF_FIELD(T, day),
                                                    QF_FIELD(T, impressions), QF_FIELD(T, searchImpressions),
                                                    QF_FIELD(T, pageViews)};
    return list;
}

const detail::EntityInfo& DailyEngagement::entityInfo()
{
    static const auto info = detail::makeEntityInfo<DailyEngagement>("DailyEngagement", {"appleID", "day"});
    return info;
}

FXRate::FXRate(QString base, QString quote, QString day, double rate)
    : base(std::move(base)), quote(std::move(quote)), day(std::move(day)), rate(rate)
{
}

const std::vector<detail::Field<FXRate>>& FXRate::fields()
{
    static const std::vector<detail::Field<FXRate>> list{QF_FIELD(FXRate, base), QF_FIELD(FXRate, quote),
                                                         QF_FIELD(FXRate, day), QF_FIELD(FXRate, rate)};
    return list;
}

const detail::EntityInfo& FXRate::entityInfo()
{
    // The direction is part of the key: EUR to USD and USD to EUR on one day are two rows, each
    // with its own rate.
    static const auto info = detail::makeEntityInfo<FXRate>("FXRate", {"base", "quote", "day"});
    return info;
}

DailyBreakdown::DailyBreakdown(const QString& appleID, const QString& day, const QString& metric, const QString& key,
                               qint64 count)
    : appleID(appleID), day(day), metric(metric), key(key), count(count)
{
}

const std::vector<detail::Field<DailyBreakdown>>& DailyBreakdown::fields()
{
    using T = DailyBreakdown;
    static const std::vector<detail::Field<T>> list{QF_FIELD(T, appleID), QF_FIELD(T, day), QF_FIELD(T, metric),
                                                    QF_FIELD(T, key), QF_FIELD(T, count)};
    return list;
}

const detail::EntityInfo& DailyBreakdown::entityInfo()
{
    // "key" is an ordinary column that happens to be part of the unique key. One app and day can
    // hold many rows: two metrics with three keys each make six.
    static const auto info =
        detail::makeEntityInfo<DailyBreakdown>("DailyBreakdown", {"appleID", "day", "metric", "key"});
    return info;
}

RatingSnapshot::RatingSnapshot(QString appleID, QString day, double average, qint64 count)
    : appleID(std::move(appleID)), day(std::move(day)), average(average), count(count)
{
}

const std::vector<detail::Field<RatingSnapshot>>& RatingSnapshot::fields()
{
    using T = RatingSnapshot;
    static const std::vector<detail::Field<T>> list{QF_FIELD(T, appleID), QF_FIELD(T, day), QF_FIELD(T, average),
                                                    QF_FIELD(T, count)};
    return list;
}

const detail::EntityInfo& RatingSnapshot::entityInfo()
{
    // One row per app and day: a second rating for the same day replaces both average and count.
    static const auto info = detail::makeEntityInfo<RatingSnapshot>("RatingSnapshot", {"appleID", "day"});
    return info;
}

// Nine QStrings stand in a row, so the compiler accepts swapped arguments; callers have to keep
// this order.
SubscriptionEvent::SubscriptionEvent(QString appleID, QString day, QString subscription, QString subscriptionName,
                                     QString event, QString reason, QString offerType, QString originalStart,
                                     QString country, qint64 quantity)
    : appleID(std::move(appleID)), day(std::move(day)), subscription(std::move(subscription)),
      subscriptionName(std::move(subscriptionName)), event(std::move(event)), reason(std::move(reason)),
      offerType(std::move(offerType)), originalStart(std::move(originalStart)), country(std::move(country)),
      quantity(quantity)
{
}

const std::vector<detail::Field<SubscriptionEvent>>& SubscriptionEvent::fields()
{
    using T = SubscriptionEvent;
    static const std::vector<detail::Field<T>> list{
        QF_FIELD(T, appleID), QF_FIELD(T, day),       QF_FIELD(T, subscription),  QF_FIELD(T, subscriptionName),
        QF_FIELD(T, event),   QF_FIELD(T, reason),    QF_FIELD(T, offerType),     QF_FIELD(T, originalStart),
        QF_FIELD(T, country), QF_FIELD(T, quantity)};
    return list;
}

const detail::EntityInfo& SubscriptionEvent::entityInfo()
{
    // A changed subscriptionName updates the existing row instead of adding a second one. Events
    // that differ only in originalStart stay separate rows.
    static const auto info = detail::makeEntityInfo<SubscriptionEvent>(
        "SubscriptionEvent",
        {"appleID", "day", "subscription", "event", "reason", "offerType", "originalStart", "country"});
    return info;
}

// The five counts from active to gracePeriod share one type, so a swapped pair compiles and lands
// in the wrong columns.
SubscriptionDay::SubscriptionDay(QString appleID, QString day, QString subscription, QString subscriptionName,
                                 QString country, QString currency, qint64 active, qint64 trials,
                                 qint64 paidOffers, qint64 billingRetry, qint64 gracePeriod,
                                 double monthlyProceeds)
    : appleID(std::move(appleID)), day(std::move(day)), subscription(std::move(subscription)),
      subscriptionName(std::move(subscriptionName)), country(std::move(country)), currency(std::move(currency)),
      active(active), trials(trials), paidOffers(paidOffers), billingRetry(billingRetry),
      gracePeriod(gracePeriod), monthlyProceeds(monthlyProceeds)
{
}

const std::vector<detail::Field<SubscriptionDay>>& SubscriptionDay::fields()
{
    using T = SubscriptionDay;
    static const std::vector<detail::Field<T>> list{
        QF_FIELD(T, appleID),  QF_FIELD(T, day),    QF_FIELD(T, subscription), QF_FIELD(T, subscriptionName),
        QF_FIELD(T, country),  QF_FIELD(T, currency), QF_FIELD(T, active),     QF_FIELD(T, trials),
        QF_FIELD(T, paidOffers), QF_FIELD(T, billingRetry), QF_FIELD(T, gracePeriod),
        QF_FIELD(T, monthlyProceeds)};
    return list;
}

const detail::EntityInfo& SubscriptionDay::entityInfo()
{
    // With currency in the key, monthlyProceeds of different currencies never share a row. The
    // counts and subscriptionName are outside it and take the values of the latest insert.
    static const auto info = detail::makeEntityInfo<SubscriptionDay>(
        "SubscriptionDay", {"appleID", "day", "subscription", "country", "currency"});
    return info;
}

} // namespace qf
