/*
 * Sizes a wrapping label by its unwrapped text: sizeHint() measures the longest line, caps the
 * width at the maximum and asks heightForWidth() for the height that goes with it.
 */
#include "setup/WrappingLabel.h"

#include <cmath>

namespace qf {

WrappingLabel::WrappingLabel(const QString& text, FontRole role, QWidget* parent) : PlainLabel(text, role, parent)
{
    setWordWrap(true);
}

QSize WrappingLabel::sizeHint() const
{
    const QFontMetricsF fm(font());
    qreal line = 0;
    for (const QString& part : text().split(u'\n'))
        line = qMax(line, fm.horizontalAdvance(part));
    const QMargins m = contentsMargins();
    // Rounding up plus 1 px keeps a fraction from forcing a wrap: 100.2 becomes 102 before
    // margins.
    const int width = qMin(int(std::ceil(line)) + 1 + m.left() + m.right(), maximumWidth());
    return {width, heightForWidth(width)};
}

int WrappingLabel::heightForWidth(int width) const
{
    return PlainLabel::heightForWidth(qMin(width, maximumWidth()));
}

} // namespace qf
