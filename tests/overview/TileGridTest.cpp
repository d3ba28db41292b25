#include "overview/TileGrid.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace qf {
namespace {

constexpr qreal kMin = 180;
constexpr qreal kSpacing = 12;

QList<QRectF> frames(qreal width, const QList<int>& spans, const QList<qreal>& heights = {}, qreal* total = nullptr)
{
    return tileFrames(width, kMin, kSpacing, spans,
                      [&](int i, qreal) { return heights.isEmpty() ? 50.0 : heights[i]; }, total);
}

TEST(TileGridTest, ColumnsFollowTheWidth)
{
    const struct { qreal width; int columns; } cases[] = {
        {371, 1}, {372, 2}, {563, 2}, {564, 3}, {755, 3}, {756, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tileColumns(c.width, kMin, kSpacing), c.columns) << c.width;
        // One tile per column fills a row; one more opens the next.
        QList<int> spans(c.columns + 1, 1);
        const QList<QRectF> placed = frames(c.width, spans);
        EXPECT_EQ(placed[c.columns - 1].y(), 0) << c.width;
        EXPECT_GT(placed[c.columns].y(), 0) << c.width;
    }
}

TEST(TileGridTest, RowsArePackedInOrderAndStretchedToTheWidth)
{
    struct Case
    {
        qreal width;
        QList<int> spans;
        QList<QRectF> expected;
    };
    const Case cases[] = {
        {400, {1, 1, 1, 1}, {{0, 0, 194, 50}, {206, 0, 194, 50}, {0, 62, 194, 50}, {206, 62, 194, 50}}},
        // A full row, then the span-2 tile alone, stretched over all four columns.
        {800, {1, 1, 1, 1, 2}, {{0, 0, 191, 50}, {203, 0, 191, 50}, {406, 0, 191, 50}, {609, 0, 191, 50},
                                {0, 62, 800, 50}}},
        // The fourth tile and the span-2 tile share the second row at one and two columns.
        {600, {1, 1, 1, 1, 2}, {{0, 0, 192, 50}, {204, 0, 192, 50}, {408, 0, 192, 50}, {0, 62, 192, 50},
                                {204, 62, 396, 50}}},
        // More columns than there are count as all of them.
        {600, {5}, {{0, 0, 600, 50}}},
        {600, {1, 5}, {{0, 0, 600, 50}, {0, 62, 600, 50}}},
        // A span below 1 counts as 1.
        {400, {0, -3}, {{0, 0, 194, 50}, {206, 0, 194, 50}}},
        // A row of spans 2 and 1 in four columns becomes 2⅔ and 1⅓.
        {756, {2, 1}, {{0, 0, 500, 50}, {512, 0, 244, 50}}},
    };
    for (const Case& c : cases) {
        const QList<QRectF> placed = frames(c.width, c.spans);
        ASSERT_EQ(placed.size(), c.expected.size()) << c.width;
        for (int i = 0; i < placed.size(); ++i) {
            EXPECT_NEAR(placed[i].x(), c.expected[i].x(), 0.01) << c.width << " tile " << i;
            EXPECT_NEAR(placed[i].y(), c.expected[i].y(), 0.01) << c.width << " tile " << i;
            EXPECT_NEAR(placed[i].width(), c.expected[i].width(), 0.01) << c.width << " tile " << i;
            EXPECT_NEAR(placed[i].height(), c.expected[i].height(), 0.01) << c.width << " tile " << i;
        }
    }
}

TEST(TileGridTest, ARowIsAsHighAsItsTallestTile)
{
    qreal total = 0;
    const QList<QRectF> placed = frames(800, {1, 1, 1, 1, 1}, {100, 140, 90, 90, 30}, &total);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(placed[i].height(), 140) << i;
    EXPECT_EQ(placed[4].y(), 152);
    EXPECT_EQ(placed[4].height(), 30);
    EXPECT_EQ(total, 182);

    frames(800, {}, {}, &total);
    EXPECT_EQ(total, 0);
}

TEST(TileGridTest, LaysOutWidgetsByTheirSpanAndHeight)
{
    QWidget holder;
    auto* grid = new TileGrid(180, 12, &holder);
    EXPECT_TRUE(grid->hasHeightForWidth());
    EXPECT_EQ(grid->heightForWidth(600), 0);

    QList<QWidget*> tiles;
    for (const int height : {60, 80, 60, 60}) {
        auto* tile = new QWidget;
        tile->setFixedHeight(height);
        grid->addWidget(tile);
        tiles.append(tile);
    }
    TileGrid::setSpan(tiles[3], 2);
    EXPECT_EQ(TileGrid::span(tiles[0]), 1);
    EXPECT_EQ(TileGrid::span(tiles[3]), 2);

    // Without a width the grid is one column of 10 points.
    EXPECT_EQ(grid->sizeHint(), QSize(10, 80 + 60 + 60 + 60 + 3 * 12));

    holder.resize(600, grid->heightForWidth(600));
    grid->setGeometry(QRect(0, 0, 600, grid->heightForWidth(600)));
    EXPECT_EQ(grid->heightForWidth(600), 80 + 12 + 60);
    EXPECT_EQ(tiles[0]->geometry(), QRect(0, 0, 192, 60));
    EXPECT_EQ(tiles[1]->geometry(), QRect(204, 0, 192, 80));
    EXPECT_EQ(tiles[3]->geometry(), QRect(0, 92, 600, 60));
}

} // namespace
} // namespace qf
