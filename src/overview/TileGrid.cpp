/*
 * Places widgets in equal columns whose number follows the available width. tileColumns picks that
 * number, tileFrames packs the spans into rows and works out fractional rectangles, and TileGrid
 * feeds it the spans and heights of its items. The size queries and setGeometry both go through
 * frames(), so the height reported for a width and the placement at that width come from the same
 * arithmetic. Nothing is cached: each query lays the tiles out again.
 */
#include "overview/TileGrid.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qf {
namespace {

const char* const kSpanProperty = "tileSpan";

} // namespace

int tileColumns(qreal width, qreal minWidth, qreal spacing)
{
    // A width that isn't finite has no int value to convert to, and a step of zero or less can't
    // divide the width.
    if (!std::isfinite(width) || minWidth + spacing <= 0)
        return 1;
    // n columns have only n - 1 gaps, so one spacing is added to the width before dividing: 620
    // wide with a minimum of 200 and gaps of 10 gives 630 / 210 = 3. A width below the minimum
    // still gets one column.
    return std::max(1, int(std::floor((width + spacing) / (minWidth + spacing))));
}

QList<QRectF> tileFrames(qreal width, qreal minWidth, qreal spacing, const QList<int>& spans,
                         const std::function<qreal(int index, qreal width)>& heightAt, qreal* totalHeight)
{
    const int columns = tileColumns(width, minWidth, spacing);
    const qreal columnWidth = (width - (columns - 1) * spacing) / columns;

    // Rows in order, as if a full row had just closed; a tile that does not fit opens the next.
    QList<QList<int>> rows;
    int used = columns;
    for (int i = 0; i < spans.size(); ++i) {
        // A span larger than the grid is cut to a full row; the row sums below must clamp in the
        // same way.
        const int span = std::clamp(spans[i], 1, columns);
        if (used + span > columns) {
            rows.append(QList<int>());
            used = 0;
        }
        rows.last().append(i);
        used += span;
    }

    QList<QRectF> frames(spans.size());
    qreal y = 0;
    for (const QList<int>& row : rows) {
        int sum = 0;
        for (int i : row)
            sum += std::clamp(spans[i], 1, columns);
        QList<qreal> widths;
        qreal rowHeight = 0;
        for (int i : row) {
            // Shares the row's unused columns out in proportion to the spans. With 3 columns of
            // 200 and gaps of 10, two tiles of span 1 become 1.5 columns each: 1.5 * 200 + 0.5 *
            // 10 = 305, and 305 + 10 + 305 fills 620.
            const qreal effective = std::clamp(spans[i], 1, columns) * qreal(columns) / sum;
            const qreal w = effective * columnWidth + (effective - 1) * spacing;
            widths.append(w);
            // Heights are asked for at the stretched width, since wrapped text may need fewer
            // lines there.
            rowHeight = std::max(rowHeight, heightAt ? heightAt(i, w) : 0);
        }
        qreal x = 0;
        for (int k = 0; k < row.size(); ++k) {
            frames[row[k]] = QRectF(x, y, widths[k], rowHeight);
            x += widths[k] + spacing;
        }
        y += rowHeight + spacing;
    }
    // The loop adds a gap after the last row too; without tiles, taking it off would give a
    // negative height.
    if (totalHeight)
        *totalHeight = std::max<qreal>(0, y - spacing);
    return frames;
}

TileGrid::TileGrid(int minWidth, int spacing, QWidget* parent) : QLayout(parent), m_minWidth(minWidth)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

TileGrid::~TileGrid()
{
    // Deletes the layout items only; the widgets belong to their parent.
    qDeleteAll(m_items);
}

void TileGrid::setSpan(QWidget* tile, int span)
{
    tile->setProperty(kSpanProperty, span);
}

int TileGrid::span(const QWidget* tile)
{
    const QVariant value = tile->property(kSpanProperty);
    return value.isValid() ? value.toInt() : 1;
}

void TileGrid::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* TileGrid::itemAt(int index) const
{
    // Gives null for an index out of range, which is how QLayout's callers find the end.
    return m_items.value(index);
}

QLayoutItem* TileGrid::takeAt(int index)
{
    // The caller owns the item from here on.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int TileGrid::count() const
{
    return int(m_items.size());
}

QList<QRectF> TileGrid::frames(qreal width, qreal* height) const
{
    QList<int> spans;
    for (QLayoutItem* item : m_items)
        spans.append(item->widget() ? span(item->widget()) : 1);
    return tileFrames(width, m_minWidth, spacing(), spans, [this](int i, qreal w) -> qreal {
        QLayoutItem* item = m_items[i];
        // Rounded down, so that wrapped text is never measured wider than its computed frame.
        const int at = int(std::floor(w));
        return item->hasHeightForWidth() ? item->heightForWidth(at) : item->sizeHint().height();
    }, height);
}

QSize TileGrid::sizeHint() const
{
    qreal height = 0;
    // With a minimum width above 10 this is a single column, so the hint's height is that of all
    // the tiles stacked.
    frames(openWidth, &height);
    return {openWidth, int(std::ceil(height))};
}

QSize TileGrid::minimumSize() const
{
    return {0, 0};
}

Qt::Orientations TileGrid::expandingDirections() const
{
    return Qt::Horizontal;
}

bool TileGrid::hasHeightForWidth() const
{
    return true;
}

int TileGrid::heightForWidth(int width) const
{
    qreal height = 0;
    frames(width, &height);
    return int(std::ceil(height));
}

void TileGrid::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QList<QRectF> placed = frames(rect.width(), nullptr);
    for (int i = 0; i < m_items.size(); ++i) {
        const QRectF frame = placed[i].translated(rect.topLeft());
        // Snap both edges, so that the gaps between tiles stay even.
        const QPoint topLeft(qRound(frame.left()), qRound(frame.top()));
        const QPoint bottomRight(qRound(frame.right()), qRound(frame.bottom()));
        // Each tile takes its row's height, so the tiles of a row stand equal; one that can't
        // grow that far sits at the row's top.
        const int height = std::min(bottomRight.y() - topLeft.y(), m_items[i]->maximumSize().height());
        m_items[i]->setGeometry(QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), height)));
    }
}

} // namespace qf
