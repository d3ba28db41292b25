#pragma once

#include <QLayout>
#include <QList>
#include <QRectF>

#include <functional>

namespace qf {

// Lays tiles out for a width: equal columns of at least minWidth, rows filled in order and
// stretched to the full width, every tile of a row as high as the row's tallest. heightAt
// gives a tile's height at a width.
QList<QRectF> tileFrames(qreal width, qreal minWidth, qreal spacing, const QList<int>& spans,
                         const std::function<qreal(int index, qreal width)>& heightAt, qreal* totalHeight = nullptr);

// The number of columns a width holds.
int tileColumns(qreal width, qreal minWidth, qreal spacing);

// The overview's KPI grid: tiles reflow into as many columns as the width holds, and a tile
// may span several columns.
class TileGrid : public QLayout
{
    Q_OBJECT

public:
    TileGrid(int minWidth, int spacing, QWidget* parent = nullptr);
    ~TileGrid() override;

    // The columns a tile asks for; 1 when unset.
    static void setSpan(QWidget* tile, int span);
    static int span(const QWidget* tile);

    // A width the layout is offered without one.
    static constexpr int openWidth = 10;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QRectF> frames(qreal width, qreal* height) const;

    QList<QLayoutItem*> m_items;
    int m_minWidth;
};

} // namespace qf
