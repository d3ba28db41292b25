/*
 * Paints a rounded, filled panel with an optional hairline and holds its content inside a stored
 * padding. Setters for the look keep a value and request a repaint, and the fill is resolved to a
 * real colour during painting. Padding lives in the layout's margins, so setPadding and setContent
 * both write it there. The two card classes just preset these values.
 */
#include "ui/widgets/CardFrame.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QPainterPath>

namespace qf {

CardFrame::CardFrame(ColorRef fill, qreal opacity, qreal radius, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_opacity(opacity), m_radius(radius)
{
}

void CardFrame::setFill(ColorRef fill, qreal opacity)
{
    m_fill = fill;
    m_opacity = opacity;
    update();
}

void CardFrame::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void CardFrame::setBorder(bool border)
{
    m_border = border;
    update();
}

void CardFrame::setPadding(int padding)
{
    m_padding = padding;
    // With no layout yet the value is only stored, and setContent applies it later. A layout
    // installed by other means after this call does not receive it.
    if (layout())
        layout()->setContentsMargins(padding, padding, padding, padding);
}

void CardFrame::setContent(QWidget* content)
{
    // A widget keeps its first layout and refuses a second, so the old one must go first. Deleting
    // it leaves the earlier content widget alive as a child of the frame.
    delete layout();
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(m_padding, m_padding, m_padding, m_padding);
    box->setSpacing(0);
    // Wrapping content (whose size hint is an arbitrary narrow width) and content that wants to
    // grow take the full width; anything else keeps its own width at the leading edge.
    content->setParent(this); // a window counts as an empty layout item
    const QWidgetItem probe(content);
    const bool fills = probe.hasHeightForWidth() || (probe.expandingDirections() & Qt::Horizontal);
    // Without a horizontal alignment flag the layout stretches the content across the cell; with
    // AlignLeading it stays at its preferred width.
    box->addWidget(content, 1, fills ? Qt::AlignTop : Qt::AlignLeading | Qt::AlignTop);
}

void CardFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath shape;
    shape.addRoundedRect(r, m_radius, m_radius);
    p.fillPath(shape, m_fill.resolve(m_opacity));
    if (m_border) {
        QPainterPath border;
        // A pen of width 1 is centred on its path, so half a unit inwards puts the whole stroke
        // inside the widget. The radius shrinks equally to keep the corners concentric: 18 becomes
        // 17.5.
        border.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5, m_radius - 0.5);
        QPen pen(Palette::hairline(), 1);
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.drawPath(border);
    }
}

Card::Card(qreal radius, QWidget* parent) : CardFrame(PaletteColor::surface, 1.0, radius, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

TintedCard::TintedCard(QWidget* parent) : CardFrame(PaletteColor::teal, 0.06, 18, parent)
{
    setPadding(18);
}

} // namespace qf
