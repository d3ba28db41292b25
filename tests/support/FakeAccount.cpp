#include "support/FakeAccount.h"

#include "store/DayKey.h"
#include "support/Gzip.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

#include <utility>

#include <zlib.h>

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

// A PNG chunk: length, type, data and the CRC of type and data.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    const auto bigEndian = [&chunk](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char((value >> shift) & 0xff));
    };
    bigEndian(quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    chunk.append(body);
    bigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    return chunk;
}

// A real icon as the lookup serves one: a 64-pixel square PNG of one colour picked by the tag.
QByteArray pngBytes(char tag)
{
    constexpr int side = 64;
    QByteArray header;
    for (const quint32 value : {quint32(side), quint32(side)}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((value >> shift) & 0xff));
    }
    header.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
    QByteArray pixels;
    const char rgb[3] = {char(tag * 37), char(tag * 91), char(tag * 53)};
    for (int y = 0; y < side; ++y) {
        pixels.append('\0'); // no filter
        for (int x = 0; x < side; ++x)
            pixels.append(rgb, 3);
    }
    uLongf size = compressBound(uLong(pixels.size()));
    QByteArray compressed(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(pixels.constData()),
             uLong(pixels.size()));
    compressed.resize(qsizetype(size));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed) +
           pngChunk("IEND", {});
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

const QStringList& salesHeader()
{
    static const QStringList header{"Provider", "SKU", "Title", "Version", "Product Type Identifier", "Units",
                                    "Developer Proceeds", "Country Code", "Currency of Proceeds", "Apple Identifier",
                                    "Customer Price", "Parent Identifier"};
    return header;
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
    serveLedgerLive(now);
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
    // The setup flow's check of a key asks for one app.
    m_server.on("/v1/apps?limit=1")
        .reply(200, m_server.document({app(ledgerID, ledgerName, "com.example.pocketledger", "POCKETLEDGER")}));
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

    servePrices({{"USA", "USD", "4.99", "0.99"}, {"DEU", "EUR", "5.99", "1.19"}});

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

void FakeAccount::servePrices(const QList<TerritoryPrices>& territories)
{
    QJsonArray included;
    for (const TerritoryPrices& territory : territories)
        included.append(resource("territories", territory.code, QJsonObject{{"currency", territory.currency}}));
    for (const bool pro : {true, false}) {
        const QString productID = pro ? proUpgradeID : tipJarID;
        QJsonArray data;
        QJsonArray points = included;
        for (const TerritoryPrices& territory : territories) {
            const QString pointID = productID + "-" + territory.code;
            const QString price = pro ? territory.proPrice : territory.tipPrice;
            QJsonObject entry = resource("inAppPurchasePrices", pointID + "-price",
                                         QJsonObject{{"startDate", "2024-01-01"}, {"endDate", QJsonValue()}});
            entry.insert("relationships", QJsonObject{{"inAppPurchasePricePoint", link("inAppPurchasePricePoints", pointID)},
                                                      {"territory", link("territories", territory.code)}});
            data.append(entry);
            points.append(resource("inAppPurchasePricePoints", pointID, QJsonObject{{"customerPrice", price}, {"proceeds", price}}));
        }
        m_server.on(pricesPath(productID, true)).reply(200, m_server.document(data, points));
        m_server.on(pricesPath(productID, false)).reply(200, m_server.document({}));
    }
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
        tsv(salesHeader(),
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

void FakeAccount::serveLedgerLive(const QDateTime& now)
{
    const QString app = "/v1/apps/" + ledgerID;
    const QJsonArray none;

    QJsonObject phased = resource("appStoreVersionPhasedReleases", "ledger-v10-phased",
                                  QJsonObject{{"phasedReleaseState", "ACTIVE"},
                                              {"startDate", "2024-01-12T00:00:00Z"},
                                              {"totalPauseDuration", 0},
                                              {"currentDayNumber", 3}});
    m_server.on("/v1/appStoreVersions/ledger-v10/appStoreVersionPhasedRelease")
        .reply(200, QJsonDocument(QJsonObject{{"data", phased}}).toJson(QJsonDocument::Compact));
    m_server.on("/v1/appStoreVersions/ledger-v11/appStoreVersionPhasedRelease")
        .reply(200, QByteArray(R"({"data":null})"));
    m_server.on("/v1/reviewSubmissions?filter%5Bapp%5D=" + ledgerID + "&limit=10")
        .reply(200, m_server.document({resource("reviewSubmissions", "ledger-submission-2",
                                                QJsonObject{{"platform", "IOS"}, {"state", "READY_FOR_REVIEW"},
                                                            {"submittedDate", QJsonValue()}}),
                                       resource("reviewSubmissions", "ledger-submission-1",
                                                QJsonObject{{"platform", "IOS"}, {"state", "COMPLETE"},
                                                            {"submittedDate", "2024-01-11T09:00:00Z"}})}));

    m_server.on(app + "/appCustomProductPages?limit=50")
        .reply(200, m_server.document({resource("appCustomProductPages", "ledger-page-1",
                                                QJsonObject{{"name", "Budgeting"}, {"visible", true}})}));
    m_server.on(app + "/appStoreVersionExperimentsV2?limit=50").reply(200, m_server.document(none));
    m_server.on(app + "/appEvents?limit=50").reply(200, m_server.document(none));

    // Products as the assistant lists them: every state, prices of one territory.
    m_server.on(app + "/inAppPurchasesV2?limit=200")
        .reply(200, m_server.document({resource("inAppPurchases", proUpgradeID,
                                                QJsonObject{{"name", "Pro Upgrade"}, {"productId", "pro"},
                                                            {"inAppPurchaseType", "NON_CONSUMABLE"}, {"state", "APPROVED"}}),
                                       resource("inAppPurchases", tipJarID,
                                                QJsonObject{{"name", "Tip Jar"}, {"productId", "tip"},
                                                            {"inAppPurchaseType", "CONSUMABLE"}, {"state", "APPROVED"}})}));
    const QJsonObject usa = resource("territories", "USA", QJsonObject{{"currency", "USD"}});
    const auto usaPrice = [&](const QString& type, const QString& pointType, const QString& relationship,
                              const QString& owner, const QString& price, const QString& proceeds) {
        const QString pointID = owner + "-USA-live";
        QJsonObject entry = resource(type, pointID + "-price", QJsonObject{{"startDate", QJsonValue()}, {"endDate", QJsonValue()}});
        entry.insert("relationships", QJsonObject{{relationship, link(pointType, pointID)}, {"territory", link("territories", "USA")}});
        return m_server.document({entry}, {usa, resource(pointType, pointID,
                                                         QJsonObject{{"customerPrice", price}, {"proceeds", proceeds}})});
    };
    const QString iapQuery = "?include=inAppPurchasePricePoint,territory&limit=200&filter%5Bterritory%5D=USA";
    const struct
    {
        QString productID;
        QString price;
        QString proceeds;
    } purchases[] = {{proUpgradeID, "4.99", "3.49"}, {tipJarID, "0.99", "0.69"}};
    for (const auto& purchase : purchases) {
        const QString schedule = "/v1/inAppPurchasePriceSchedules/" + purchase.productID;
        m_server.on(schedule + "/manualPrices" + iapQuery)
            .reply(200, usaPrice("inAppPurchasePrices", "inAppPurchasePricePoints", "inAppPurchasePricePoint",
                                 purchase.productID, purchase.price, purchase.proceeds));
        m_server.on(schedule + "/automaticPrices" + iapQuery).reply(200, m_server.document(none));
    }
    m_server.on("/v1/subscriptionGroups/" + subscriptionGroupID + "/subscriptions?limit=200")
        .reply(200, m_server.document({resource("subscriptions", plusMonthlyID,
                                                QJsonObject{{"name", "Plus Monthly"}, {"productId", "plus.monthly"},
                                                            {"subscriptionPeriod", "ONE_MONTH"}, {"state", "APPROVED"}})}));
    const QString subscription = "/v1/subscriptions/" + plusMonthlyID;
    for (const char* offers : {"/introductoryOffers?limit=200", "/promotionalOffers?limit=200", "/winBackOffers?limit=200"})
        m_server.on(subscription + offers).reply(200, m_server.document(none));
    m_server.on(subscription + "/prices?include=subscriptionPricePoint,territory&limit=200&filter%5Bterritory%5D=USA")
        .reply(200, usaPrice("subscriptionPrices", "subscriptionPricePoints", "subscriptionPricePoint", plusMonthlyID,
                             "2.99", "2.09"));

    m_server.on(app + "/appPriceSchedule")
        .reply(403, FakeAppStoreConnect::errorDocument(403, "FORBIDDEN_ERROR",
                                                       "The API key in use does not allow this request"));
    m_server.on(app + "/appAvailabilityV2")
        .reply(200, QJsonDocument(QJsonObject{{"data", resource("appAvailabilities", "ledger-availability",
                                                                QJsonObject{{"availableInNewTerritories", true}})}})
                        .toJson(QJsonDocument::Compact));
    QJsonArray territories;
    for (const auto& [code, available] : {std::pair{"USA", true}, std::pair{"DEU", false}}) {
        QJsonObject entry = resource("territoryAvailabilities", QString("ledger-") + code, QJsonObject{{"available", available}});
        entry.insert("relationships", QJsonObject{{"territory", link("territories", code)}});
        territories.append(entry);
    }
    m_server.on("/v2/appAvailabilities/ledger-availability/territoryAvailabilities?include=territory&limit=200")
        .reply(200, m_server.document(territories));

    // Last month's finance report, as a key with the Sales role is answered.
    const QString lastMonth = shiftDay(QString(todayKey(now).left(7) + "-01"), -1).left(7);
    m_server.on("/v1/financeReports?filter%5BreportType%5D=FINANCIAL&filter%5BregionCode%5D=ZZ&filter%5BvendorNumber%5D="
                + m_server.credentials().vendorNumber + "&filter%5BreportDate%5D=" + lastMonth)
        .reply(403, FakeAppStoreConnect::errorDocument(403, "FORBIDDEN_ERROR",
                                                       "The API key in use does not allow this request"));

    const QJsonObject dataset{{"filterCriteria", QJsonObject{{"device", "all_iphones"}, {"percentile", "p50"}}},
                              {"points", QJsonArray{QJsonObject{{"version", "1.0"}, {"value", 420}, {"goal", "good"}}}}};
    const QJsonObject metric{{"identifier", "launchTime"}, {"unit", QJsonObject{{"identifier", "ms"}}},
                             {"datasets", QJsonArray{dataset}}};
    const QJsonObject metrics{
        {"productData", QJsonArray{QJsonObject{{"platform", "IOS"},
                                               {"metricCategories", QJsonArray{QJsonObject{{"identifier", "LAUNCH"},
                                                                                           {"metrics", QJsonArray{metric}}}}}}}},
        {"insights", QJsonObject{{"regressions", QJsonArray()}}}};
    m_server.on(app + "/perfPowerMetrics").reply(200, QJsonDocument(metrics).toJson(QJsonDocument::Compact));
}

QString FakeAccount::olderDay() const
{
    return shiftDay(m_reportDay, -40);
}

void FakeAccount::serveEveryRoute(FakeRateService& rates)
{
    const QString older = olderDay();
    serveListing(ledgerID,
                 {version("ledger-v11", "1.1", "PREPARE_FOR_SUBMISSION", "2024-06-01T10:00:00Z"),
                  version("ledger-v10", "1.0", "READY_FOR_SALE", "2024-01-10T10:00:00Z"),
                  version("ledger-v09", "0.9", "REPLACED_WITH_NEW_VERSION", "2023-06-01T10:00:00Z")});
    m_server.on("/v1/appStoreVersions/ledger-v09/appStoreVersionPhasedRelease").reply(200, QByteArray(R"({"data":null})"));

    const QString sales =
        tsv(salesHeader(),
            {{"APPLE", "POCKETLEDGER", ledgerName, "0.9", "1F", "9", "0", "US", "USD", ledgerID, "0", ""},
             {"APPLE", "POCKETLEDGER", ledgerName, "0.9", "1F", "6", "0", "DE", "EUR", ledgerID, "0", ""},
             {"APPLE", "POCKETLEDGER", ledgerName, "0.9", "1F", "5", "0", "GB", "GBP", ledgerID, "0", ""},
             {"APPLE", "POCKETLEDGER", ledgerName, "0.9", "1F", "4", "0", "JP", "JPY", ledgerID, "0", ""},
             {"APPLE", "POCKETLEDGER", ledgerName, "0.9", "1F", "3", "0", "CA", "CAD", ledgerID, "0", ""},
             {"APPLE", "POCKETLEDGER", ledgerName, "0.9", "1F", "2", "0", "AU", "AUD", ledgerID, "0", ""},
             {"APPLE", "POCKETLEDGER", ledgerName, "0.9", "1F", "1", "0", "TW", "TWD", ledgerID, "0", ""},
             {"APPLE", "PRO", "Pro Upgrade", "", "IA1", "1", "3.49", "US", "USD", proUpgradeID, "4.99", "POCKETLEDGER"},
             {"APPLE", "TRAILNOTES", trailName, "2.0", "1F", "1", "21", "TW", "TWD", trailID, "30", ""}});
    m_server.on(salesReportPath(m_server.credentials().vendorNumber, older)).reply(Reply::gzip(gzip(sales.toUtf8())));

    // The sessions of each release, a file a day.
    m_server.on("/v1/analyticsReportRequests/ledger-request/reports?limit=200")
        .reply(200, m_server.document({resource("analyticsReports", "ledger-engagement",
                                                QJsonObject{{"name", "App Store Discovery and Engagement Standard"},
                                                            {"category", "APP_STORE_ENGAGEMENT"}}),
                                       resource("analyticsReports", "ledger-sessions",
                                                QJsonObject{{"name", "App Sessions Standard"}, {"category", "APP_USAGE"}})}));
    const struct
    {
        QString instance;
        QString day;
        QString version;
        QString sessions;
        QString seconds;
    } sessionDays[] = {{"ledger-sessions-1", older, "0.9", "6", "700"}, {"ledger-sessions-2", m_reportDay, "1.0", "40", "5400"}};
    QJsonArray instances;
    for (const auto& day : sessionDays) {
        instances.append(resource("analyticsReportInstances", day.instance,
                                  QJsonObject{{"granularity", "DAILY"}, {"processingDate", day.day}}));
        const QString segmentPath = "/segments/" + day.instance + ".gz";
        m_server.on("/v1/analyticsReportInstances/" + day.instance + "/segments")
            .reply(200, m_server.document({resource("analyticsReportSegments", day.instance + "-segment",
                                                    QJsonObject{{"url", m_lookup.url(segmentPath)}, {"checksum", "x"}})}));
        const QString text = tsv({"Date", "App Apple Identifier", "App Version", "Device", "Platform Version",
                                  "Source Type", "Territory", "Sessions", "Total Session Duration", "Unique Devices"},
                                 {{day.day, ledgerID, day.version, "iPhone", "iOS 17", "App Store search", "US",
                                   day.sessions, day.seconds, "3"}});
        m_lookup.on(segmentPath).reply(Reply::gzip(gzip(text.toUtf8())));
    }
    m_server.on("/v1/analyticsReports/ledger-sessions/instances?filter%5Bgranularity%5D=DAILY&limit=200")
        .reply(200, m_server.document(instances));

    servePrices({{"USA", "USD", "4.99", "0.99"},
                 {"DEU", "EUR", "5.99", "1.19"},
                 {"GBR", "GBP", "4.99", "0.99"},
                 {"JPN", "JPY", "800", "160"},
                 {"CAN", "CAD", "6.99", "1.39"},
                 {"AUS", "AUD", "7.99", "1.49"},
                 {"TWN", "TWD", "170", "30"}});

    const QStringList listed{"USD", "EUR", "GBP", "JPY", "CAD", "AUD"};
    const QList<std::pair<QString, double>> perDollar{{"EUR", 0.92}, {"GBP", 0.79}, {"JPY", 150}, {"CAD", 1.36}, {"AUD", 1.52}};
    QList<FakeRateService::Rate> rows;
    for (int back = 400; back >= -1; --back) {
        const QString day = shiftDay(m_reportDay, -back);
        for (const auto& [quote, rate] : perDollar)
            rows.append({day, quote, rate});
    }
    rates.on("/v2/currencies").reply(200, FakeRateService::currencies(listed));
    rates.on("/v2/rates").reply(200, FakeRateService::rates(rows));
}

} // namespace qf::test
