#pragma once

#include "support/FakeAppStoreConnect.h"
#include "support/FakeLookupService.h"
#include "support/FakeRateService.h"

#include <QDateTime>
#include <QJsonArray>
#include <QString>

namespace qf::test {

// A small App Store Connect account served by the two fakes, for end-to-end runs of the sync:
//
//   Pocket Ledger  published; two in-app purchases and one subscription; two reviews; ratings in
//                  the US and Germany; analytics on, with one engagement report instance
//   Trail Notes    published; a paid app without products; one review; analytics off
//   Sketch Pad     only a version in preparation, so not published
//
// Sales and subscription reports exist for one day, the day before `now` (Pacific day keys);
// every other report day answers 404 as Apple does for a day without sales. Segment files are
// served by the lookup fake, since pre-signed download addresses carry no API token.
//
// Pocket Ledger also answers what the assistant's live tools read on their own paths: a phased
// release for 1.0 and none for 1.1, two review submissions, one custom product page, unfiltered
// product lists with USA prices, a 403 on its price schedule (as for the usual key), two
// territories of which one is available, a 403 on last month's finance report and one metrics
// data set.
class FakeAccount
{
public:
    static inline const QString ledgerID = QStringLiteral("1000000001");
    static inline const QString ledgerName = QStringLiteral("Pocket Ledger");
    static inline const QString trailID = QStringLiteral("1000000002");
    static inline const QString trailName = QStringLiteral("Trail Notes");
    static inline const QString sketchID = QStringLiteral("1000000003");
    static inline const QString sketchName = QStringLiteral("Sketch Pad");

    static inline const QString proUpgradeID = QStringLiteral("6000000001");
    static inline const QString tipJarID = QStringLiteral("6000000002");
    static inline const QString plusMonthlyID = QStringLiteral("6000000101");
    static inline const QString subscriptionGroupID = QStringLiteral("21000001");

    FakeAccount(FakeAppStoreConnect& server, FakeLookupService& lookup, const QDateTime& now);

    // The day that has sales and subscription reports.
    const QString& reportDay() const { return m_reportDay; }

    // Adds what every route through the dashboard needs and an account of a few years has, on
    // top of the above (the other tests read the account without it):
    //
    //   - a second sales day, 40 days before the report day, where Pocket Ledger's release 0.9
    //     was downloaded in seven countries (so that it has two releases) and Trail Notes sold in
    //     Taiwan, in TWD, which the rate service doesn't list
    //   - an App Sessions report of Pocket Ledger's releases 0.9 and 1.0 on the report day
    //   - the two in-app purchases priced in seven countries, Taiwan among them
    //   - the rate service: USD, EUR, GBP and JPY listed, a daily USD-based rate for each over
    //     the last 400 days
    void serveEveryRoute(FakeRateService& rates);
    // The second sales day of serveEveryRoute.
    QString olderDay() const;

    // The request paths of the account, for tests that fail or count one of them.
    static QString versionsPath(const QString& appleID);
    static QString inAppPurchasesPath(const QString& appleID);
    static QString subscriptionGroupsPath(const QString& appleID);
    static QString pricesPath(const QString& productID, bool manual);
    static QString reviewsPath(const QString& appleID);
    static QString salesReportPath(const QString& vendor, const QString& day);
    static QString subscriptionReportPath(const QString& reportType, const QString& vendor, const QString& day);

private:
    void serveApps();
    void serveLedger();
    void serveTrail();
    void serveSketch();
    void serveListing(const QString& appleID, const QJsonArray& versions);
    struct TerritoryPrices
    {
        QString code;
        QString currency;
        QString proPrice;
        QString tipPrice;
    };
    // The manual prices of Pocket Ledger's two purchases.
    void servePrices(const QList<TerritoryPrices>& territories);
    void serveReports();
    void serveLedgerLive(const QDateTime& now);

    FakeAppStoreConnect& m_server;
    FakeLookupService& m_lookup;
    QString m_reportDay;
};

} // namespace qf::test
