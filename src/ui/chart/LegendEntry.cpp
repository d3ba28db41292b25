/*
 * Paints a colour marker in the left margin that the row layout keeps free of the label, so layout
 * and painting share the marker's size.
 */
#include "ui/chart/LegendEntry.h"

#include "ui/widgets/PlainLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>

namespace qf {

namespace {
constexpr int kSpacing = 6;
}

LegendEntry::LegendEntry(ColorRef color, const QString& text, QWidget* parent)
    : QWidget(parent), m_color(color), m_label(new PlainLabel(text, FontRole::detail, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(m_size + kSpacing, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_label);
    m_label->setColor(PaletteColor::inkSecondary);
}

void LegendEntry::setMarker(Marker marker, int size)
{
    m_marker = marker;
    m_size = size;
    // The margin follows the size, or a larger marker would run under the label; size 8 gives 14.
    layout()->setContentsMargins(m_size + kSpacing, 0, 0, 0);
    update();
}

void LegendEntry::setColor(ColorRef color)
{
    m_color = color;
    update();
}

void LegendEntry::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color.resolve());
    // Centred vertically: height 17 and size 8 give a top of 4.5, rounded to whole pixels below.
    const QRectF r(0, (height() - m_size) / 2.0, m_size, m_size);
    const QRectF marker = QStyle::visualRect(layoutDirection(), rect(), r.toRect()).toRectF();
    if (m_marker == Marker::dot)
        p.drawEllipse(marker);
    else
        p.drawRoundedRect(marker, 2, 2);
}

} // namespace qf
