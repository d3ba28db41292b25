/*
 * Draws and lays out small widgets: a teal capsule, a row that sets two widgets on one baseline or
 * stacks them, and a hairline. The capsule and the row meet through baselines, each given as a
 * distance from a widget's top. FigureRow::place turns them into rectangles for the heights, the
 * size hints and the resize alike, so the space the row asks for matches the layout it makes.
 */
#include "demo/WelcomeParts.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>

namespace qf {

namespace {

constexpr int kCapsuleVerticalPadding = 3;
constexpr int kMinimumGap = 6;
constexpr int kWrapGap = 2;

} // namespace

// A symbol size of 0 leaves the icon out, so caretUp only fills the argument.
TealCapsule::TealCapsule(const QString& text, int horizontalPadding, QWidget* parent)
    : TealCapsule(Symbol::caretUp, 0, text, horizontalPadding, parent)
{
}

TealCapsule::TealCapsule(Symbol symbol, int symbolSize, const QString& text, int horizontalPadding,
                         QWidget* parent)
    : CardFrame(PaletteColor::teal, 0.12, 0, parent)
{
    setBorder(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, kCapsuleVerticalPadding, horizontalPadding,
                            kCapsuleVerticalPadding);
    row->setSpacing(3);
    if (symbolSize > 0)
        row->addWidget(new SymbolIcon(symbol, symbolSize, PaletteColor::teal, this), 0, Qt::AlignVCenter);
    m_label = new PlainLabel(text, FontRole::detail, this);
    QFont semibold = m_label->font();
    semibold.setWeight(QFont::DemiBold);
    m_label->setFont(semibold);
    m_label->setColor(PaletteColor::teal);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
}

// Worked out from size hints, so it can be asked before the capsule is laid out. The label is
// centred in the capsule and the line of text in the label: a capsule of 22, a label of 16 and a
// font of height 14 and ascent 11 give 3 + 1 + 11 = 15.
int TealCapsule::baseline() const
{
    const int labelHeight = m_label->sizeHint().height();
    const int top = (sizeHint().height() - labelHeight) / 2;
    return top + (labelHeight - m_label->fontMetrics().height()) / 2 + m_label->fontMetrics().ascent();
}

void TealCapsule::resizeEvent(QResizeEvent* event)
{
    CardFrame::resizeEvent(event);
    // Half the height rounds the ends fully at whatever height the capsule gets; the radius of 0
    // from the constructor holds only until the first resize.
    setRadius(height() / 2.0);
}

FigureRow::FigureRow(QWidget* value, int valueBaseline, QWidget* after, int afterBaseline, QWidget* parent)
    : QWidget(parent), m_value(value), m_valueBaseline(valueBaseline), m_after(after), m_afterBaseline(afterBaseline)
{
    // Both widgets become children of the row, which then owns them. They are in no layout, so
    // resizeEvent has to place them.
    m_value->setParent(this);
    m_after->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

FigureRow::Placement FigureRow::place(int width) const
{
    const QSize value = m_value->sizeHint();
    const QSize after = m_after->sizeHint();
    Placement placement;
    if (value.width() + kMinimumGap + after.width() <= width) {
        // One line, both on the value's baseline.
        const int shift = m_valueBaseline - m_afterBaseline;
        // Baselines of 30 and 12 give a shift of 18: the value sits at 0 and the other widget at
        // 18. Baselines of 12 and 15 give -3: the value moves down to 3 and the other starts at 0,
        // so neither is cut off at the top.
        const int valueTop = qMax(0, -shift);
        placement.value = QRect(QPoint(0, valueTop), value);
        placement.after = QRect(QPoint(value.width() + kMinimumGap, valueTop + shift), after);
    } else {
        placement.value = QRect(QPoint(0, 0), value);
        placement.after = QRect(QPoint(0, value.height() + kWrapGap), after);
    }
    return placement;
}

int FigureRow::heightForWidth(int width) const
{
    const Placement placement = place(width);
    // QRect::bottom() is top + height - 1, hence the 1 added back.
    return qMax(placement.value.bottom(), placement.after.bottom()) + 1;
}

QSize FigureRow::sizeHint() const
{
    const int width = m_value->sizeHint().width() + kMinimumGap + m_after->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize FigureRow::minimumSizeHint() const
{
    // Once stacked, the row needs only the wider of the two, so a layout may shrink it to that.
    const int width = qMax(m_value->sizeHint().width(), m_after->sizeHint().width());
    return {width, heightForWidth(width)};
}

void FigureRow::resizeEvent(QResizeEvent*)
{
    const Placement placement = place(width());
    m_value->setGeometry(placement.value);
    m_after->setGeometry(placement.after);
}

RuleLine::RuleLine(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(9);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The colour is looked up at each paint, so a repaint is all that a theme change needs.
    connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
}

void RuleLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(0, 4, width(), 1), Palette::hairline());
}

} // namespace qf
