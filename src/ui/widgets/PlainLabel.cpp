/*
 * Shows unformatted text in a QLabel, in a colour that follows the theme and, when a line limit is
 * set, with its own wrapping and ellipsis. With m_maxLines at 0, measuring and painting are left
 * to QLabel; above 0, visibleLines breaks the text for both measureHeight and paintEvent, so the
 * two agree. Layouts reach the measuring through heightForWidth, which keeps earlier results while
 * the label's text, font and geometry settings stay the same.
 */
#include "ui/widgets/PlainLabel.h"

#include "ui/theme/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace qf {

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    // Set before the text, so characters that look like markup show as typed.
    setTextFormat(Qt::PlainText);
    setText(text);
    // The palette holds a resolved colour, so it has to be resolved again when the theme changes.
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { applyColor(); });
}

PlainLabel::PlainLabel(const QString& text, FontRole role, QWidget* parent) : PlainLabel(text, parent)
{
    setFontRole(role);
}

void PlainLabel::setFontRole(FontRole role)
{
    setFont(Fonts::font(role));
}

void PlainLabel::setColor(ColorRef color)
{
    m_color = color;
    applyColor();
}

void PlainLabel::applyColor()
{
    if (!m_color)
        return;
    // A parent hands its own text role down (a button's ButtonText, a view's Text, a tooltip's
    // ToolTipText...), so the label names its role itself and colours every text role. Selected
    // text keeps the palette's HighlightedText, which reads on the selection's colour.
    const QColor color = m_color->resolve();
    QPalette p = palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                           QPalette::BrightText, QPalette::ToolTipText})
        p.setColor(role, color);
    setPalette(p);
    setForegroundRole(QPalette::WindowText);
}

void PlainLabel::setSelectable(bool selectable)
{
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       : Qt::NoTextInteraction);
}

void PlainLabel::setMaxLines(int lines)
{
    m_maxLines = qMax(0, lines);
    // Word wrap also makes QLabel mark its size policy as height-for-width, so layouts ask
    // heightForWidth. Returning to 0 leaves the wrap on.
    if (m_maxLines > 0)
        setWordWrap(true);
    updateGeometry();
    update();
}

QStringList PlainLabel::visibleLines(int width) const
{
    QStringList lines;
    const QString content = text();
    if (content.isEmpty() || width <= 0)
        return lines;
    const QFontMetricsF fm(font());
    QTextLayout layout(content, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line's length is known only once it has a width.
        line.setLineWidth(width);
        // With a limit of 2 this is true once one line is stored, and the second takes all the
        // remaining text.
        const bool last = m_maxLines > 0 && lines.size() == m_maxLines - 1;
        if (last) {
            // The rest of the text, cut to one line with an ellipsis when it does not fit.
            QString rest = content.mid(line.textStart());
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            lines.append(fm.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        QString piece = content.mid(line.textStart(), line.textLength());
        // Trailing spaces and breaks would push a centred or right-aligned line off its place.
        while (piece.endsWith(QLatin1Char('\n')) || piece.endsWith(QLatin1Char(' ')))
            piece.chop(1);
        lines.append(piece);
    }
    layout.endLayout();
    return lines;
}

QSize PlainLabel::sizeHint() const
{
    if (m_maxLines == 0)
        return QLabel::sizeHint();
    const QFontMetrics fm(font());
    // One line's width, capped at 80 average characters: at 7 pixels each, a text of 900 gets 560
    // and wraps.
    const int width = qMin(fm.horizontalAdvance(text()) + 1, 80 * fm.averageCharWidth());
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), heightForWidth(width + m.left() + m.right())};
}

QSize PlainLabel::minimumSizeHint() const
{
    if (m_maxLines == 0)
        return QLabel::minimumSizeHint();
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    return {fm.horizontalAdvance(QStringLiteral("…")) * 4 + m.left() + m.right(), fm.height()};
}

int PlainLabel::heightForWidth(int width) const
{
    // These values decide the height; when one differs, the heights kept for the old ones are
    // dropped.
    Measured now{text(), font(), contentsMargins(), margin(), indent(), wordWrap(), m_maxLines};
    if (m_measured != now) {
        m_measured = std::move(now);
        m_heightAt.clear();
    }
    return m_heightAt.at(width, [this](int at) { return measureHeight(at); });
}

int PlainLabel::measureHeight(int width) const
{
    if (m_maxLines == 0)
        return QLabel::heightForWidth(width);
    const QMargins m = contentsMargins();
    // Empty text gives no lines but still takes the height of one.
    const int lines = qMax<qsizetype>(1, visibleLines(width - m.left() - m.right()).size());
    const QFontMetrics fm(font());
    // Leading counts only between lines: 3 lines of height 16 with leading 2 take 3 * 18 - 2 = 52,
    // plus the margins.
    return lines * fm.lineSpacing() - fm.leading() + m.top() + m.bottom();
}

void PlainLabel::paintEvent(QPaintEvent* event)
{
    if (m_maxLines == 0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    const QRect r = contentsRect();
    const QFontMetrics fm(font());
    int y = r.top();
    // Each line keeps the label's horizontal alignment, such as a centred name under an icon.
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    // Breaks the text at the width inside the margins, as measureHeight does, so the drawn lines
    // match the measured height.
    for (const QString& line : visibleLines(r.width())) {
        p.drawText(QRect(r.left(), y, r.width(), fm.height()), horizontal | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

void PlainLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QLabel::changeEvent(event);
}

} // namespace qf
