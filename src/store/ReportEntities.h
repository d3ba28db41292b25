#pragma once

#include "store/Entity.h"
#include "store/EntityInfo.h"
#include "store/InternedText.h"

#include <QString>

#include <vector>

// The entities filled from reports and the rate service: one row per app, day and group.
// The sales and breakdown rows, read a million at a time, hold their texts interned.
// Every one has a unique key; writers insert fresh objects and the key turns that into an update.

namespace qf {

// One group of a day's sales report lines.
// Key: appleID, day, version, productType, currency, product, country.
struct SalesRow : Entity {
    InternedText appleID;
    InternedText day;
    InternedText version;
    InternedText productType;
    InternedText currency;
    qint64 units = 0;
    double proceeds = 0;
    InternedText product;
    InternedText productName;
    qint64 refundUnits = 0;
    double refundProceeds = 0;
    InternedText country;

    SalesRow() = default;
    SalesRow(const QString& appleID, const QString& day, const QString& version, const QString& productType,
             const QString& currency, qint64 units, double proceeds);

    // Units before refunds.
    qint64 grossUnits() const { return units + refundUnits; }
    // The product's name, or its identifier when the name is empty or only white space.
    const QString& productLabel() const;

    static const std::vector<detail::Field<SalesRow>>& fields();
    static const detail::EntityInfo& entityInfo();
};

// One app's store-page engagement on one day. Key: appleID, day.
struct DailyEngagement : Entity {
    QString appleID;
    QString day;
    qint64 impressions = 0;
    qint64 searchImpressions = 0;
    qint64 pageViews = 0;

    DailyEngagement() = default;
    DailyEngagement(QString appleID, QString day, qint64 impressions, qint64 searchImpressions,
                    qint64 pageViews);

    static const std::vector<detail::Field<DailyEngagement>>& fields();
    static const detail::EntityInfo& entityInfo();
};

// One exchange rate of one day. Key: base, quote, day.
struct FXRate : Entity {
    QString base;
    QString quote;
    QString day;
    double rate = 0;

    FXRate() = default;
    FXRate(QString base, QString quote, QString day, double rate);

    static const std::vector<detail::Field<FXRate>>& fields();
    static const detail::EntityInfo& entityInfo();
};

// One count of one app on one day by one dimension. Key: appleID, day, metric, key.
struct DailyBreakdown : Entity {
    InternedText appleID;
    InternedText day;
    InternedText metric;
    InternedText key;
    qint64 count = 0;

    DailyBreakdown() = default;
    DailyBreakdown(const QString& appleID, const QString& day, const QString& metric, const QString& key,
                   qint64 count);

    static const std::vector<detail::Field<DailyBreakdown>>& fields();
    static const detail::EntityInfo& entityInfo();
};

// An app's rating on one day. Key: appleID, day.
struct RatingSnapshot : Entity {
    QString appleID;
    QString day;
    double average = 0;
    qint64 count = 0;

    RatingSnapshot() = default;
    RatingSnapshot(QString appleID, QString day, double average, qint64 count);

    static const std::vector<detail::Field<RatingSnapshot>>& fields();
    static const detail::EntityInfo& entityInfo();
};

// One group of a day's subscription-event lines.
// Key: every field but subscriptionName and quantity.
struct SubscriptionEvent : Entity {
    QString appleID;
    QString day;
    QString subscription;
    QString subscriptionName;
    QString event;
    QString reason;
    QString offerType;
    QString originalStart;
    QString country;
    qint64 quantity = 0;

    SubscriptionEvent() = default;
    SubscriptionEvent(QString appleID, QString day, QString subscription, QString subscriptionName,
                      QString event, QString reason, QString offerType, QString originalStart,
                      QString country, qint64 quantity);

    static const std::vector<detail::Field<SubscriptionEvent>>& fields();
    static const detail::EntityInfo& entityInfo();
};

// One group of a day's subscription summary lines. Key: appleID, day, subscription, country, currency.
struct SubscriptionDay : Entity {
    QString appleID;
    QString day;
    QString subscription;
    QString subscriptionName;
    QString country;
    QString currency;
    qint64 active = 0;
    qint64 trials = 0;
    qint64 paidOffers = 0;
    qint64 billingRetry = 0;
    qint64 gracePeriod = 0;
    double monthlyProceeds = 0;

    SubscriptionDay() = default;
    SubscriptionDay(QString appleID, QString day, QString subscription, QString subscriptionName,
                    QString country, QString currency, qint64 active, qint64 trials, qint64 paidOffers,
                    qint64 billingRetry, qint64 gracePeriod, double monthlyProceeds);

    static const std::vector<detail::Field<SubscriptionDay>>& fields();
    static const detail::EntityInfo& entityInfo();
};

} // namespace qf
