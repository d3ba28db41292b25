/*
 * Measures and paints a button made of an icon and an optional text. labelSize is the shared
 * measure: sizeHint enlarges it to leave room for scaling, and paintEvent centres a label of that
 * size and scales it about its middle. Setters that change the measure also announce new geometry,
 * while those for colour, fill and symbol just repaint.
 */
#include "dashboard/ToolbarButton.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qf {
namespace {

constexpr int kSpacing = 6;
constexpr qreal kMaxScale = 1.06;

} // namespace

ToolbarButton::ToolbarButton(Symbol symbol, int iconSize, const QString& text, QWidget* parent)
    : HoverButton(text, parent), m_symbol(symbol), m_iconSize(iconSize)
{
}

void ToolbarButton::setInk(ColorRef ink)
{
    m_ink = ink;
    update();
}

void ToolbarButton::setPadding(const QMargins& padding)
{
    m_padding = padding;
    updateGeometry();
    update();
}

void ToolbarButton::setFill(std::optional<ColorRef> fill)
{
    m_fill = fill;
    update();
}

void ToolbarButton::setLabelFont(const QFont& font)
{
    m_font = font;
    updateGeometry();
    update();
}

void ToolbarButton::setIcon(Symbol symbol)
{
    // The symbol is drawn in a square of the same icon size, so the geometry stays as it is.
    m_symbol = symbol;
    update();
}

// With a 16 icon, a text 60.3 wide and side paddings of 12, the width is 16 + 6 + 60.3, rounded up
// to 83, plus 24: 107. Without text the gap goes too.
QSizeF ToolbarButton::labelSize() const
{
    const QFontMetricsF fm(m_font.value_or(Fonts::text()));
    qreal w = m_iconSize;
    qreal h = m_iconSize;
    if (!text().isEmpty()) {
        w += kSpacing + fm.size(Qt::TextSingleLine | Qt::TextHideMnemonic, text()).width();
        h = qMax(h, fm.height());
    }
    return {std::ceil(w) + m_padding.left() + m_padding.right(), std::ceil(h) + m_padding.top() + m_padding.bottom()};
}

QSize ToolbarButton::sizeHint() const
{
    const QSizeF base = labelSize();
    // A label of 90 by 26 asks for 96 by 28, so it can grow by 6% inside the widget.
    return {int(std::ceil(base.width() * kMaxScale)), int(std::ceil(base.height() * kMaxScale))};
}

void ToolbarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(look().opacity);

    const QSizeF size = labelSize();
    const QRectF label(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    const qreal scale = currentScale();
    // Moving the centre to the origin and back makes the label grow evenly on all sides.
    p.translate(label.center());
    p.scale(scale, scale);
    p.translate(-label.center());

    if (m_fill) {
        QPainterPath capsule;
        capsule.addRoundedRect(label, label.height() / 2, label.height() / 2);
        p.fillPath(capsule, m_fill->resolve());
    }
    if (hasFocus()) {
        p.setPen(QPen(Palette::teal(), 2));
        p.setBrush(Qt::NoBrush);
        // The ring lies one unit outside the label, and its radius grows by the same one to stay
        // parallel to the capsule.
        p.drawRoundedRect(label.adjusted(-1, -1, 1, 1), label.height() / 2 + 1, label.height() / 2 + 1);
    }

    const QColor color = m_ink.resolve();
    const QRectF content = label.marginsRemoved(QMarginsF(m_padding));
    const QRectF iconRect(content.left(), content.center().y() - m_iconSize / 2.0, m_iconSize, m_iconSize);
    // Rendered for the scaled size as well as the screen's pixel ratio, so the icon isn't
    // stretched from a smaller image.
    const QPixmap icon = symbolPixmap(m_symbol, m_iconSize, color, devicePixelRatioF() * scale);
    // Saved and restored so that the icon's turn doesn't carry over to the text.
    p.save();
    p.translate(iconRect.center());
    p.rotate(iconAngle());
    p.drawPixmap(QRectF(-m_iconSize / 2.0, -m_iconSize / 2.0, m_iconSize, m_iconSize), icon,
                 QRectF(QPointF(0, 0), icon.size()));
    p.restore();
    if (!text().isEmpty()) {
        p.setFont(m_font.value_or(Fonts::text()));
        p.setPen(color);
        const QRectF textRect(iconRect.right() + kSpacing, content.top(), content.right() - iconRect.right() - kSpacing,
                              content.height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextHideMnemonic, text());
    }
}

} // namespace qf
