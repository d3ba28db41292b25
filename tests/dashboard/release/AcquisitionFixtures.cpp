/*
 * Builds the release data that the acquisition model, tab and screenshot tests share. The bare
 * release holds a verdict and daily averages but no analytics; the full release starts from it and
 * fills in search, proceeds, funnel, sources, countries and locales. The derived data then files
 * the device split and the referrers under the id of the release it is given, so a lookup by
 * another id finds neither.
 */
#include "AcquisitionFixtures.h"

namespace qf::test {

Split split(const QString& key, double perDayBefore, double perDayAfter, double shareBefore, double shareAfter)
{
    return {key, {perDayBefore, perDayAfter}, {shareBefore, shareAfter}};
}

ReleaseEvent bareRelease()
{
    ReleaseEvent event;
    event.id = QStringLiteral("100|2.4");
    event.appleID = QStringLiteral("100");
    event.appName = QStringLiteral("Photo Fix");
    event.version = QStringLiteral("2.4");
    event.liveDay = QStringLiteral("2025-03-31");
    event.change = QStringLiteral("No listing change");
    event.windowDays = 28;
    event.afterDays = 12;
    event.beforePerDay = 40;
    event.afterPerDay = 52;
    event.verdict = Verdict::tooEarly;
    return event;
}

ReleaseEvent acquisitionRelease()
{
    ReleaseEvent event = bareRelease();
    event.change = QStringLiteral("Keywords changed");
    event.verdict = Verdict::improved;
    event.search = BeforeAfter<double>{120, 150.5};
    event.proceeds = BeforeAfter<double>{1.0, 2.0};
    // Improved downloads next to rising but unjudged proceeds are the pairing for which the model
    // writes its summary sentence.
    event.money = Verdict::notEnoughData;
    event.funnel = {
        {QStringLiteral("Impressions"), {812.4, 950}},
        {QStringLiteral("Page views"), {121, 140.6}},
        {QStringLiteral("Downloads"), {40, 52}},
        {QStringLiteral("Purchases"), {0, 2.5}},
        {QStringLiteral("Subscription payments"), {1.2, 1.1}},
    };
    // The daily averages add up to the release's own: 20 + 10 + 6 + 4 = 40 before and 30.5 + 12 +
    // 4.5 + 5 = 52 after. Both share columns add up to 1, so change these values together.
    event.sources = {
        split(QStringLiteral("App Store search"), 20, 30.5, 0.5, 0.58),
        split(QStringLiteral("App Store browse"), 10, 12, 0.25, 0.23),
        split(QStringLiteral("Web referrer"), 6, 4.5, 0.15, 0.09),
        split(QStringLiteral("App referrer"), 4, 5, 0.1, 0.1),
    };
    // A partial list, covering 15 of the 40 daily downloads before. DE starts from 0, so it has no
    // percentage change.
    event.countries = {
        split(QStringLiteral("US"), 10, 16.5, 0.25, 0.32),
        split(QStringLiteral("FR"), 5, 2, 0.12, 0.04),
        split(QStringLiteral("DE"), 0, 3, 0, 0.06),
    };
    event.locales = {QStringLiteral("en-US"), QStringLiteral("de-DE"), QStringLiteral("fr-FR"),
                     QStringLiteral("ja"), QStringLiteral("es-ES")};
    // A subset of the five locales above, which the listing card reports as 2 of 5 languages.
    event.keywordLocales = {QStringLiteral("en-US"), QStringLiteral("de-DE")};
    return event;
}

Derived acquisitionDerived(const ReleaseEvent& event)
{
    Derived d;
    d.events = {event};
    d.deviceMix.insert(event.id, DeviceShares{1234,
                                              {{QStringLiteral("iPhone"), 0.62},
                                               {QStringLiteral("iPad"), 0.3},
                                               {QStringLiteral("Desktop"), 0.08}},
                                              QStringLiteral("2025-03-31")});
    d.referrers.insert(event.id, Referrers{QStringLiteral("2025-03-31"),
                                           {{QStringLiteral("chatgpt.com"), true, 1480},
                                            {QStringLiteral("Spotlight"), false, 212},
                                            {QStringLiteral("news.example.org"), true, 35}}});
    return d;
}

QList<DeviceShares::Share> devices(const QList<std::pair<QString, double>>& shares)
{
    QList<DeviceShares::Share> list;
    for (const auto& [device, share] : shares)
        list.append({device, share});
    return list;
}

} // namespace qf::test
