/*
 * Draws one line of text at the largest size that fits, cutting it only at the smallest size
 * allowed. The static fit does the work; painting and the tooltip both go through currentFit, so
 * they agree on whether the text is cut. The size hints use the full font, so shrinking does not
 * feed back into the layout.
 */
#include "ui/widgets/FittedLabel.h"

#include "ui/widgets/PlainText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace qf {
namespace {

qreal fontSize(const QFont& font)
{
    // Qt reports a pixel size of -1 for a font set in points, so the unit in use is found by
    // testing for a positive value.
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

QFont resized(QFont font, qreal size)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, int(std::floor(size))));
    else
        font.setPointSizeF(size);
    return font;
}

} // namespace

// A 13-pixel font at 0.85 may go down to 11.05: 13 and 12 are tried, 11 is too small, and the text
// is then elided at 12. The 1e-9 keeps a rounding error from losing a whole-number limit.
FittedLabel::Fit FittedLabel::fit(const QString& text, const QFont& font, qreal width, qreal minScale)
{
    const qreal full = fontSize(font);
    const qreal smallest = full * minScale;
    // Whole pixel steps: what a pixel-sized font can show.
    for (qreal size = full; size >= smallest - 1e-9; size -= 1) {
        const QFont f = resized(font, size);
        if (QFontMetricsF(f).horizontalAdvance(text) <= width)
            return {f, text};
    }
    const QFont f = resized(font, std::ceil(smallest - 1e-9));
    return {f, QFontMetricsF(f).elidedText(text, Qt::ElideRight, width)};
}

FittedLabel::FittedLabel(const QString& text, const QFont& font, qreal minScale, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(font), m_minScale(minScale)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void FittedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    // The tooltip depends on both text and width, so it is worked out again here and on each
    // resize.
    updateToolTip();
    update();
}

void FittedLabel::setColor(ColorRef color)
{
    m_color = color;
    update();
}

void FittedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

FittedLabel::Fit FittedLabel::currentFit() const
{
    return fit(m_text, m_font, width(), m_minScale);
}

QSize FittedLabel::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    return {int(std::ceil(fm.horizontalAdvance(m_text))), int(std::ceil(fm.height()))};
}

QSize FittedLabel::minimumSizeHint() const
{
    const QFontMetricsF fm(m_font);
    // Room for three ellipses is enough as a minimum, which lets a layout squeeze the label far
    // below its text.
    return {int(std::ceil(fm.horizontalAdvance(QStringLiteral("…")) * 3)), int(std::ceil(fm.height()))};
}

void FittedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Fit f = currentFit();
    p.setFont(f.font);
    p.setPen(m_color.resolve());
    // Leading and trailing are turned into left or right for the layout direction before painting.
    p.drawText(rect(), int(QStyle::visualAlignment(layoutDirection(), m_alignment)) | Qt::TextSingleLine, f.text);
}

void FittedLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateToolTip();
}

void FittedLabel::updateToolTip()
{
    setToolTip(currentFit().text == m_text ? QString() : plainToolTip(m_text));
}

} // namespace qf
