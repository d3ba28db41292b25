#include "support/FakeAccount.h"

#include "store/DayKey.h"
#include "support/Gzip.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

#include <utility>

namespace qf::test {

namespace {

QJsonObject resource(const QString& type, const QString& id, const QJsonObject& attributes = {})
{
    return QJsonObject{{"type", type}, {"id", id}, {"attributes", attributes}};
}

QJsonObject link(const QString& type, const QString& id)
{
    return QJsonObject{{"data", QJsonObject{{"type", type}, {"id", id}}}};
}

QJsonObject app(const QString& id, const QString& name, const QString& bundleID, const QString& sku)
{
    return resource("apps", id, QJsonObject{{"name", name}, {"bundleId", bundleID}, {"sku", sku}});
}

QJsonObject version(const QString& id, const QString& versionString, const QString& state, const QString& created)
{
    return resource("appStoreVersions", id,
                    QJsonObject{{"versionString", versionString},
                                {"appVersionState", state},
                                {"appStoreState", state},
                                {"createdDate", created}});
}

QJsonObject review(const QString& id, int rating, const QString& territory, const QString& created, const QString& title)
{
    return resource("customerReviews", id,
                    QJsonObject{{"rating", rating},
                                {"territory", territory},
                                {"createdDate", created},
                                {"title", title},
                                {"body", title + " — thanks for the app."}});
}

// The signature is all the icon check looks at.
QByteArray pngBytes(char tag)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(24, tag);
}

QString tsv(const QStringList& header, const QList<QStringList>& rows)
{
    QString text = header.join('\t') + '\n';
    for (const QStringList& row : rows)
        text += row.join('\t') + '\n';
    return text;
}

QString slashDate(const QString& dayKey)
{
    const QStringList parts = dayKey.split('-');
    return parts.size() == 3 ? parts[1] + '/' + parts[2] + '/' + parts[0] : dayKey;
}

QString pathID(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace

FakeAccount::FakeAccount(FakeAppStoreConnect& server, FakeLookupService& lookup, const QDateTime& now)
    : m_server(server)
    , m_lookup(lookup)
    , m_reportDay(yesterdayKey(now))
{
    serveApps();
    serveLedger();
    serveTrail();
    serveSketch();
    serveReports();
}

QString FakeAccount::versionsPath(const QString& appleID)
{
    return "/v1/apps/" + pathID(appleID) + "/appStoreVersions?limit=200";
}

QString FakeAccount::inAppPurchasesPath(const QString& appleID)
{
    return "/v1/apps/" + pathID(appleID) + "/inAppPurchasesV2?filter%5Bstate%5D=APPROVED&limit=200";
}

QString FakeAccount::subscriptionGroupsPath(const QString& appleID)
{
    return "/v1/apps/" + pathID(appleID) + "/subscriptionGroups?limit=200";
}

QString FakeAccount::pricesPath(const QString& productID, bool manual)
{
    return "/v1/inAppPurchasePriceSchedules/" + pathID(productID) + (manual ? "/manualPrices" : "/automaticPrices")
           + "?include=inAppPurchasePricePoint,territory&fields%5BinAppPurchasePricePoints%5D=customerPrice,proceeds"
             "&fields%5Bterritories%5D=currency&limit=200";
}

QString FakeAccount::reviewsPath(const QString& appleID)
{
    return "/v1/apps/" + pathID(appleID) + "/customerReviews?limit=200&sort=-createdDate&include=response";
}

QString FakeAccount::salesReportPath(const QString& vendor, const QString& day)
{
    return "/v1/salesReports?filter%5Bfrequency%5D=DAILY&filter%5BreportType%5D=SALES"
           "&filter%5BreportSubType%5D=SUMMARY&filter%5BvendorNumber%5D="
           + vendor + "&filter%5BreportDate%5D=" + day;
}

QString FakeAccount::subscriptionReportPath(const QString& reportType, const QString& vendor, const QString& day)
{
    return "/v1/salesReports?filter%5Bfrequency%5D=DAILY&filter%5BreportType%5D=" + reportType
           + "&filter%5BreportSubType%5D=SUMMARY&filter%5Bversion%5D=1_3&filter%5BvendorNumber%5D=" + vendor
           + "&filter%5BreportDate%5D=" + day;
}

void FakeAccount::serveApps()
{
    m_server.on("/v1/apps?limit=200")
        .reply(200, m_server.document({app(ledgerID, ledgerName, "com.example.pocketledger", "POCKETLEDGER"),
                                       app(trailID, trailName, "com.example.trailnotes", "TRAILNOTES"),
                                       app(sketchID, sketchName, "com.example.sketchpad", "SKETCHPAD")}));

    const struct
    {
        QString id;
        QString bundleID;
        double price;
        char tag;
    } lookups[] = {{ledgerID, "com.example.pocketledger", 0, 'L'},
                   {trailID, "com.example.trailnotes", 0.99, 'T'},
                   {sketchID, "com.example.sketchpad", 0, 'S'}};
    for (const auto& entry : lookups) {
        const QString iconPath = "/icons/" + entry.id + ".png";
        m_lookup.addApp(FakeLookupService::app(entry.id.toLongLong(), entry.bundleID, m_lookup.url(iconPath), entry.price));
        m_lookup.on(iconPath).reply(Reply{200, pngBytes(entry.tag), "image/png"});
    }
    m_lookup.setRating(ledgerID, "US", 4.5, 10);
    m_lookup.setRating(ledgerID, "DE", 4.0, 2);
    m_lookup.setRating(trailID, "US", 3.0, 1);
}

void FakeAccount::serveListing(const QString& appleID, const QJsonArray& versions)
{
    m_server.on(versionsPath(appleID)).reply(200, m_server.document(versions));
    const QJsonArray none;
    for (const QJsonValue& value : versions) {
        const QString versionID = value.toObject().value("id").toString();
        const QString localizationID = versionID + "-en";
        m_server.on("/v1/appStoreVersions/" + versionID + "/appStoreVersionLocalizations?limit=200")
            .reply(200, m_server.document({resource("appStoreVersionLocalizations", localizationID,
                                                    QJsonObject{{"locale", "en-US"},
                                                                {"description", "Everything in one place."},
                                                                {"keywords", "notes,ledger"},
                                                                {"whatsNew", "Fixes."},
                                                                {"promotionalText", ""},
                                                                {"marketingUrl", "https://example.com"},
                                                                {"supportUrl", "https://example.com/help"}})}));
        const QString base = "/v1/appStoreVersionLocalizations/" + localizationID;
        QJsonObject shotSet = resource("appScreenshotSets", localizationID + "-shots",
                                       QJsonObject{{"screenshotDisplayType", "APP_IPHONE_67"}});
        shotSet.insert("relationships",
                       QJsonObject{{"appScreenshots",
                                    QJsonObject{{"data", QJsonArray{QJsonObject{{"type", "appScreenshots"}, {"id", "s1"}},
                                                                    QJsonObject{{"type", "appScreenshots"}, {"id", "s2"}}}}}}});
        m_server.on(base + "/appScreenshotSets?include=appScreenshots&limit%5BappScreenshots%5D=10")
            .reply(200, m_server.document({shotSet}));
        m_server.on(base + "/appPreviewSets?include=appPreviews&limit%5BappPreviews%5D=3").reply(200, m_server.document(none));
    }

    const QString infoID = appleID + "-info";
    QJsonObject info = resource("appInfos", infoID, QJsonObject{{"state", "READY_FOR_DISTRIBUTION"}});
    info.insert("relationships", QJsonObject{{"primaryCategory", link("appCategories", "FINANCE")},
                                             {"secondaryCategory", QJsonObject{{"data", QJsonValue()}}}});
    m_server.on("/v1/apps/" + appleID + "/appInfos?include=primaryCategory,secondaryCategory")
        .reply(200, m_server.document({info}));
    m_server.on("/v1/appInfos/" + infoID + "/appInfoLocalizations?limit=200")
        .reply(200, m_server.document({resource("appInfoLocalizations", infoID + "-en",
                                                QJsonObject{{"locale", "en-US"}, {"name", "Quill"}, {"subtitle", "Notes"}})}));
}

void FakeAccount::serveLedger()
{
    serveListing(ledgerID,
                 {version("ledger-v11", "1.1", "PREPARE_FOR_SUBMISSION", "2024-06-01T10:00:00Z"),
                  version("ledger-v10", "1.0", "READY_FOR_SALE", "2024-01-10T10:00:00Z")});

    m_server.on(inAppPurchasesPath(ledgerID))
        .reply(200, m_server.document({resource("inAppPurchases", proUpgradeID, QJsonObject{{"name", "Pro Upgrade"}}),
                                       resource("inAppPurchases", tipJarID, QJsonObject{{"name", "Tip Jar"}})}));
    m_server.on(subscriptionGroupsPath(ledgerID))
        .reply(200, m_server.document({resource("subscriptionGroups", subscriptionGroupID,
                                                QJsonObject{{"referenceName", "Plus"}})}));
    m_server.on("/v1/subscriptionGroups/" + subscriptionGroupID + "/subscriptions?filter%5Bstate%5D=APPROVED&limit=200")
        .reply(200, m_server.document({resource("subscriptions", plusMonthlyID, QJsonObject{{"name", "Plus Monthly"}})}));

    const QJsonArray territories{resource("territories", "USA", QJsonObject{{"currency", "USD"}}),
                                 resource("territories", "DEU", QJsonObject{{"currency", "EUR"}})};
    const struct
    {
        QString productID;
        QString usPrice;
        QString dePrice;
    } products[] = {{proUpgradeID, "4.99", "5.99"}, {tipJarID, "0.99", "1.19"}};
    for (const auto& product : products) {
        QJsonArray data;
        QJsonArray included = territories;
        const QList<std::pair<QString, QString>> prices = {{"USA", product.usPrice}, {"DEU", product.dePrice}};
        for (const auto& [territory, price] : prices) {
            const QString pointID = product.productID + "-" + territory;
            QJsonObject entry = resource("inAppPurchasePrices", pointID + "-price",
                                         QJsonObject{{"startDate", "2024-01-01"}, {"endDate", QJsonValue()}});
            entry.insert("relationships", QJsonObject{{"inAppPurchasePricePoint", link("inAppPurchasePricePoints", pointID)},
                                                      {"territory", link("territories", territory)}});
            data.append(entry);
            included.append(resource("inAppPurchasePricePoints", pointID,
                                      QJsonObject{{"customerPrice", price}, {"proceeds", price}}));
        }
        m_server.on(pricesPath(product.productID, true)).reply(200, m_server.document(data, included));
        m_server.on(pricesPath(product.productID, false)).reply(200, m_server.document({}));
    }

    m_server.on(reviewsPath(ledgerID))
        .reply(200, m_server.document({review("review-l2", 5, "USA", "2024-05-02T08:00:00Z", "Does what it says"),
                                       review("review-l1", 4, "DEU", "2024-04-20T18:30:00Z", "Gut")}));

    // Analytics: one ongoing request whose engagement report has one daily instance.
    m_server.on("/v1/apps/" + ledgerID + "/analyticsReportRequests")
        .reply(200, m_server.document({resource("analyticsReportRequests", "ledger-request",
                                                QJsonObject{{"accessType", "ONGOING"},
                                                            {"stoppedDueToInactivity", false}})}));
    m_server.on("/v1/analyticsReportRequests/ledger-request/reports?limit=200")
        .reply(200, m_server.document({resource("analyticsReports", "ledger-engagement",
                                                QJsonObject{{"name", "App Store Discovery and Engagement Standard"},
                                                            {"category", "APP_STORE_ENGAGEMENT"}})}));
    m_server.on("/v1/analyticsReports/ledger-engagement/instances?filter%5Bgranularity%5D=DAILY&limit=200")
        .reply(200, m_server.document({resource("analyticsReportInstances", "ledger-engagement-1",
                                                QJsonObject{{"granularity", "DAILY"}, {"processingDate", m_reportDay}})}));
    const QString segmentPath = "/segments/ledger-engagement-1.gz";
    m_server.on("/v1/analyticsReportInstances/ledger-engagement-1/segments")
        .reply(200, m_server.document({resource("analyticsReportSegments", "ledger-segment-1",
                                                QJsonObject{{"url", m_lookup.url(segmentPath)}, {"checksum", "x"}})}));
    const QString engagement = tsv({"Date", "App Apple Identifier", "Event", "Page Type", "Source Type", "Territory", "Counts"},
                                   {{m_reportDay, ledgerID, "Impression", "Product page", "App Store search", "US", "120"},
                                    {m_reportDay, ledgerID, "Impression", "Product page", "App Store browse", "DE", "30"},
                                    {m_reportDay, ledgerID, "Page view", "Product page", "App Store search", "US", "25"}});
    m_lookup.on(segmentPath).reply(Reply::gzip(gzip(engagement.toUtf8())));
}

void FakeAccount::serveTrail()
{
    serveListing(trailID, {version("trail-v20", "2.0", "READY_FOR_DISTRIBUTION", "2024-03-01T09:00:00Z")});
    m_server.on(inAppPurchasesPath(trailID)).reply(200, m_server.document({}));
    m_server.on(subscriptionGroupsPath(trailID)).reply(200, m_server.document({}));
    m_server.on(reviewsPath(trailID))
        .reply(200, m_server.document({review("review-t1", 3, "USA", "2024-05-10T12:00:00Z", "Fine on the trail")}));
    m_server.on("/v1/apps/" + trailID + "/analyticsReportRequests").reply(200, m_server.document({}));
}

void FakeAccount::serveSketch()
{
    // Nothing else of it may be asked for: an unpublished app gets no further request.
    m_server.on(versionsPath(sketchID))
        .reply(200, m_server.document({version("sketch-v1", "1.0", "PREPARE_FOR_SUBMISSION", "2024-06-02T10:00:00Z")}));
}

void FakeAccount::serveReports()
{
    const QString vendor = m_server.credentials().vendorNumber;
    const QString sales =
        tsv({"Provider", "SKU", "Title", "Version", "Product Type Identifier", "Units", "Developer Proceeds",
             "Country Code", "Currency of Proceeds", "Apple Identifier", "Customer Price", "Parent Identifier"},
            {{"APPLE", "POCKETLEDGER", ledgerName, "1.0", "1F", "14", "0", "US", "USD", ledgerID, "0", ""},
             {"APPLE", "PRO", "Pro Upgrade", "", "IA1", "3", "3.49", "US", "USD", proUpgradeID, "4.99", "POCKETLEDGER"},
             {"APPLE", "TRAILNOTES", trailName, "2.0", "1F", "2", "0.69", "DE", "EUR", trailID, "0.99", ""}});
    m_server.on(salesReportPath(vendor, m_reportDay)).reply(Reply::gzip(gzip(sales.toUtf8())));

    const QString events =
        tsv({"Event Date", "Event", "App Apple ID", "Subscription Name", "Subscription Apple ID", "Subscription Offer Type",
             "Cancellation Reason", "Original Start Date", "Country", "Quantity"},
            {{slashDate(m_reportDay), "Subscribe", ledgerID, "Plus Monthly", plusMonthlyID, "", "", slashDate(m_reportDay),
              "US", "2"}});
    m_server.on(subscriptionReportPath("SUBSCRIPTION_EVENT", vendor, m_reportDay)).reply(Reply::gzip(gzip(events.toUtf8())));

    const QString subscribers =
        tsv({"App Apple ID", "Subscription Name", "Subscription Apple ID", "Standard Subscription Duration",
             "Customer Price", "Developer Proceeds", "Proceeds Currency", "Country", "Active Standard Price Subscriptions"},
            {{ledgerID, "Plus Monthly", plusMonthlyID, "1 Month", "2.99", "2.09", "USD", "US", "5"}});
    m_server.on(subscriptionReportPath("SUBSCRIPTION", vendor, m_reportDay))
        .reply(Reply::gzip(gzip(subscribers.toUtf8())));
}

} // namespace qf::test
