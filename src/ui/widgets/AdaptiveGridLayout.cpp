/*
 * Arranges items row by row in equal columns whose number follows from the width offered.
 * Measuring and placing share one routine, place, so the height promised by heightForWidth matches
 * what setGeometry then lays out. That routine takes its columns from columnsFor, which removes
 * margins and applies the width cap before the arithmetic in columns. Setters and changes to the
 * item list invalidate the layout so that Qt asks for its sizes again.
 */
#include "ui/widgets/AdaptiveGridLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qf {

AdaptiveGridLayout::AdaptiveGridLayout(QWidget* parent) : QLayout(parent)
{
    // A layout otherwise takes its margins from the style.
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout()
{
    // takeAt returns null once the list is empty, which ends the loop. Deleting a layout item does
    // not delete the widget it wraps; that belongs to its parent.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void AdaptiveGridLayout::setMinimumColumnWidth(int width)
{
    // At least 1 keeps the divisor in columns above zero for any spacing of zero or more.
    m_minimum = qMax(1, width);
    invalidate();
}

void AdaptiveGridLayout::setMaximumColumnWidth(std::optional<int> width)
{
    m_maximum = width;
    invalidate();
}

void AdaptiveGridLayout::setHorizontalSpacing(int spacing)
{
    m_hSpacing = spacing;
    invalidate();
}

void AdaptiveGridLayout::setVerticalSpacing(int spacing)
{
    m_vSpacing = spacing;
    invalidate();
}

void AdaptiveGridLayout::setTopAligned(bool topAligned)
{
    m_topAligned = topAligned;
    invalidate();
}

void AdaptiveGridLayout::setMaximumTotalWidth(std::optional<int> width)
{
    m_maxTotal = width;
    invalidate();
}

AdaptiveGridLayout::Columns AdaptiveGridLayout::columns(qreal width, qreal minimum, std::optional<qreal> maximum,
                                                        qreal spacing)
{
    // n columns need n * minimum + (n - 1) * spacing, so one spacing is added to both sides before
    // dividing. Width 640, minimum 200 and spacing 12 give 652 / 212 = 3.07, hence 3 columns of
    // (640 - 24) / 3 = 205.33. At 624 exactly 3 columns of 200 fit. A width below the minimum
    // still gives one column, narrower than the minimum.
    const int count = std::max(1, int(std::floor((width + spacing) / (minimum + spacing))));
    qreal columnWidth = (width - (count - 1) * spacing) / count;
    if (maximum)
        columnWidth = std::min(columnWidth, *maximum);
    // Margins wider than the rectangle make the width negative, so it stops at 0.
    return {count, std::max<qreal>(0, columnWidth)};
}

AdaptiveGridLayout::Columns AdaptiveGridLayout::columnsFor(int width) const
{
    const QMargins m = contentsMargins();
    int inner = width - m.left() - m.right();
    // The cap applies to the width inside the margins, not to the whole layout.
    if (m_maxTotal)
        inner = std::min(inner, *m_maxTotal);
    std::optional<qreal> maximum;
    if (m_maximum)
        maximum = *m_maximum;
    return columns(inner, m_minimum, maximum, m_hSpacing);
}

void AdaptiveGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const
{
    // An index outside the list gives null, which Qt relies on when it walks a layout until no
    // item is left.
    return m_items.value(index);
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // Ownership passes to the caller, who has to delete the item.
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int AdaptiveGridLayout::count() const
{
    return int(m_items.size());
}

Qt::Orientations AdaptiveGridLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool AdaptiveGridLayout::hasHeightForWidth() const
{
    return true;
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), false);
}

QSize AdaptiveGridLayout::sizeHint() const
{
    // Up to three columns side by side.
    const QMargins m = contentsMargins();
    // Hidden items count here, and an empty grid is still one column wide. With the default sizes,
    // three or more items ask for 3 * 200 + 2 * 12 = 624 plus margins.
    const int columns = std::clamp(int(m_items.size()), 1, 3);
    const int width = columns * m_minimum + (columns - 1) * m_hSpacing + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize AdaptiveGridLayout::minimumSize() const
{
    // The real height comes from heightForWidth; the least is one row of the tallest cell.
    const QMargins m = contentsMargins();
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width = std::max(width, item->minimumSize().width());
        height = std::max(height, item->minimumSize().height());
    }
    // A cell that demands more than the minimum column width does not widen the grid's own
    // minimum: a cell of 260 with a minimum of 200 reports 200.
    width = std::min(width, m_minimum);
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void AdaptiveGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int AdaptiveGridLayout::place(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const Columns cols = columnsFor(rect.width());
    const int left = rect.left() + m.left();
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    const QRect bounds = rect.marginsRemoved(m);

    QList<QLayoutItem*> visible;
    for (QLayoutItem* item : m_items) {
        // Items that report themselves empty, such as hidden widgets, take no cell, so the
        // following ones move up to close the gap.
        if (!item->isEmpty())
            visible.append(item);
    }
    // The cell width is rounded down while positions below come from the unrounded width, so
    // rounding errors do not add up. Columns of 205.33 with spacing 12 start at 0, 217 and 435,
    // each 205 wide, and the last ends at 640.
    const int cellWidth = std::max(0, int(std::floor(cols.width)));
    auto cellHeight = [cellWidth](QLayoutItem* item) {
        if (item->hasHeightForWidth())
            return item->heightForWidth(cellWidth);
        return item->sizeHint().height();
    };

    int y = rect.top() + m.top();
    for (qsizetype start = 0; start < visible.size(); start += cols.count) {
        const qsizetype end = std::min<qsizetype>(start + cols.count, visible.size());
        int rowHeight = 0;
        for (qsizetype i = start; i < end; ++i)
            rowHeight = std::max(rowHeight, cellHeight(visible[i]));
        if (apply) {
            for (qsizetype i = start; i < end; ++i) {
                const int column = int(i - start);
                const int x = left + int(std::round(column * (cols.width + m_hSpacing)));
                const int height = m_topAligned ? cellHeight(visible[i]) : rowHeight;
                const QRect cell(x, y, cellWidth, height);
                // Cells are computed left to right and mirrored inside the full inner rectangle
                // for right-to-left layouts, so a grid narrower than its space then sits at the
                // right.
                visible[i]->setGeometry(QStyle::visualRect(direction, bounds, cell));
            }
        }
        y += rowHeight;
        // Spacing goes between rows and not after the last: rows of 80 and 100 use 80 + 12 + 100 =
        // 192 plus margins.
        if (end < visible.size())
            y += m_vSpacing;
    }
    return y - rect.top() + m.bottom();
}

} // namespace qf
