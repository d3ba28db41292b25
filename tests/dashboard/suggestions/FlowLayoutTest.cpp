/*
 * Lines up chips of fixed sizes and checks where they break, how much room they take and where
 * each one lands. The table sends the same chips and spacing through flowLines, flowSize and
 * flowPlacements; the size from the second becomes the rectangle for the third, so the three have
 * to agree. The last test drives the same rules through FlowLayout with real widgets, including
 * one that gets hidden.
 */
#include "dashboard/suggestions/FlowLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace qf {
namespace {

// A widget of a fixed ideal size.
class Block : public QWidget
{
public:
    Block(QSize size, QWidget* parent) : QWidget(parent), m_size(size) {}
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

QList<QList<int>> lineIndexes(const QList<FlowLine>& lines)
{
    QList<QList<int>> out;
    for (const FlowLine& line : lines) {
        QList<int> indexes;
        for (const FlowEntry& e : line)
            indexes.append(e.index);
        out.append(indexes);
    }
    return out;
}

TEST(FlowLayoutTest, LinesSizesAndPlacements)
{
    const struct
    {
        const char* name;
        QList<QSize> chips;
        // No value means no limit, so the chips share one line and the size is their own: 50 + 6 +
        // 50 = 106. A given width is reported back as it is, even when a chip of 200 sticks out of
        // 110.
        std::optional<int> width;
        int spacing;
        QList<QList<int>> lines;
        // At 110, two chips of 50 take 106 and a third would need 162, so it starts a second line
        // and the height is 20 + 6 + 20 = 46.
        QSize size;
        QList<QRect> placed; // when placed in a rectangle of the reported size
    } cases[] = {
        {"three of 50 at 110", {{50, 20}, {50, 20}, {50, 20}}, 110, 6, {{0, 1}, {2}}, {110, 46},
         {{0, 0, 50, 20}, {56, 0, 50, 20}, {0, 26, 50, 20}}},
        {"one wider than the line", {{200, 20}}, 110, 6, {{0}}, {110, 20}, {{0, 0, 200, 20}}},
        {"unbounded, mixed heights", {{50, 20}, {50, 30}}, std::nullopt, 6, {{0, 1}}, {106, 30},
         {{0, 5, 50, 20}, {56, 0, 50, 30}}},
        {"nothing", {}, std::nullopt, 6, {{}}, {0, 0}, {}},
        {"nothing at a width", {}, 300, 6, {{}}, {300, 0}, {}},
        {"two lines of two at spacing 10", {{40, 10}, {40, 10}, {40, 10}, {40, 10}}, 100, 10, {{0, 1}, {2, 3}},
         {100, 30}, {{0, 0, 40, 10}, {50, 0, 40, 10}, {0, 20, 40, 10}, {50, 20, 40, 10}}},
        // A chip that exactly fills the rest of the line stays on it; one more point does not.
        {"exact fit", {{50, 10}, {54, 10}, {1, 10}}, 110, 6, {{0, 1}, {2}}, {110, 26},
         {{0, 0, 50, 10}, {56, 0, 54, 10}, {0, 16, 1, 10}}},
        {"odd height difference", {{10, 21}, {10, 10}}, std::nullopt, 6, {{0, 1}}, {26, 21},
         {{0, 0, 10, 21}, {16, 5, 10, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lineIndexes(flowLines(c.chips, c.width, c.spacing)), c.lines);
        const QSize size = flowSize(c.chips, c.width, c.spacing);
        EXPECT_EQ(size, c.size);
        // Lower chips are centred in their line: 20 in a line of 30 starts at 5, and 10 in a line
        // of 21 also starts at 5, the half point dropped.
        EXPECT_EQ(flowPlacements(c.chips, QRect(QPoint(0, 0), size), c.spacing), c.placed);
    }
}

TEST(FlowLayoutTest, FirstLineIsMeasuredWithoutATrailingGap)
{
    const QList<QSize> chips(4, QSize(40, 10));
    const QList<FlowLine> lines = flowLines(chips, 100, 10);
    ASSERT_EQ(lines.size(), 2);
    // 40 + 10 + 40 is 90; a gap counted after the last chip would give 100.
    EXPECT_EQ(flowSize(chips.mid(0, 2), std::nullopt, 10).width(), 90);
}

TEST(FlowLayoutTest, LayoutPlacesWidgetsInsideItsRectangle)
{
    QWidget host;
    auto* flow = new FlowLayout(6, &host);
    QList<Block*> blocks;
    for (const QSize size : {QSize(50, 20), QSize(50, 30), QSize(200, 20)}) {
        blocks.append(new Block(size, &host));
        flow->addWidget(blocks.last());
    }
    EXPECT_TRUE(flow->hasHeightForWidth());
    // The hint assumes no width limit, so all three blocks count as one line.
    EXPECT_EQ(flow->sizeHint(), QSize(50 + 6 + 50 + 6 + 200, 30));
    EXPECT_EQ(flow->heightForWidth(110), 30 + 6 + 20);

    flow->setGeometry(QRect(10, 20, 110, 56));
    // Placements start from the rectangle's corner, not from zero: 20 plus (30 - 20) / 2 gives 25.
    EXPECT_EQ(blocks[0]->geometry(), QRect(10, 25, 50, 20));
    EXPECT_EQ(blocks[1]->geometry(), QRect(66, 20, 50, 30));
    // Never squeezed: the wide chip keeps its width on a line of its own.
    EXPECT_EQ(blocks[2]->geometry(), QRect(10, 56, 200, 20));

    // A hidden chip takes no room.
    blocks[1]->hide();
    // The height falls to 20 as well, because the hidden block was the tallest.
    EXPECT_EQ(flow->sizeHint(), QSize(50 + 6 + 200, 20));
}

} // namespace
} // namespace qf
