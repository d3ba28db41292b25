/*
 * Paints one word on a capsule sized to its text. Measuring and painting both use chipFont(),
 * text() and the same padding, so the space reserved suits what is drawn.
 */
#include "dashboard/suggestions/KeywordChip.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qf {
namespace {

constexpr int kPadX = 8;
constexpr int kPadY = 3;

} // namespace

KeywordChip::KeywordChip(Kind kind, const QString& word, QWidget* parent) : QWidget(parent), m_kind(kind), m_word(word)
{
    setFont(Fonts::text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The spoken name keeps the sign, as the strike-through and the colour cannot be heard.
    setAccessibleName(text());
}

QString KeywordChip::text() const
{
    return (m_kind == Kind::removed ? QStringLiteral("\u2212 ") : QStringLiteral("+ ")) + m_word;
}

QFont KeywordChip::chipFont() const
{
    // Changes a copy, so the widget's own font never carries the strike-through.
    QFont f = font();
    f.setStrikeOut(m_kind == Kind::removed);
    return f;
}

QSize KeywordChip::sizeHint() const
{
    const QFontMetricsF fm(chipFont());
    // Rounded up so that the text is not cut: an advance of 40.2 becomes 41, and 57 with the
    // padding.
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 2 * kPadX, int(std::ceil(fm.height())) + 2 * kPadY};
}

QSize KeywordChip::minimumSizeHint() const
{
    return sizeHint();
}

void KeywordChip::paintEvent(QPaintEvent*)
{
    const QColor color = Palette::color(m_kind == Kind::removed ? PaletteColor::coral : PaletteColor::teal);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = color;
    wash.setAlphaF(0.12f);
    const QRectF capsule(rect());
    // Half the height as radius makes the ends half circles.
    const qreal radius = capsule.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    painter.fillPath(shape, wash);
    // The pen draws both the text and its strike-through line, so both take the kind's colour.
    painter.setPen(color);
    painter.setFont(chipFont());
    painter.drawText(rect().adjusted(kPadX, kPadY, -kPadX, -kPadY), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void KeywordChip::changeEvent(QEvent* event)
{
    // The size hint depends on the font, so the layout has to ask for it again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace qf
