/*
 * Checks the built acquisition tab: which rows appear, their texts, fonts and colours, and how
 * pointing at a row affects the rest. The plain tests build the page straight from a model, with
 * no dashboard behind it. The hover tests need a dashboard, since the hovered key lives in its
 * state: pointing at a source row or a device legend row writes the key there, and the source rows
 * and donuts follow it. Widgets are found by object name, so renaming one in the tab breaks these
 * tests.
 */
#include "AcquisitionFixtures.h"
#include "dashboard/support/DashboardFixture.h"

#include "dashboard/release/AcquisitionTab.h"
#include "dashboard/release/JourneyCard.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/Donut.h"
#include "ui/widgets/DonutLegend.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"

#include <QLayout>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <memory>

namespace qf {
namespace {

using test::kAcquisitionLocale;

// Every highlight change shows at once.
class InstantMotion
{
public:
    // The setting is global, so the destructor turns it off again for the tests that follow. It
    // sets false rather than the former value, so two of these must not overlap.
    InstantMotion() { Motion::setReduced(true); }
    ~InstantMotion() { Motion::setReduced(false); }
};

// Lists the object names of the page's top-level rows in layout order. Layout items that hold no
// widget, such as spacing, are skipped.
QStringList rowNames(QWidget& page)
{
    QStringList names;
    for (int i = 0; i < page.layout()->count(); ++i) {
        if (QWidget* row = page.layout()->itemAt(i)->widget())
            names.append(row->objectName());
    }
    return names;
}

// Reads the colour from the label's palette, so it sees what was set there and not the pixels
// drawn.
QColor textColour(const QWidget* label)
{
    return label->palette().color(QPalette::WindowText);
}

// Finds a row by its key as well as its object name, since source and country rows are both called
// "splitRow". Returns null if the scope has no such row.
DonutLegendRow* rowWithKey(QWidget& scope, const QString& objectName, const QString& key)
{
    for (DonutLegendRow* row : scope.findChildren<DonutLegendRow*>(objectName)) {
        if (row->key() == key)
            return row;
    }
    return nullptr;
}

// Builds the tab without a parent, so the returned pointer has to own it. With the default null
// hover key the page is tied to no hover state.
std::unique_ptr<QWidget> page(const ReleaseEvent& event, const Derived& d, HoverKey* hovered = nullptr)
{
    return std::unique_ptr<QWidget>(acquisitionTab(acquisitionTabModel(event, d, kAcquisitionLocale), hovered,
                                                   kAcquisitionLocale));
}

TEST(AcquisitionTabTest, RowsFollowTheirOrderAndShowOnlyWithTheirData)
{
    const ReleaseEvent full = test::acquisitionRelease();
    // The temporary page lives until the end of this statement, long enough for its row names to
    // be copied out.
    EXPECT_EQ(rowNames(*page(full, test::acquisitionDerived(full))),
              (QStringList{QStringLiteral("comparisonLine"), QStringLiteral("acquisitionJourney"),
                           QStringLiteral("acquisitionCards"), QStringLiteral("summarySentence"),
                           QStringLiteral("downloadSources"), QStringLiteral("topCountries"),
                           QStringLiteral("deviceAndReferrerCards")}));

    // Without referrers the last row stays but holds a single card, so the row and its cards are
    // decided separately.
    Derived devicesOnly = test::acquisitionDerived(full);
    devicesOnly.referrers.clear();
    const std::unique_ptr<QWidget> withDevices = page(full, devicesOnly);
    const auto* cards = withDevices->findChild<QWidget*>(QStringLiteral("deviceAndReferrerCards"));
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->layout()->count(), 1);
    EXPECT_TRUE(cards->findChild<QWidget*>(QStringLiteral("deviceCard")));

    const std::unique_ptr<QWidget> bare = page(test::bareRelease(), Derived{});
    EXPECT_EQ(rowNames(*bare), (QStringList{QStringLiteral("comparisonLine"), QStringLiteral("acquisitionCards")}));
    const auto* search = bare->findChild<QWidget*>(QStringLiteral("searchCard"));
    ASSERT_TRUE(search);
    // Without search data the card drops its info button and shows a dash and a reason instead.
    EXPECT_FALSE(search->findChild<InfoButton*>());
    EXPECT_EQ(search->findChild<QLabel*>(QStringLiteral("figure"))->text(), QStringLiteral("\u2013"));
    EXPECT_EQ(search->findChild<QLabel*>(QStringLiteral("reason"))->text(),
              QStringLiteral("No analytics for these days"));
}

TEST(AcquisitionTabTest, ListingCardShowsTheChangeInTheSectionTitleFontOrLinesWithTheirNames)
{
    const std::unique_ptr<QWidget> unchanged = page(test::bareRelease(), Derived{});
    const auto* change = unchanged->findChild<QLabel*>(QStringLiteral("listingUnchanged"));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->text(), QStringLiteral("No listing change"));
    // The unchanged text stands in for the list of lines, and is set in the larger title role
    // rather than as a line.
    EXPECT_EQ(change->font(), Fonts::sectionTitle());

    ReleaseEvent event = test::acquisitionRelease();
    const std::unique_ptr<QWidget> changed = page(event, Derived{});
    const auto lines = changed->findChildren<QWidget*>(QStringLiteral("listingLine"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]->findChild<QLabel*>(QStringLiteral("listingLabel"))->text(), QStringLiteral("Keywords"));
    EXPECT_EQ(lines[0]->findChild<QLabel*>(QStringLiteral("listingText"))->text(), QStringLiteral("2 of 5 languages"));
    // The languages behind "2 of 5 languages" are found in the tooltip, so the expected value goes
    // through the same plainToolTip conversion.
    EXPECT_EQ(lines[0]->toolTip(), plainToolTip(QStringLiteral("English, German")));
    EXPECT_FALSE(changed->findChild<QLabel*>(QStringLiteral("listingUnchanged")));
}

TEST(AcquisitionTabTest, SplitChangesAreTealUnlessTheDailyAverageFell)
{
    ReleaseEvent event = test::bareRelease();
    // One source for each colour: 0 to 1.5 is a rise, 2 to 0 a fall, and 3 to 3 no change. The
    // labels below are matched by index, so they rely on this order.
    event.sources = {test::split(QStringLiteral("App referrer"), 0, 1.5, 0, 0.2),
                     test::split(QStringLiteral("Web referrer"), 2, 0, 0.3, 0),
                     test::split(QStringLiteral("App Store browse"), 3, 3, 0.7, 0.8)};
    const std::unique_ptr<QWidget> tab = page(event, Derived{});
    const auto changes = tab->findChildren<QLabel*>(QStringLiteral("splitChange"));
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0]->text(), QStringLiteral("New"));
    EXPECT_EQ(textColour(changes[0]), Palette::teal());
    EXPECT_EQ(changes[1]->text(), QStringLiteral("-100%"));
    EXPECT_EQ(textColour(changes[1]), Palette::rust());
    EXPECT_EQ(changes[2]->text(), QStringLiteral("+0%"));
    // The model counts +0% as good, yet the tab draws it in a neutral colour, so the colour can't
    // be taken from that flag alone.
    EXPECT_EQ(textColour(changes[2]), Palette::inkSecondary()) << "no change reads neither way";
    EXPECT_EQ(tab->findChildren<QLabel*>(QStringLiteral("splitPerDay"))[0]->text(), QStringLiteral("0.0 \u2192 1.5"));
}

TEST(AcquisitionJourneyTest, OneStepPerFunnelElementWithCaretsBetween)
{
    QList<JourneyStepTexts> steps;
    for (const QString& name : {QStringLiteral("Downloads"), QStringLiteral("Purchases")})
        steps.append(journeyStepTexts({name, {4, 5}}, journeyStageNames(), kAcquisitionLocale));
    // Carets stand between steps, so there is one fewer than there are steps: 1 for two steps here
    // and 4 for five below.
    AcquisitionJourney two(steps);
    EXPECT_EQ(two.steps().size(), 2);
    EXPECT_EQ(two.findChildren<QWidget*>(QStringLiteral("journeyCaret")).size(), 1);

    const ReleaseEvent event = test::acquisitionRelease();
    const AcquisitionTabModel model = acquisitionTabModel(event, Derived{}, kAcquisitionLocale);
    ASSERT_EQ(model.journey.size(), 5);
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* five = new AcquisitionJourney(model.journey);
    column->addWidget(five);
    for (const int width : {1200, 640}) {
        SCOPED_TRACE(width);
        host.resize(width, 300);
        host.show();
        // Delivers the pending layout requests and then forces the layout, because the widths read
        // below would otherwise be those from before the resize.
        QCoreApplication::sendPostedEvents();
        column->activate();
        EXPECT_EQ(five->findChildren<QWidget*>(QStringLiteral("journeyCaret")).size(), 4);
        const int first = five->steps().first()->width();
        // Rules out steps that are equal only because they have collapsed.
        EXPECT_GT(first, 40);
        // One pixel of tolerance, since a row's width rarely divides evenly into whole pixels.
        for (const QWidget* step : five->steps())
            EXPECT_NEAR(step->width(), first, 1);
    }
}

// The page shown in a window, its hover bound to the dashboard's hoveredSlice.
class AcquisitionHoverTest : public test::DashboardFixture
{
protected:
    // The order matters: the dashboard has to exist before its state is used, and the derived data
    // is published before the tab is built from that state. The window must be exposed before the
    // pointer is moved over it.
    void SetUp() override
    {
        DashboardFixture::SetUp();
        makeDashboard();
        event = test::acquisitionRelease();
        publish(test::acquisitionDerived(event));
        host = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(host.get());
        column->addWidget(acquisitionTab(state(), event, kAcquisitionLocale));
        host->resize(1200, 1600);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        // The pointer starts over the page's margin, whatever the previous test left under it.
        QTest::mouseMove(host.get(), QPoint(2, 2));
        QCoreApplication::processEvents();
        // Starting with nothing hovered ensures that a key seen later comes from the test's own
        // pointing.
        ASSERT_EQ(state().hoveredSlice(), std::nullopt);
    }

    // Moves the pointer off the rows and destroys the page while the dashboard it is bound to
    // still exists; the base class is torn down last.
    void TearDown() override
    {
        QTest::mouseMove(host.get(), QPoint(2, 2));
        host.reset();
        DashboardFixture::TearDown();
    }

    // Moves the pointer to the widget's centre and handles the resulting events, so the hover has
    // taken effect when this returns.
    void pointAt(QWidget* widget)
    {
        QTest::mouseMove(widget, widget->rect().center());
        QCoreApplication::processEvents();
    }

    // Searches inside the sources panel, because the country rows carry the same object name.
    QList<DonutLegendRow*> sourceRows() const
    {
        return host->findChild<QWidget*>(QStringLiteral("downloadSources"))
            ->findChildren<DonutLegendRow*>(QStringLiteral("splitRow"));
    }

    // As a member it is in force before SetUp builds the page and until after TearDown, so
    // opacities can be read without waiting for an animation.
    InstantMotion instant;
    ReleaseEvent event;
    std::unique_ptr<QWidget> host;
};

TEST_F(AcquisitionHoverTest, PointingAtASourceRowHighlightsItsSliceAndDimsTheOtherRows)
{
    const QString search = QStringLiteral("App Store search");
    pointAt(rowWithKey(*host, QStringLiteral("splitRow"), search));
    EXPECT_EQ(state().hoveredSlice(), search);
    // Of the four source rows the one pointed at stays at full opacity and the other three drop to
    // 0.45.
    for (const DonutLegendRow* row : sourceRows())
        EXPECT_DOUBLE_EQ(row->opacity(), row->key() == search ? 1.0 : 0.45) << row->key().toStdString();
    // Both donuts follow the same key, so the slice stands out before and after the release alike.
    for (const QString& name : {QStringLiteral("donutBefore"), QStringLiteral("donutAfter")}) {
        const auto* donut = host->findChild<Donut*>(name);
        ASSERT_TRUE(donut);
        EXPECT_EQ(donut->highlighted(), search);
    }
}

TEST_F(AcquisitionHoverTest, PointingAtACountryRowDimsNothingAndWritesNothing)
{
    // Country rows are the same widget class as source rows but take no part in the shared hover,
    // neither writing the key nor reacting to it.
    const auto countries = host->findChild<QWidget*>(QStringLiteral("topCountries"))
                               ->findChildren<DonutLegendRow*>(QStringLiteral("splitRow"));
    ASSERT_EQ(countries.size(), 3);
    pointAt(countries[1]);
    EXPECT_EQ(state().hoveredSlice(), std::nullopt);
    for (const DonutLegendRow* row : countries)
        EXPECT_DOUBLE_EQ(row->opacity(), 1.0);
    for (const DonutLegendRow* row : sourceRows())
        EXPECT_DOUBLE_EQ(row->opacity(), 1.0);

    // A key hovered elsewhere still leaves the countries alone.
    state().setHoveredSlice(QStringLiteral("App Store search"));
    for (const DonutLegendRow* row : countries)
        EXPECT_DOUBLE_EQ(row->opacity(), 1.0);
}

TEST_F(AcquisitionHoverTest, PointingAtMacInTheDeviceLegendDimsEverySourceRow)
{
    auto* devices = host->findChild<QWidget*>(QStringLiteral("deviceCard"));
    ASSERT_TRUE(devices);
    // The fixture calls this device "Desktop", while its legend row has the key "Mac".
    DonutLegendRow* mac = rowWithKey(*devices, QStringLiteral("legendRow"), QStringLiteral("Mac"));
    ASSERT_TRUE(mac);
    pointAt(mac);
    EXPECT_EQ(state().hoveredSlice(), QStringLiteral("Mac"));
    // No source has the key "Mac", so no row matches the hovered slice and all four are dimmed.
    for (const DonutLegendRow* row : sourceRows())
        EXPECT_DOUBLE_EQ(row->opacity(), 0.45) << row->key().toStdString();
}

} // namespace
} // namespace qf
