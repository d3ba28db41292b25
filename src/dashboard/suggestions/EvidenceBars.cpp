/*
 * Draws the small bars and legend swatches used beside evidence, and supplies the columns, fonts
 * and legend rows that go with them. A bar turns its fractions into rectangles, then fills them in
 * order inside a rounded clip; a swatch goes through the same painting with a single fill. A fill
 * is either a colour or a hatch. The outline is drawn last, after the clip is lifted, so the fills
 * cannot cover it.
 */
#include "dashboard/suggestions/EvidenceBars.h"

#include "setup/WrappingLabel.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>

namespace qf {
namespace {

constexpr int kBarHeight = 12;
constexpr qreal kBarRadius = 3;
constexpr int kSwatch = 10;
constexpr qreal kSwatchRadius = 2;

void fill(QPainter& painter, const QRectF& rect, const BarFill& how)
{
    // An empty piece has to stop here: paintStripes starts its lines left of the rectangle and
    // would draw some even at width 0.
    if (rect.width() <= 0)
        return;
    if (how.color)
        painter.fillRect(rect, how.color->resolve());
    else
        paintStripes(painter, rect);
}

// The rounded shape clips the fills; its outline sits half a stroke inside so it is not cut.
void paintRounded(QPainter& painter, const QRectF& bounds, qreal radius, bool outlined,
                  const std::function<void()>& fills)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    // The saved state limits the clip to the fills. Antialiasing is set before the save, so it
    // also holds for the outline.
    painter.save();
    painter.setClipPath(shape);
    fills();
    painter.restore();
    if (outlined) {
        QPainterPath edge;
        // The pen is 0.5 wide and reaches 0.25 to each side of its path, hence the inset of 0.25.
        const QRectF inset = bounds.adjusted(0.25, 0.25, -0.25, -0.25);
        edge.addRoundedRect(inset, radius, radius);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ColorRef(PaletteColor::inkSecondary, 0.4).resolve(), 0.5));
        painter.drawPath(edge);
    }
}

} // namespace

void paintStripes(QPainter& painter, const QRectF& rect)
{
    const qreal w = rect.width();
    const qreal h = rect.height();
    QPainterPath lines;
    // Each line moves right by the height as it rises, so the first has to start one height to the
    // left for the top left corner to be covered. For a width of 20 and a height of 12, x runs
    // through -12, -7, -2, 3, 8, 13 and 18.
    for (qreal x = -h; x < w; x += 5) {
        lines.moveTo(rect.left() + x, rect.top() + h);
        lines.lineTo(rect.left() + x + h, rect.top());
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ColorRef(PaletteColor::inkSecondary, 0.35).resolve(), 1.0));
    painter.drawPath(lines);
    painter.restore();
}

BarRun::BarRun(QList<Piece> pieces, BarFill rest, bool outlined, QWidget* parent)
    : QWidget(parent), m_pieces(std::move(pieces)), m_rest(rest), m_outlined(outlined)
{
    setFixedHeight(kBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Gives one rectangle more than there are pieces. At a width of 200, fractions 0.5 and 0.3 give
// 100 and 60, and the rest gets 40.
QList<QRectF> BarRun::pieceRects() const
{
    QList<QRectF> rects;
    const qreal width = this->width();
    qreal x = 0;
    for (const Piece& piece : m_pieces) {
        // Limited to the room still left, so fractions that add up to more than 1 stay inside the
        // bar: at 200, 0.7 and 0.6 give 140 and 60, with 0 for the rest.
        const qreal w = std::clamp(piece.fraction * width, 0.0, width - x);
        rects.append(QRectF(x, 0, w, height()));
        x += w;
    }
    rects.append(QRectF(x, 0, std::max(0.0, width - x), height()));
    return rects;
}

QSize BarRun::sizeHint() const
{
    return {240, kBarHeight};
}

QSize BarRun::minimumSizeHint() const
{
    return {40, kBarHeight};
}

void BarRun::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QList<QRectF> rects = pieceRects();
    paintRounded(painter, QRectF(rect()), kBarRadius, m_outlined, [&] {
        // Rectangles and pieces share their indexes; the extra last rectangle belongs to the rest.
        for (qsizetype i = 0; i < m_pieces.size(); ++i)
            fill(painter, rects[i], m_pieces[i].fill);
        fill(painter, rects.last(), m_rest);
    });
}

Swatch::Swatch(BarFill fill, bool outlined, QWidget* parent) : QWidget(parent), m_fill(fill), m_outlined(outlined)
{
    setFixedSize(kSwatch, kSwatch);
}

void Swatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRounded(painter, QRectF(rect()), kSwatchRadius, m_outlined, [&] { fill(painter, QRectF(rect()), m_fill); });
}

FramedColumn::FramedColumn(int minimum, int maximum, QWidget* parent) : QWidget(parent)
{
    setMinimumWidth(minimum);
    setMaximumWidth(maximum);
}

QSize FramedColumn::sizeHint() const
{
    // Asking for the maximum makes columns in different rows equally wide, whatever their text;
    // only the height comes from the content.
    return {maximumWidth(), QWidget::sizeHint().height()};
}

QFont weightedFont(FontRole role, QFont::Weight weight)
{
    QFont font = Fonts::font(role);
    font.setWeight(weight);
    return font;
}

FramedColumn* nameColumn(const QString& name, const QString& detail, const QString& detailName, int spacing,
                         QWidget* parent)
{
    auto* column = new FramedColumn(110, 190, parent);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    auto* top = new WrappingLabel(name, FontRole::text, column);
    top->setObjectName(QStringLiteral("name"));
    auto* below = new WrappingLabel(detail, FontRole::detail, column);
    below->setObjectName(detailName);
    below->setColor(PaletteColor::inkSecondary);
    stack->addWidget(top);
    stack->addWidget(below);
    return column;
}

void alignFirstBaselines(QWidget* a, QWidget* b)
{
    // Ascents of 15 for a and 12 for b give a shift of 3, so b gets a top margin of 3. Both fonts
    // must be set before the call, and the margins the moved widget had are replaced.
    const int shift = QFontMetrics(a->font()).ascent() - QFontMetrics(b->font()).ascent();
    (shift > 0 ? b : a)->setContentsMargins(0, qAbs(shift), 0, 0);
}

QWidget* legendItem(BarFill fill, bool outlined, const QString& label, QWidget* parent)
{
    auto* item = new QWidget(parent);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new Swatch(fill, outlined, item), 0, Qt::AlignVCenter);
    auto* text = new WrappingLabel(label, FontRole::detail, item);
    text->setColor(PaletteColor::inkSecondary);
    row->addWidget(text, 0, Qt::AlignVCenter);
    return item;
}

} // namespace qf
