/*
 * Checks the grid's column arithmetic first on its own, through the static columns(), and then
 * through real widgets in a shown window. The window has to be exposed before positions are read,
 * because the layout places its cells when the host is shown.
 */
#include "ui/widgets/AdaptiveGridLayout.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The count is the whole part of (width + spacing) / (minimum + spacing), but at least 1. 411
// gives 423 / 212, so one column; 412 gives 424 / 212, exactly two. The columns then share what
// the gaps leave: (1000 - 4 * 10) / 5 = 192. A width below the minimum still gives one column, as
// narrow as the grid.
TEST(AdaptiveGridLayoutTest, ColumnsFitTheWidth)
{
    const struct
    {
        qreal minimum;
        std::optional<qreal> maximum;
        qreal spacing;
        qreal width;
        int columns;
        qreal columnWidth;
    } cases[] = {
        {200, std::nullopt, 12, 199, 1, 199}, {200, std::nullopt, 12, 411, 1, 411},
        {200, std::nullopt, 12, 412, 2, 200}, {200, std::nullopt, 12, 624, 3, 200},
        {180, 250, 10, 1000, 5, 192},         {180, 250, 10, 700, 3, 226.67},
        {180, 250, 10, 400, 2, 195},          {100, 150, 10, 120, 1, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const auto cols = AdaptiveGridLayout::columns(c.width, c.minimum, c.maximum, c.spacing);
        EXPECT_EQ(cols.count, c.columns);
        EXPECT_NEAR(cols.width, c.columnWidth, 0.01);
    }
}

// A cell with a chosen preferred height. Its preferred width of 50 is far below the minimum column
// widths used here, so a wider cell got its width from the grid.
class SizedCell : public QWidget
{
public:
    explicit SizedCell(int height) : m_height(height) {}
    QSize sizeHint() const override { return {50, m_height}; }

private:
    int m_height;
};

TEST(AdaptiveGridLayoutTest, RowsStretchToTheTallestCellUnlessTopAligned)
{
    for (const bool topAligned : {false, true}) {
        SCOPED_TRACE(topAligned);
        QWidget host;
        auto* grid = new AdaptiveGridLayout(&host);
        grid->setMinimumColumnWidth(200);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(12);
        grid->setTopAligned(topAligned);
        SizedCell* cells[] = {new SizedCell(80), new SizedCell(120), new SizedCell(60)};
        for (SizedCell* cell : cells)
            grid->addWidget(cell);
        host.resize(700, 400);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

        EXPECT_EQ(grid->heightForWidth(700), 120);
        const int expected[] = {80, 120, 60};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cells[i]->y(), 0);
            EXPECT_EQ(cells[i]->height(), topAligned ? expected[i] : 120);
            // Three columns share 700 - 2 * 12 = 676, which is 225.33 each and 225 in whole
            // pixels. The second starts at 225.33 + 12, so at 237.
            EXPECT_EQ(cells[i]->width(), 225);
        }
        EXPECT_EQ(cells[1]->x(), 237);
    }
}

TEST(AdaptiveGridLayoutTest, NarrowWidthWrapsAndMaximumTotalWidthStaysAtTheLeadingEdge)
{
    QWidget host;
    auto* grid = new AdaptiveGridLayout(&host);
    grid->setMinimumColumnWidth(200);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    // 900 would hold four columns; the cap of 410 leaves two of (410 - 10) / 2 = 200. The third
    // cell wraps to y = 50 + 8 = 58, and with its height of 70 the grid needs 128.
    grid->setMaximumTotalWidth(410);
    SizedCell* cells[] = {new SizedCell(50), new SizedCell(50), new SizedCell(70)};
    for (SizedCell* cell : cells)
        grid->addWidget(cell);
    host.resize(900, 300);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    EXPECT_EQ(cells[0]->geometry(), QRect(0, 0, 200, 50));
    EXPECT_EQ(cells[1]->geometry(), QRect(210, 0, 200, 50));
    EXPECT_EQ(cells[2]->geometry(), QRect(0, 58, 200, 70));
    EXPECT_EQ(grid->heightForWidth(900), 128);
}

} // namespace
} // namespace qf
