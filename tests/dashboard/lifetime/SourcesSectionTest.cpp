/*
 * Tests the section that shows where downloads come from, by source, country, channel and device.
 * sourcesModel decides which parts have something to show and orders and names their slices;
 * sourcesSection builds a card for each such part, or returns null when there is none. Most tests
 * fill a Lifetime value, then compare the model, the cards or both. A fixed clock stands behind
 * the tests of dates, since the wording depends on the year in which they are read. The last test
 * follows one hovered key across the cards.
 */
#include "dashboard/lifetime/LifetimeSections.h"
#include "dashboard/lifetime/SourcesSection.h"

#include "platform/Locale.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/ChartColors.h"
#include "ui/widgets/Donut.h"
#include "ui/widgets/DonutLegend.h"
#include "ui/widgets/HoverKey.h"
#include "support/TestClock.h"

#include <QLabel>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace qf {
namespace {

const icu::Locale kUS("en_US");

// The base for the tests. Its first day is the one the country card's title gives, so March 4
// comes back as "since Mar 4".
Lifetime lifetime()
{
    Lifetime value;
    value.firstDay = QStringLiteral("2023-03-04");
    return value;
}

QStringList keys(const DownloadsDonut& donut)
{
    QStringList names;
    for (const DonutSlice& slice : donut.slices)
        names.append(slice.key);
    return names;
}

TEST(SourcesSectionTest, NothingToShowMeansNoSectionAndDevicesAloneStillShow)
{
    Lifetime value = lifetime();
    // Entries that are present but count zero are the same as no entries, for sources and
    // countries alike.
    value.sources = {{QStringLiteral("App Store search"), 0}, {QStringLiteral("Web referrer"), 0}};
    value.countries = {{QStringLiteral("US"), 0}};
    EXPECT_FALSE(sourcesModel(value, kUS));
    // A null hover key is accepted: the section is then built without one shared from outside.
    EXPECT_EQ(sourcesSection(value, QStringLiteral("USD"), nullptr, kUS), nullptr);

    // Device shares alone are enough to bring the section back, and the parts without data stay
    // unset and get no card.
    value.devices = DeviceShares{40, {{QStringLiteral("iPhone"), 1.0}}, QStringLiteral("2025-01-01")};
    const std::optional<SourcesModel> model = sourcesModel(value, kUS);
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->bySource);
    EXPECT_FALSE(model->byCountry);
    EXPECT_FALSE(model->channels);
    EXPECT_FALSE(model->referrers);
    EXPECT_TRUE(model->devices);
    std::unique_ptr<QWidget> section(sourcesSection(value, QStringLiteral("USD"), nullptr, kUS));
    ASSERT_NE(section, nullptr);
    EXPECT_NE(section->findChild<QWidget*>(QStringLiteral("sectionCaption")), nullptr);
    EXPECT_NE(section->findChild<QWidget*>(QStringLiteral("deviceCard")), nullptr);
    EXPECT_EQ(section->findChild<QWidget*>(QStringLiteral("bySourceCard")), nullptr);
    EXPECT_EQ(section->findChild<QWidget*>(QStringLiteral("byCountryCard")), nullptr);
}

TEST(SourcesSectionTest, TheTopFourCountriesAndTheRestAsOneSlice)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2023, 12, 20), QTime(20, 0), Qt::UTC));
    struct Case
    {
        QHash<QString, qint64> countries;
        QStringList slices;
        double other; // the Other slice's value, 0 for none
    };
    // The input is a hash with no order of its own, so the expected order comes from the counts.
    // Four countries fit without an Other slice. In the second case JP, IT and ES are folded into
    // 5 + 3 + 1 = 9, and CA with zero is left out of both the sum and the number 3 in the name.
    const QList<Case> cases{
        {{{"US", 40}, {"DE", 30}, {"GB", 20}, {"FR", 10}},
         {"United States", "Germany", "United Kingdom", "France"},
         0},
        {{{"US", 40}, {"DE", 30}, {"GB", 20}, {"FR", 10}, {"JP", 5}, {"IT", 3}, {"ES", 1}, {"CA", 0}},
         {"United States", "Germany", "United Kingdom", "France", "Other 3 countries"},
         9},
        // ICU names no region XZ: its code is the key.
        {{{"XZ", 50}, {"US", 40}}, {"XZ", "United States"}, 0},
    };
    for (const Case& c : cases) {
        Lifetime value = lifetime();
        value.countries = c.countries;
        const std::optional<SourcesModel> model = sourcesModel(value, kUS);
        ASSERT_TRUE(model && model->byCountry);
        SCOPED_TRACE(c.slices.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(keys(*model->byCountry), c.slices);
        EXPECT_EQ(model->byCountry->title, QStringLiteral("By country \u00b7 since Mar 4"));
        const std::vector<DonutSlice>& slices = model->byCountry->slices;
        // Colours go by rank, not by country: the largest takes the first palette colour. The
        // limit of four keeps the Other slice out, as it has a colour of its own.
        for (size_t i = 0; i < slices.size() && i < 4; ++i)
            EXPECT_EQ(slices[i].color.resolve(), chartPalette()[i].resolve());
        if (c.other > 0) {
            EXPECT_EQ(slices.back().value, c.other);
            EXPECT_EQ(slices.back().color.resolve(), otherSliceColor().resolve());
            EXPECT_EQ(model->otherCount, qint64(c.other));
        } else {
            EXPECT_EQ(model->otherCount, 0);
        }
        // Flags for the countries, the dot for the Other slice.
        for (const DonutSlice& slice : slices) {
            std::unique_ptr<QWidget> mark(countryLegendMark(slice.key, slice.color, model->countries, kUS));
            const bool other = slice.key.startsWith(QStringLiteral("Other "));
            EXPECT_EQ(mark->objectName(), other ? QStringLiteral("legendDot") : QStringLiteral("legendMark"));
            if (slice.key == QStringLiteral("XZ")) {
                auto* flag = dynamic_cast<FlagImage*>(mark.get());
                ASSERT_NE(flag, nullptr);
                // The flag is made from the code, not looked up by name: these two characters are
                // the regional indicator letters X and Z.
                EXPECT_EQ(flag->flag(), QString::fromUcs4(U"\U0001F1FD\U0001F1FF"));
            }
        }
        // The card's legend: a row per slice in the slices' order, the Other row last with its dot.
        std::unique_ptr<QWidget> section(sourcesSection(value, QStringLiteral("USD"), nullptr, kUS));
        const QWidget* card = section->findChild<QWidget*>(QStringLiteral("byCountryCard"));
        ASSERT_NE(card, nullptr);
        const QList<DonutLegendRow*> rows = card->findChildren<DonutLegendRow*>();
        QStringList rowKeys;
        // The rows are compared with the same list as the slices, so donut and legend cannot drift
        // apart in order or in naming.
        for (const DonutLegendRow* row : rows)
            rowKeys.append(row->key());
        EXPECT_EQ(rowKeys, c.slices);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.back()->findChild<QWidget*>(QStringLiteral("legendDot")) != nullptr, c.other > 0);
    }
}

TEST(SourcesSectionTest, EverySourceIsASliceOfTheWholeTotal)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2023, 12, 20), QTime(20, 0), Qt::UTC));
    Lifetime value = lifetime();
    value.analyticsSince = QStringLiteral("2023-01-01");
    // The seven add up to 1,234, which the centre shortens to 1.2K while the full text keeps every
    // digit.
    value.sources = {
        {"App Store search", 700}, {"App Store browse", 300}, {"Web referrer", 100}, {"App referrer", 80},
        {"Institutional", 30},     {"Unavailable", 20},       {"Other", 4}};
    std::optional<SourcesModel> model = sourcesModel(value, kUS);
    ASSERT_TRUE(model && model->bySource);
    EXPECT_EQ(model->bySource->slices.size(), 7u);
    EXPECT_EQ(model->bySource->slices.front().key, QStringLiteral("App Store search"));
    // Sources count from the start of the analytics, not from the first day of March 4 that the
    // country card uses.
    EXPECT_EQ(model->bySource->title, QStringLiteral("By source \u00b7 since Jan 1"));
    EXPECT_EQ(model->bySource->center, QStringLiteral("1.2K"));
    EXPECT_EQ(model->bySource->centerFull, QStringLiteral("1,234 downloads in total"));

    // The legend holds the five largest, each a share of all seven.
    std::unique_ptr<QWidget> section(sourcesSection(value, QStringLiteral("USD"), nullptr, kUS));
    QWidget* card = section->findChild<QWidget*>(QStringLiteral("bySourceCard"));
    ASSERT_NE(card, nullptr);
    QStringList shares;
    for (const QLabel* share : card->findChildren<QLabel*>(QStringLiteral("share")))
        shares.append(share->text());
    // The shares are taken of all 1,234 downloads: 700 is 56.7%, shown as 57%. Taken of the five
    // listed, 1,210 together, it would read 58%. So the column stops at 97%, the two smallest
    // sources having no row.
    EXPECT_EQ(shares, (QStringList{"57%", "24%", "8%", "6%", "2%"}));

    value.analyticsSince.reset();
    model = sourcesModel(value, kUS);
    EXPECT_EQ(model->bySource->title, QStringLiteral("By source \u00b7 "));
}

TEST(SourcesSectionTest, TheDeviceCardNamesTheDaysItsSharesCover)
{
    // Read at the end of 2024, the days of 2023 and 2024 shown together name their years.
    const test::TestClock clock(QDateTime(QDate(2024, 12, 20), QTime(20, 0), Qt::UTC));
    Lifetime value = lifetime();
    value.analyticsSince = QStringLiteral("2023-01-01");
    // This start lies between the start of the analytics and the day of reading, so the card's
    // title shows which of the dates it was given.
    value.devices = DeviceShares{
        500, {{QStringLiteral("iPhone"), 0.8}, {QStringLiteral("iPad"), 0.2}}, QStringLiteral("2024-06-14")};
    std::unique_ptr<QWidget> section(sourcesSection(value, QStringLiteral("USD"), nullptr, kUS));
    QStringList texts;
    for (const QLabel* label : section->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Downloads by device \u00b7 since Jun 14, 2024")));
    // The start of the analytics must not stand in for the day from which the shares were counted.
    EXPECT_FALSE(texts.contains(QStringLiteral("Downloads by device \u00b7 since Jan 1, 2023")));
}

// The channel card's date stands beside the section's other "since" dates and takes its year with them.
TEST(SourcesSectionTest, TheChannelCardTakesItsYearWithTheSectionsDates)
{
    const test::TestClock clock(QDateTime(QDate(2026, 12, 18), QTime(20, 0), Qt::UTC));
    Lifetime value = lifetime();
    // Both dates shown fall in 2026, the year of reading, and alone would need no year. This first
    // day brings in 2025 as a second year.
    value.firstDay = QStringLiteral("2025-03-04");
    value.sources = {{QStringLiteral("App Store search"), 700}};
    value.analyticsSince = QStringLiteral("2026-11-16");
    value.channels = Channels{QStringLiteral("2026-11-16"), {{QStringLiteral("App Store search"), 90.5}}};
    std::unique_ptr<QWidget> section(sourcesSection(value, QStringLiteral("USD"), nullptr, kUS));
    QStringList texts;
    for (const QLabel* label : section->findChildren<QLabel*>())
        texts.append(label->text());
    // The joined texts are printed on failure, to show what the labels said instead.
    EXPECT_TRUE(texts.contains(QStringLiteral("By source \u00b7 since Nov 16, 2026"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Proceeds by channel \u00b7 since Nov 16, 2026")))
        << texts.join(u'|').toStdString();
}

TEST(SourcesSectionTest, PointingAtASourceDimsTheCountriesAndHighlightsItsChannel)
{
    // With motion reduced, the opacities can be compared right after the events are handled, with
    // no fade to wait for.
    Motion::setReduced(true);
    const QString search = QStringLiteral("App Store search");
    Lifetime value = lifetime();
    value.sources = {{search, 700}, {QStringLiteral("Web referrer"), 100}};
    value.countries = {{QStringLiteral("US"), 40}, {QStringLiteral("DE"), 30}};
    value.channels =
        Channels{QStringLiteral("2024-01-01"), {{search, 90.5}, {QStringLiteral("Web referrer"), 10}}};
    // Declared before the section, which holds a pointer to it, so that it is destroyed later.
    HoverKey hovered;
    std::unique_ptr<QWidget> section(sourcesSection(value, QStringLiteral("USD"), &hovered, kUS));
    section->resize(1200, 400);
    // Pointer moves reach the widgets through a window, so the section has to be shown and exposed
    // first.
    section->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(section.get()));
    // Parks the pointer in the bottom right corner, so that the move onto the row below is a real
    // entry.
    QTest::mouseMove(section.get(), QPoint(1190, 390));

    DonutLegendRow* row = nullptr;
    for (DonutLegendRow* candidate :
         section->findChild<QWidget*>(QStringLiteral("bySourceCard"))->findChildren<DonutLegendRow*>()) {
        // The row is found by its key, so the test does not depend on the order of the legend.
        if (candidate->key() == search)
            row = candidate;
    }
    ASSERT_NE(row, nullptr);
    QTest::mouseMove(row, row->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(hovered.key(), search);

    const auto countries =
        section->findChild<QWidget*>(QStringLiteral("byCountryCard"))->findChildren<DonutLegendRow*>();
    ASSERT_EQ(countries.size(), 2);
    // No country has the hovered source as its key, so both rows are dimmed.
    for (const DonutLegendRow* country : countries)
        EXPECT_DOUBLE_EQ(country->opacity(), 0.45) << country->key().toStdString();
    QWidget* channels = section->findChild<QWidget*>(QStringLiteral("proceedsByChannelCard"));
    ASSERT_NE(channels, nullptr);
    // Channels use the same names as sources, so the shared key finds its match here: that slice
    // is highlighted and its row stays at full opacity while the other one fades to 0.45.
    EXPECT_EQ(channels->findChild<Donut*>()->highlighted(), search);
    for (const DonutLegendRow* channel : channels->findChildren<DonutLegendRow*>())
        EXPECT_DOUBLE_EQ(channel->opacity(), channel->key() == search ? 1.0 : 0.45)
            << channel->key().toStdString();
    // Moves the pointer off the row while the section and the key still exist, and then sets
    // motion back, as the setting is not tied to this widget.
    QTest::mouseMove(section.get(), QPoint(1190, 390));
    Motion::setReduced(false);
}

} // namespace
} // namespace qf
