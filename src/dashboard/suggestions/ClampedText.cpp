/*
 * Lays plain text out into a limited number of lines and draws them from the top down. The lines
 * for a width are worked out once and kept in a cache, which both the height calculation and
 * painting read, so the space asked for matches what is drawn. The cache depends on the text, the
 * line limit and the font; of these only the font can change after construction, and that change
 * empties it.
 */
#include "dashboard/suggestions/ClampedText.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace qf {

// A limit below 1 is raised to 1, since the layout compares the line count with the limit minus
// one.
ClampedText::ClampedText(const QString& text, FontRole role, int maxLines, QWidget* parent)
    : QWidget(parent), m_text(text), m_maxLines(std::max(1, maxLines))
{
    setFont(Fonts::font(role));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void ClampedText::setColor(ColorRef color)
{
    // Colour plays no part in line breaking, so a repaint is enough and the cached lines stay.
    m_color = color;
    update();
}

QStringList ClampedText::visibleLines(int width) const
{
    return m_linesAt.at(width, [this](int at) { return layOutLines(at); });
}

void ClampedText::changeEvent(QEvent* event)
{
    // Lines broken for the old font would have the wrong widths.
    if (event->type() == QEvent::FontChange)
        m_linesAt.clear();
    QWidget::changeEvent(event);
}

QStringList ClampedText::layOutLines(int width) const
{
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    const QFontMetricsF fm(font());
    const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool stop = false;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // With a limit of 3 this is reached when two lines are stored. The rest of this
            // paragraph and the later ones are joined by spaces, and elidedText leaves the result
            // whole if it fits: "a\nb" with a limit of 1 shows as "a b".
            if (lines.size() == m_maxLines - 1) {
                // The last line allowed takes the rest of everything, cut with an ellipsis.
                QStringList rest{paragraph.mid(line.textStart())};
                rest += paragraphs.mid(p + 1);
                lines.append(fm.elidedText(rest.join(QLatin1Char(' ')), Qt::ElideRight, width));
                stop = true;
                break;
            }
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (stop)
            break;
    }
    return lines;
}

int ClampedText::heightForWidth(int width) const
{
    const QFontMetrics fm(font());
    // Empty text still takes the height of one line. The leading after the last line is left out:
    // 3 lines with a spacing of 18 and a leading of 2 give 52.
    const qsizetype lines = std::max<qsizetype>(1, visibleLines(width).size());
    return int(lines) * fm.lineSpacing() - fm.leading();
}

QSize ClampedText::sizeHint() const
{
    const QFontMetricsF fm(font());
    qreal widest = 0;
    for (const QString& paragraph : m_text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(paragraph));
    // Rounded up with one to spare, so a widest paragraph of 200.3 asks for 202, but no more than
    // 60 average characters.
    const int width = std::min(int(std::ceil(widest)) + 1, 60 * QFontMetrics(font()).averageCharWidth());
    return {width, heightForWidth(width)};
}

QSize ClampedText::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(QStringLiteral("…")) * 6, fm.height()};
}

void ClampedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color.resolve());
    const QFontMetrics fm(font());
    int y = 0;
    for (const QString& line : visibleLines(width())) {
        painter.drawText(QRect(0, y, width(), fm.height()), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                         line);
        y += fm.lineSpacing();
    }
}

} // namespace qf
