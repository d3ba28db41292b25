/*
 * Wraps items onto lines at their size hints. flowLines alone decides the breaks, and both
 * flowSize and flowPlacements build on it, so the height reported for a width and the rectangles
 * given out at that width agree. FlowLayout feeds these functions the hints of its non-empty
 * items: heightForWidth and sizeHint measure, setGeometry places. The layout owns its items until
 * takeAt hands them out.
 */
#include "dashboard/suggestions/FlowLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace qf {
namespace {

int lineHeight(const FlowLine& line)
{
    int height = 0;
    for (const FlowEntry& entry : line)
        height = std::max(height, entry.height);
    return height;
}

int lineWidth(const FlowLine& line, int spacing)
{
    if (line.isEmpty())
        return 0;
    int width = 0;
    for (const FlowEntry& entry : line)
        width += entry.width;
    // Spacing counts between entries only: widths 40 and 30 with spacing 6 give 76.
    return width + spacing * int(line.size() - 1);
}

} // namespace

QList<FlowLine> flowLines(const QList<QSize>& sizes, std::optional<int> maxWidth, int spacing)
{
    // Starting with one empty line keeps lines.last() valid in the loop and gives an empty list a
    // height of 0.
    QList<FlowLine> lines(1);
    int x = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        const int w = sizes[i].width();
        // x is where the next chip would start, spacing included. With maxWidth 100 and spacing 6,
        // a chip of 44 after one of 50 still fits (56 + 44 = 100), while one of 45 wraps.
        if (x > 0 && maxWidth && x + w > *maxWidth) {
            lines.append(FlowLine());
            x = 0;
        }
        lines.last().append({i, w, sizes[i].height()});
        x += w + spacing;
    }
    return lines;
}

QSize flowSize(const QList<QSize>& sizes, std::optional<int> width, int spacing)
{
    const QList<FlowLine> lines = flowLines(sizes, width, spacing);
    int height = spacing * int(lines.size() - 1);
    int widest = 0;
    for (const FlowLine& line : lines) {
        height += lineHeight(line);
        widest = std::max(widest, lineWidth(line, spacing));
    }
    return {width ? *width : widest, height};
}

QList<QRect> flowPlacements(const QList<QSize>& sizes, const QRect& bounds, int spacing)
{
    QList<QRect> placed(sizes.size());
    int y = bounds.top();
    for (const FlowLine& line : flowLines(sizes, bounds.width(), spacing)) {
        const int height = lineHeight(line);
        int x = bounds.left();
        for (const FlowEntry& entry : line) {
            // Whole pixels: the odd pixel of a centred chip goes below it, in every line alike.
            placed[entry.index] = QRect(x, y + (height - entry.height) / 2, entry.width, entry.height);
            x += entry.width + spacing;
        }
        y += height + spacing;
    }
    return placed;
}

FlowLayout::FlowLayout(int spacing, QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    // Each takeAt shortens the list, so index 0 is the next item until null ends the loop.
    // Deleting a widget's item leaves the widget itself to its parent.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, which is how callers walking a QLayout find
    // its end.
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

QList<QSize> FlowLayout::visibleSizes(QList<QLayoutItem*>* items) const
{
    QList<QSize> sizes;
    for (QLayoutItem* item : m_items) {
        // The item of a hidden widget counts as empty, so it takes neither room nor spacing. Sizes
        // and items are appended together, so their indexes match.
        if (item->isEmpty())
            continue;
        sizes.append(item->sizeHint());
        if (items)
            items->append(item);
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // Margins wider than the offered width would otherwise make the inner width negative.
    const int inner = std::max(0, width - m.left() - m.right());
    return flowSize(visibleSizes(), inner, spacing()).height() + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    return flowSize(visibleSizes(), std::nullopt, spacing()).grownBy(m);
}

QSize FlowLayout::minimumSize() const
{
    // Any width will do: chips wrap, and one too wide for the line overflows it. The height
    // comes from heightForWidth.
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    QList<QLayoutItem*> items;
    const QList<QSize> sizes = visibleSizes(&items);
    const QRect bounds = rect.marginsRemoved(contentsMargins());
    const QList<QRect> placed = flowPlacements(sizes, bounds, spacing());
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    // Placements are worked out left to right and mirrored within the bounds for right-to-left: in
    // bounds 100 wide, a chip of 30 at the left edge moves to 70.
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setGeometry(QStyle::visualRect(direction, bounds, placed[i]));
}

} // namespace qf
