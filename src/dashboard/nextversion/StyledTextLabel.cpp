/*
 * Draws wrapped text in one colour, with an optional line struck through it. Measuring and
 * painting share one layout function, so the height asked for fits the lines drawn at that width;
 * the layout is made anew each time.
 */
#include "dashboard/nextversion/StyledTextLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace qf {

namespace {

// Lays the text out at the width; returns the height it takes.
qreal layOut(QTextLayout& layout, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of 0 or less, possible before the label is placed, is laid out as 1.
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
    }
    layout.endLayout();
    return y;
}

} // namespace

StyledTextLabel::StyledTextLabel(const StyledText& text, FontRole role, PaletteColor fallback, QWidget* parent)
    : QWidget(parent), m_text(text), m_fallback(fallback)
{
    setFont(Fonts::font(role));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask heightForWidth, and wrapped text would not
    // get its height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text.text);
}

QSize StyledTextLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up with one pixel to spare, so that rounding doesn't wrap a text that fits: 120.3
    // gives 122. Texts wider than 360 wrap.
    const int full = int(std::ceil(metrics.horizontalAdvance(m_text.text))) + 1;
    const int width = std::min(full, 360);
    return {width, heightForWidth(width)};
}

QSize StyledTextLabel::minimumSizeHint() const
{
    // Long texts break anywhere rather than widen their column.
    const QFontMetricsF metrics(font());
    const int width = std::min(int(std::ceil(metrics.horizontalAdvance(m_text.text))) + 1, 40);
    return {width, int(std::ceil(metrics.height()))};
}

int StyledTextLabel::heightForWidth(int width) const
{
    QTextLayout layout(m_text.text, font());
    return std::max(1, int(std::ceil(layOut(layout, width))));
}

void StyledTextLabel::paintEvent(QPaintEvent*)
{
    QTextLayout layout(m_text.text, font());
    layOut(layout, width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Palette::color(textColor()));
    layout.draw(&painter, QPointF(0, 0));
    if (!m_text.strike)
        return;
    const QFontMetricsF metrics(font());
    QPen strike(Palette::color(*m_text.strike));
    strike.setWidthF(std::max<qreal>(1.0, metrics.lineWidth()));
    painter.setPen(strike);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // The strike position is measured up from the baseline: a line at 20 with ascent 12 and
        // position 4 is struck at 28.
        const qreal y = line.y() + line.ascent() - metrics.strikeOutPos();
        // Each line is struck for the width of its own text, not across the label.
        painter.drawLine(QPointF(line.x(), y), QPointF(line.x() + line.naturalTextWidth(), y));
    }
}

} // namespace qf
