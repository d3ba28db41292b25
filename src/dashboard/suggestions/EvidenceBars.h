#pragma once

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QList>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace qf {

// The neutral grey of bars and swatches.
inline ColorRef neutralBarColor()
{
    return {PaletteColor::inkSecondary, 0.55};
}

// Diagonal hatch over the rectangle (the caller clips): lines rising to the right at 45°,
// 5 points apart, 1 point wide, in secondary ink at 35 %.
void paintStripes(QPainter& painter, const QRectF& rect);

// A colour, or the hatch when none is given.
struct BarFill
{
    std::optional<ColorRef> color;
};

// A 12-point bar of pieces side by side from the leading edge, the last filling what the
// others leave, clipped to a rounded rectangle of radius 3 and optionally outlined.
class BarRun : public QWidget
{
    Q_OBJECT

public:
    struct Piece
    {
        qreal fraction; // of the whole width; never below 0
        BarFill fill;
    };

    BarRun(QList<Piece> pieces, BarFill rest, bool outlined, QWidget* parent = nullptr);

    // The pieces' rectangles in the widget, the rest's last.
    QList<QRectF> pieceRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Piece> m_pieces;
    BarFill m_rest;
    bool m_outlined;
};

// A 10 by 10 legend swatch of radius 2, optionally outlined like the bars.
class Swatch : public QWidget
{
    Q_OBJECT

public:
    Swatch(BarFill fill, bool outlined, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BarFill m_fill;
    bool m_outlined;
};

// A column that takes up to its widest allowed width when there is room and gives way down to
// its narrowest, so that the columns of neighbouring rows line up.
class FramedColumn : public QWidget
{
    Q_OBJECT

public:
    FramedColumn(int minimum, int maximum, QWidget* parent = nullptr);
    QSize sizeHint() const override;
};

// The role's font at another weight.
QFont weightedFont(FontRole role, QFont::Weight weight);

// A store or language name over a grey detail line, in a column 110 to 190 wide; the labels are
// named "name" and detailName.
FramedColumn* nameColumn(const QString& name, const QString& detail, const QString& detailName, int spacing,
                         QWidget* parent);

// Moves the one of two top-aligned labels whose font rises less down, so that their first lines
// share a baseline.
void alignFirstBaselines(QWidget* a, QWidget* b);

// A legend item: a swatch and its label, 4 apart.
QWidget* legendItem(BarFill fill, bool outlined, const QString& label, QWidget* parent);

} // namespace qf
