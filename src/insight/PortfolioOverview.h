#pragma once

#include "fx/RateTable.h"
#include "insight/ChartBuckets.h"
#include "insight/InsightTypes.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace qf {

// The all-apps roll-up of one period: what the overview page and the assistant's portfolio tool
// show. Amounts are in `base`.
struct PortfolioOverview
{
    struct Previous {
        QString label;
        double proceeds = 0;
        qint64 downloads = 0;
        // Currencies of the previous period's sales that found no rate, ascending: `proceeds`
        // leaves those sales out.
        QStringList unconverted;
        // Apps none of whose previous sales with money found a rate, by id ascending, and their
        // first-time downloads: `proceeds` speaks for none of them.
        QStringList noneConverted = {};
        qint64 noneConvertedDownloads = 0;
    };

    struct Market {
        QString country;
        double share = 0; // a fraction of 1
    };

    struct AppRow {
        QString id;
        QString name;
        qint64 downloads = 0;
        double proceeds = 0;
        double refunds = 0; // a positive amount
        std::optional<double> rating;
        qint64 ratingCount = 0;
        QList<Market> markets;
        bool marketsByProceeds = false;
        std::optional<double> previousProceeds;
        std::optional<qint64> previousDownloads;
        std::optional<double> sessionsPerDay;
        std::optional<double> previousSessionsPerDay;
        // Currencies of this app's sales in the period that have no rate: `proceeds` leaves them
        // out, so it is not the app's whole. Ascending.
        QStringList unconverted;
        // Currencies of its refunds that have no rate, ascending: `refunds` leaves them out.
        QStringList refundsUnconverted;

        // Every sale of the period found no rate: `proceeds` is no figure at all.
        bool noneConverted() const { return !unconverted.isEmpty() && proceeds == 0; }

        // Sort keys of the apps table.
        double revenuePerDownload() const { return downloads < 1 ? 0 : proceeds / double(downloads); }
        double ratingSortValue() const { return rating.value_or(-1); }
        double sessionsSortValue() const { return sessionsPerDay.value_or(-1); }
    };

    struct Subscriptions {
        struct Previous {
            QString day;
            qint64 paying = 0;
            double monthly = 0;
            QStringList unconverted = {}; // currencies `monthly` leaves out, ascending
        };

        QString day;
        qint64 paying = 0;
        double monthly = 0;
        qint64 new_ = 0;
        qint64 cancelled = 0;
        std::optional<Previous> previous;
        QStringList unconverted = {}; // currencies `monthly` leaves out, ascending
    };

    QString periodLabel;
    QString base;
    QList<AppRow> apps; // largest proceeds first
    QStringList unconverted; // ascending
    std::optional<Previous> previous;
    std::optional<Subscriptions> subscriptions;

    // The roll-up of one period. `today` (a day key; empty: the clock's) places the window when
    // there are no sales. `sessionRows` are breakdown rows; only those of "sessions.version" count.
    static PortfolioOverview compute(Period period, const Rows<TrackedApp>& apps, const Rows<SalesRow>& sales,
                                     const Rows<RatingSnapshot>& ratings, const Rows<SubscriptionDay>& subscriptionDays,
                                     const Rows<SubscriptionEvent>& subscriptionEvents,
                                     const Rows<DailyBreakdown>& sessionRows, const FX::RateTable& table,
                                     const QString& today = {});

    // The four periods at once, sharing one pass that orders the sales rows by day.
    static QHash<Period, PortfolioOverview> computeAll(const Rows<TrackedApp>& apps, const Rows<SalesRow>& sales,
                                                       const Rows<RatingSnapshot>& ratings,
                                                       const Rows<SubscriptionDay>& subscriptionDays,
                                                       const Rows<SubscriptionEvent>& subscriptionEvents,
                                                       const Rows<DailyBreakdown>& sessionRows,
                                                       const FX::RateTable& table, const QString& today = {});

    // Sessions a day per app over the days from `first` to `last` (day keys, both included),
    // dividing by the days that have any app's sessions.
    static QHash<QString, double> sessionsPerDay(const QString& first, const QString& last,
                                                 const Rows<DailyBreakdown>& rows);
    // Paying subscriptions and monthly proceeds in the table's base on `day`; currencies without
    // a rate are added to `unconverted`.
    static std::pair<qint64, double> subscriptionsOn(const QString& day, const Rows<SubscriptionDay>& rows,
                                                     const FX::RateTable& table, QSet<QString>& unconverted);
    static QString rangeLabel(const QString& first, const QString& last);
    static QList<Market> topMarkets(const QHash<QString, double>& amounts);
    static void sortByProceeds(QList<AppRow>& rows);
    static QString headline(const QList<AppRow>& rows);
};

} // namespace qf
