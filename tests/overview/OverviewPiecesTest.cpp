/*
 * Checks the small building blocks of the overview: the change notes, the legend rows beside the
 * share chart and the app tiles. The change texts are compared against a table, while rows and
 * tiles are put in a real window and clicked. A click on them opens its destination through a
 * posted event, so the tests call sendPostedEvents before they look at what was opened. The legend
 * tests share a fixture with one app slice and one gathered slice, whose rows all watch the same
 * HoverKey.
 */
#include "OverviewFixtures.h"

#include "overview/OverviewPieces.h"
#include "ui/widgets/AppIcon.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/PlainLabel.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::kUS;

// The percentage is the change relative to the previous value: 40 to 50 is 10 / 40 = +25%, and 50
// to 40 is -10 / 50 = -20%. From 213 to 212 is about -0.5%, which has to read +0% without a minus
// sign. A rise from zero has no percentage and reads "New".
TEST(OverviewPiecesTest, ChangeNoteAndLine)
{
    const struct {
        double previous;
        double current;
        // Empty when there is nothing to compare, as with a previous value that is negative or two
        // zeros. The line beside it still needs words then and says "No change".
        std::optional<ChangeNote> note;
        ChangeLine line;
    } cases[] = {
        {40, 50, ChangeNote{"+25%", PaletteColor::teal}, {{"+25%", PaletteColor::teal}, "vs Jan"}},
        {50, 40, ChangeNote{"-20%", PaletteColor::rust}, {{"-20%", PaletteColor::rust}, "vs Jan"}},
        // A change that reads +0% moved neither way: neutral ink, also when it fell a little.
        {50, 50, ChangeNote{"+0%", PaletteColor::inkSecondary}, {{"+0%", PaletteColor::inkSecondary}, "vs Jan"}},
        {213, 212, ChangeNote{"+0%", PaletteColor::inkSecondary}, {{"+0%", PaletteColor::inkSecondary}, "vs Jan"}},
        {0, 7, ChangeNote{"New", PaletteColor::teal}, {{"New", PaletteColor::teal}, "vs Jan"}},
        {0, 0, std::nullopt, {{"No change", PaletteColor::inkSecondary}, "vs Jan"}},
        {-5, -8, std::nullopt, {{"No change", PaletteColor::inkSecondary}, "vs Jan"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(changeNote(c.previous, c.current, kUS), c.note) << c.previous << " → " << c.current;
        EXPECT_EQ(changeLine(c.previous, c.current, QStringLiteral("Jan"), kUS), c.line)
            << c.previous << " → " << c.current;
    }
}

class LegendRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        overview = test::overviewWith({QStringLiteral("Habit Garden")});
        apps = {test::makeApp(QStringLiteral("1"), QStringLiteral("Habit Garden"))};
        // The empty id marks the gathered slice, which stands for no single app.
        slices = {{QStringLiteral("1"), QStringLiteral("Habit Garden"), 1200, PaletteColor::teal},
                  {QString(), QStringLiteral("Other apps"), 300, PaletteColor::slate}};
        auto* column = new QVBoxLayout(&host);
        for (const ShareSlice& slice : slices) {
            // The two amounts add up to 1500, so dividing by 15 gives the share in percent: 1200
            // reads 80% and 300 reads 20%.
            rows.append(legendRow(slice, overview, [](double v) { return QString::number(v / 15) + u'%'; }, apps,
                                  &hovered, [this](const Destination& d) { opened.append(d); }, kUS));
            column->addWidget(rows.last());
        }
        host.resize(360, 80);
        host.show();
        // A fatal failure here keeps the test body from running, so no test clicks on a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    PortfolioOverview overview;
    Rows<TrackedApp> apps;
    QList<ShareSlice> slices;
    // Declared before the host so that it is destroyed after it: the host owns the rows, and they
    // hold a pointer to this key.
    HoverKey hovered;
    QWidget host;
    QList<SliceLegendRow*> rows;
    QList<Destination> opened;
};

TEST_F(LegendRowsTest, AnAppOpensOnItsLifetimeTabAndTheGatheredSliceNothing)
{
    EXPECT_NE(rows[0]->findChild<AppIcon*>(), nullptr);
    EXPECT_EQ(rows[1]->findChild<AppIcon*>(), nullptr); // a coloured circle instead
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("sliceAmount"))->text(), QStringLiteral("$1,200"));
    // The accessible name joins the slice's name with the text from the share formatter.
    EXPECT_EQ(rows[0]->accessibleName(), QStringLiteral("Habit Garden 80%"));

    // The gathered row is clicked first, while the list is still empty, so anything it opened
    // would show.
    QTest::mouseClick(rows[1], Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(opened.isEmpty());
    // Opening waits for the click to end: it replaces the page.
    QTest::mouseClick(rows[0], Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], (Destination{SidebarItem::app(QStringLiteral("1")), AppTab::lifetime}));

    opened.clear();
    const OpenDestination open = [this](const Destination& d) { opened.append(d); };
    // openSlice looks the slice up by name. Neither a slice without an app nor a name that isn't
    // in the list may open anything.
    openSlice(QStringLiteral("Other apps"), slices, open);
    openSlice(QStringLiteral("Unknown"), slices, open);
    EXPECT_TRUE(opened.isEmpty());
    openSlice(QStringLiteral("Habit Garden"), slices, open);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(LegendRowsTest, OpeningMayDeleteTheClickedRow)
{
    // Declared before it is assigned, because the callback refers to it. The QPointer turns null
    // once the row is deleted, which is what the last check reads.
    QPointer<SliceLegendRow> row;
    row = legendRow(slices[0], overview, [](double) { return QString(); }, apps, &hovered,
                    [&](const Destination& d) {
                        // Deleting the row from inside its own callback stands for a page that is
                        // replaced on opening. It works only because the callback runs after the
                        // mouse event has been handled.
                        opened.append(d);
                        delete row.data();
                    },
                    kUS);
    host.layout()->addWidget(row);
    // The host is already on screen, so the new row is shown explicitly to be visible before the
    // click.
    row->show();
    QTest::mouseClick(row, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(row.isNull());
}

TEST_F(LegendRowsTest, TheOtherRowsFadeWhileOneIsHovered)
{
    hovered.setKey(QStringLiteral("Habit Garden"));
    QTest::qWait(300); // the fade eases
    EXPECT_DOUBLE_EQ(rows[0]->opacity(), 1.0);
    // The hovered row keeps full opacity and the other eases to 0.45; the tolerance allows for the
    // end of the animation.
    EXPECT_NEAR(rows[1]->opacity(), 0.45, 0.01);
    hovered.clear();
    QTest::qWait(300);
    EXPECT_DOUBLE_EQ(rows[1]->opacity(), 1.0);
}

TEST(OverviewPiecesTest, AppTilesOpenTheirTabAndCutLongNamesAtTwoLines)
{
    const QString longName = QStringLiteral("A very long application name that goes on and on past two lines");
    const QList<AppCaption> entries = {{test::makeApp(QStringLiteral("7"), longName), QStringLiteral("3 to do")},
                                       {test::makeApp(QStringLiteral("8"), QStringLiteral("Tip Split")), "Free"}};
    QList<Destination> opened;
    const QList<QWidget*> tiles = appTiles(entries, AppTab::suggestions, PaletteColor::coral,
                                           [&](const Destination& d) { opened.append(d); });
    ASSERT_EQ(tiles.size(), 2);
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    for (QWidget* tile : tiles)
        row->addWidget(tile);
    host.resize(320, 240);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    auto* name = tiles[0]->findChild<PlainLabel*>(QStringLiteral("appTileName"));
    // The lines depend on the label's real width, so they are read only after the window has been
    // laid out and exposed.
    const QStringList lines = name->visibleLines(name->width());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("…")));
    // The tooltip still names the app when the tile cuts its name.
    EXPECT_EQ(tiles[0]->toolTip().contains(QStringLiteral("Open A very long")), true);

    QTest::mouseClick(tiles[1], Qt::LeftButton, {}, tiles[1]->rect().center());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], (Destination{SidebarItem::app(QStringLiteral("8")), AppTab::suggestions}));
}

} // namespace
} // namespace qf
