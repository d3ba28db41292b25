/*
 * Checks the acquisition cards in two layers: the functions that turn shares, channels and
 * referrers into titles, colours and texts, and the widgets built from the same input. The device
 * and channel cards each draw a donut with a slice for every entry but list only the first five in
 * the legend, while the percentages still count them all. The referrers card shows its first five
 * entries as rows. A fixed locale is passed throughout, so that grouping, percentages and currency
 * do not depend on the machine.
 */
#include "AcquisitionFixtures.h"

#include "dashboard/release/DeviceCard.h"
#include "dashboard/release/ProceedsByChannelCard.h"
#include "dashboard/release/ReferrersCard.h"
#include "ui/widgets/ChartColors.h"
#include "ui/widgets/Donut.h"
#include "ui/widgets/DonutLegend.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/PlainText.h"
#include "ui/widgets/SymbolIcon.h"
#include "support/TestClock.h"

#include <QLabel>

#include <gtest/gtest.h>
#include <memory>

namespace qf {
namespace {

using test::kAcquisitionLocale;

// Gives the keys in the order in which the rows are found as children of the card. The two helpers
// below walk the rows the same way, so the entries of all three lists match by index.
QStringList legendKeys(QWidget& card)
{
    QStringList keys;
    for (const DonutLegendRow* row : card.findChildren<DonutLegendRow*>())
        keys.append(row->key());
    return keys;
}

QStringList legendShares(QWidget& card)
{
    QStringList shares;
    for (const DonutLegendRow* row : card.findChildren<DonutLegendRow*>())
        shares.append(row->findChild<QLabel*>(QStringLiteral("share"))->text());
    return shares;
}

// Looks for the mark by its object name, so that another icon in the row could not be taken for
// it.
QList<Symbol> legendMarks(QWidget& card)
{
    QList<Symbol> marks;
    for (const DonutLegendRow* row : card.findChildren<DonutLegendRow*>())
        marks.append(row->findChild<SymbolIcon*>(QStringLiteral("legendMark"))->symbol());
    return marks;
}

// Compares what the references resolve to, so a palette colour and one returned by a function are
// equal when they paint the same.
bool sameColour(const ColorRef& a, const ColorRef& b)
{
    return a.resolve() == b.resolve();
}

TEST(DeviceCardTest, DesktopReadsMacAndTheFirstFourTakeThePaletteColours)
{
    const DeviceCardModel model = deviceCardModel(
        1000,
        test::devices({{QStringLiteral("iPhone"), 0.6}, {QStringLiteral("iPad"), 0.3}, {QStringLiteral("Desktop"), 0.1}}),
        QStringLiteral("since 2.4 \u00b7 Mar 31"), kAcquisitionLocale);
    EXPECT_EQ(model.title, QStringLiteral("Downloads by device \u00b7 since 2.4 \u00b7 Mar 31"));
    ASSERT_EQ(model.slices.size(), 3u);
    // The incoming name "Desktop" is replaced by "Mac" in the model, so the slice, the legend and
    // the icon all work with the new name.
    EXPECT_EQ(model.slices[2].key, QStringLiteral("Mac"));
    EXPECT_TRUE(sameColour(model.slices[0].color, PaletteColor::teal));
    EXPECT_TRUE(sameColour(model.slices[1].color, PaletteColor::coral));
    EXPECT_TRUE(sameColour(model.slices[2].color, PaletteColor::inkSecondary));

    // Declared before the card, which is given its address, so that it is destroyed after the
    // card. The other donut tests keep the same order.
    HoverKey hovered;
    std::unique_ptr<QWidget> card(deviceCard(
        1000,
        test::devices({{QStringLiteral("iPhone"), 0.6}, {QStringLiteral("iPad"), 0.3}, {QStringLiteral("Desktop"), 0.1}}),
        QStringLiteral("since 2.4 \u00b7 Mar 31"), &hovered, kAcquisitionLocale));
    EXPECT_EQ(legendKeys(*card), (QStringList{QStringLiteral("iPhone"), QStringLiteral("iPad"), QStringLiteral("Mac")}));
    // The last icon proves that the lookup gets the new name: under "Desktop" it would be the
    // general symbol for several devices.
    EXPECT_EQ(legendMarks(*card), (QList<Symbol>{Symbol::phone, Symbol::tablet, Symbol::desktop}));
}

TEST(DeviceCardTest, SevenDevicesDrawSevenSlicesAndListFiveWithSharesOfAllSeven)
{
    // Shares that add up to 2: the legend divides by their sum, not by 1.
    const auto shares = test::devices({{QStringLiteral("iPhone"), 0.8},
                                       {QStringLiteral("iPad"), 0.4},
                                       {QStringLiteral("Desktop"), 0.2},
                                       {QStringLiteral("Apple TV"), 0.2},
                                       {QStringLiteral("Apple Watch"), 0.2},
                                       {QStringLiteral("Apple Vision Pro"), 0.1},
                                       {QStringLiteral("Toaster"), 0.1}});
    const DeviceCardModel model = deviceCardModel(100, shares, QStringLiteral("p"), kAcquisitionLocale);
    ASSERT_EQ(model.slices.size(), 7u);
    // From the fifth slice on, all share one colour. The fifth is still listed in the legend, so
    // having the shared colour does not mean being left out.
    for (size_t i = 4; i < 7; ++i)
        EXPECT_TRUE(sameColour(model.slices[i].color, otherSliceColor())) << i;
    EXPECT_TRUE(sameColour(model.slices[3].color, PaletteColor::slate));

    HoverKey hovered;
    std::unique_ptr<QWidget> card(deviceCard(100, shares, QStringLiteral("p"), &hovered, kAcquisitionLocale));
    EXPECT_EQ(card->findChild<Donut*>()->slices().size(), 7u);
    EXPECT_EQ(legendShares(*card), (QStringList{QStringLiteral("40%"), QStringLiteral("20%"), QStringLiteral("10%"),
                                                QStringLiteral("10%"), QStringLiteral("10%")}));
}

// Rounding alone would show 0.3% as "0%", so a share that is small but not zero reads "<1%", and
// "0%" is kept for a true zero. Next to it 99.7% rounds up to "100%", so the listed figures need
// not add up to 100.
TEST(DeviceCardTest, TinySharesReadBelowOnePercentAndZeroReadsZero)
{
    HoverKey hovered;
    std::unique_ptr<QWidget> card(deviceCard(
        500,
        test::devices({{QStringLiteral("iPhone"), 0.997}, {QStringLiteral("iPad"), 0.003}, {QStringLiteral("Desktop"), 0}}),
        QStringLiteral("p"), &hovered, kAcquisitionLocale));
    EXPECT_EQ(legendShares(*card),
              (QStringList{QStringLiteral("100%"), QStringLiteral("<1%"), QStringLiteral("0%")}));
}

// The middle of the donut shows a shortened figure, 12K for 12,345, so the exact number must stay
// within reach in the tooltip.
TEST(DeviceCardTest, CentreIsTheCompactTotalAndTheTooltipTheGroupedOne)
{
    const DeviceCardModel model =
        deviceCardModel(12345, test::devices({{QStringLiteral("iPhone"), 1}}), QStringLiteral("p"), kAcquisitionLocale);
    EXPECT_EQ(model.center, QStringLiteral("12K"));
    EXPECT_EQ(model.centerFull, QStringLiteral("12,345 downloads in total"));

    HoverKey hovered;
    std::unique_ptr<QWidget> card(deviceCard(12345, test::devices({{QStringLiteral("iPhone"), 1}}),
                                             QStringLiteral("p"), &hovered, kAcquisitionLocale));
    EXPECT_EQ(card->findChild<Donut*>()->centerText(), QStringLiteral("12K"));
    // The expected text goes through plainToolTip as well, because the widget holds the converted
    // form and not the bare sentence.
    EXPECT_EQ(card->findChild<Donut*>()->toolTip(), plainToolTip(QStringLiteral("12,345 downloads in total")));
}

// Names must match in full and in case: "apple watch" gets the general symbol, as does an unknown
// device. "Apple Vision" and "Apple Vision Pro" both have the goggles.
TEST(DeviceCardTest, DeviceIconsMatchNamesExactly)
{
    const std::pair<QString, Symbol> cases[] = {
        {QStringLiteral("iPhone"), Symbol::phone},
        {QStringLiteral("iPad"), Symbol::tablet},
        {QStringLiteral("Mac"), Symbol::desktop},
        {QStringLiteral("Desktop"), Symbol::severalDevices}, // only its card name, Mac, is known
        {QStringLiteral("Apple Vision"), Symbol::goggles},
        {QStringLiteral("Apple Vision Pro"), Symbol::goggles},
        {QStringLiteral("Apple Watch"), Symbol::watch},
        {QStringLiteral("apple watch"), Symbol::severalDevices},
        {QStringLiteral("Apple TV"), Symbol::television},
        {QStringLiteral("Toaster"), Symbol::severalDevices},
    };
    for (const auto& [name, symbol] : cases)
        EXPECT_EQ(deviceIcon(name), symbol) << name.toStdString();
}

TEST(ReferrersCardTest, ShowsTheFirstFiveReferrersWithGroupedCounts)
{
    QList<Referrers::Entry> list;
    // Eight entries, more than the card shows. Even ones have the flag set and get the globe, odd
    // ones get the app window, and the counts fall from 12,000 by one each, so a wrong entry or
    // order would show.
    for (int i = 0; i < 8; ++i)
        list.append({QStringLiteral("site%1.example").arg(i), i % 2 == 0, 12000 - i});
    const QList<ReferrerRowTexts> rows = referrerRows(list, kAcquisitionLocale);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], (ReferrerRowTexts{QStringLiteral("site0.example"), true, QStringLiteral("12,000")}));
    EXPECT_EQ(rows[4].name, QStringLiteral("site4.example"));

    std::unique_ptr<QWidget> card(referrersCard(QStringLiteral("since 2.4 \u00b7 Mar 31"), list, kAcquisitionLocale));
    const auto shown = card->findChildren<QWidget*>(QStringLiteral("referrerRow"));
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0]->findChild<SymbolIcon*>()->symbol(), Symbol::globe);
    EXPECT_EQ(shown[1]->findChild<SymbolIcon*>()->symbol(), Symbol::appWindow);
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("cardTitle"))->text(),
              QStringLiteral("Named referrers \u00b7 since 2.4 \u00b7 Mar 31"));

    // With fewer than five entries the card has just as many rows and no blank ones.
    std::unique_ptr<QWidget> single(referrersCard(QStringLiteral("p"), list.mid(0, 1), kAcquisitionLocale));
    EXPECT_EQ(single->findChildren<QWidget*>(QStringLiteral("referrerRow")).size(), 1);
}

// Makes the first count channels, with amounts of 100, 90, 80 and so on. There are seven names to
// draw from, so count must lie between 0 and 7.
Channels channels(int count)
{
    Channels channels{QStringLiteral("2025-03-04"), {}};
    const QStringList sources{QStringLiteral("App Store search"), QStringLiteral("App Store browse"),
                              QStringLiteral("Web referrer"),     QStringLiteral("App referrer"),
                              QStringLiteral("Institutional"),    QStringLiteral("Unavailable"),
                              QStringLiteral("Other")};
    for (int i = 0; i < count; ++i)
        channels.list.append({sources[i], 100.0 - 10 * i});
    return channels;
}

TEST(ProceedsByChannelCardTest, SevenChannelsDrawSevenSlicesAndListFiveWithSharesOfTheTotal)
{
    HoverKey hovered;
    const ChannelCardModel model = proceedsByChannelModel(channels(7), QStringLiteral("USD"), kAcquisitionLocale);
    // 100 + 90 + 80 + 70 + 60 + 50 + 40, so the total includes the two channels that the legend
    // leaves out.
    EXPECT_DOUBLE_EQ(model.total, 490);
    ASSERT_EQ(model.slices.size(), 7u);
    // The colour is looked up by the channel's name and not by its place in the list, unlike the
    // colours of the devices.
    EXPECT_TRUE(sameColour(model.slices[1].color, sourceColor(QStringLiteral("App Store browse"))));

    std::unique_ptr<QWidget> card(proceedsByChannelCard(channels(7), QStringLiteral("USD"), &hovered, kAcquisitionLocale));
    EXPECT_EQ(card->findChild<Donut*>()->slices().size(), 7u);
    // 100, 90, 80, 70 and 60 of 490.
    EXPECT_EQ(legendShares(*card), (QStringList{QStringLiteral("20%"), QStringLiteral("18%"), QStringLiteral("16%"),
                                                QStringLiteral("14%"), QStringLiteral("12%")}));
    EXPECT_EQ(legendMarks(*card).first(), Symbol::magnifyingGlass);

    std::unique_ptr<QWidget> one(proceedsByChannelCard(channels(1), QStringLiteral("USD"), &hovered, kAcquisitionLocale));
    EXPECT_EQ(one->findChild<Donut*>()->slices().size(), 1u);
    // A lone channel is the whole total, whatever its amount.
    EXPECT_EQ(legendShares(*one), QStringList{QStringLiteral("100%")});
}

TEST(ProceedsByChannelCardTest, TitleNamesTheCurrencyOnlyWhenTheCompactTotalCannot)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    // One amount with a fraction shows both forms: "$1.2K" in the middle and "$1,234.50", with
    // cents, in the full text.
    Channels small{QStringLiteral("2025-03-04"), {{QStringLiteral("App Store search"), 1234.5}}};
    const ChannelCardModel usd = proceedsByChannelModel(small, QStringLiteral("USD"), kAcquisitionLocale);
    EXPECT_EQ(usd.title, QStringLiteral("Proceeds by channel \u00b7 since Mar 4"));
    EXPECT_EQ(usd.center, QStringLiteral("$1.2K"));
    EXPECT_EQ(usd.centerFull, QStringLiteral("$1,234.50 in total"));

    // The same data in another currency. The short total for CHF has no sign that would name the
    // currency, so the title has to; for dollars the sign in the middle is enough and the title
    // stays shorter.
    const ChannelCardModel chf = proceedsByChannelModel(small, QStringLiteral("CHF"), kAcquisitionLocale);
    EXPECT_EQ(chf.title, QStringLiteral("Proceeds by channel, CHF \u00b7 since Mar 4"));
    EXPECT_EQ(chf.center, QStringLiteral("1.2K"));
}

} // namespace
} // namespace qf
