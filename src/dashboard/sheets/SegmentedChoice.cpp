/*
 * Draws a row of checkable buttons on a rounded track and reports the index of the one clicked. A
 * button group keeps them exclusive and uses each text's position as its id, so indices pass
 * straight through. Mouse clicks and arrow keys both end in a button click, which the group turns
 * into chosen. Colours are read from the palette at each paint, so a theme change needs only a
 * repaint.
 */
#include "dashboard/sheets/SegmentedChoice.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace qf {

namespace {

constexpr qreal kRadius = 6;
constexpr int kInset = 2;

class Segment : public QAbstractButton
{
public:
    Segment(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(Fonts::tabular(FontRole::text));
    }

    // Leaves 12 pixels at each side and 3 above and below: a text 40 wide and 16 high asks for 64
    // by 22. The minimum is the same, so layouts don't squeeze the text.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2 * 12, metrics.height() + 2 * 3};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in, a 1-pixel outline falls on whole pixels instead of blurring across two.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isChecked()) {
            p.setPen(QPen(Palette::hairline(), 1));
            p.setBrush(Palette::surface());
            p.drawRoundedRect(box, kRadius - 1, kRadius - 1);
        }
        // Another half pixel in, the 2-pixel ring covers the two outermost pixels and isn't
        // clipped at the widget's edge.
        if (hasFocus()) {
            p.setPen(QPen(Palette::accent(), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 1, kRadius - 1);
        }
        p.setPen(isChecked() ? Palette::ink() : Palette::inkSecondary());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

    // Right moves forward in a left-to-right layout and back in a right-to-left one; Left does the
    // opposite. Other keys go to the base class, which keeps Space working as a click.
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool forward = event->key() == Qt::Key_Right;
        if (!forward && event->key() != Qt::Key_Left) {
            QAbstractButton::keyPressEvent(event);
            return;
        }
        // Leading and trailing follow the layout direction.
        const bool next = forward != (layoutDirection() == Qt::RightToLeft);
        // Relies on the segments being created one after another, which makes them neighbours in
        // the focus chain. Past either end the neighbour is no Segment of this parent, so the key
        // does nothing and the choice doesn't wrap round.
        QWidget* neighbour = next ? nextInFocusChain() : previousInFocusChain();
        if (auto* segment = dynamic_cast<Segment*>(neighbour); segment && segment->parentWidget() == parentWidget()) {
            segment->setFocus(Qt::TabFocusReason);
            segment->click();
        }
    }
};

} // namespace

SegmentedChoice::SegmentedChoice(const QStringList& texts, QWidget* parent)
    : QWidget(parent), m_segments(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(kInset);
    for (int index = 0; index < texts.size(); ++index) {
        auto* segment = new Segment(texts.at(index), this);
        m_segments->addButton(segment, index);
        row->addWidget(segment);
    }
    m_segments->setExclusive(true);
    // Follows clicks rather than changes of the checked state, which is why setCurrent stays
    // silent.
    connect(m_segments, &QButtonGroup::idClicked, this, &SegmentedChoice::chosen);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
}

// -1 while no segment is checked, as after construction until setCurrent or a click.
int SegmentedChoice::current() const
{
    return m_segments->checkedId();
}

// An index without a segment is ignored and the present choice stays.
void SegmentedChoice::setCurrent(int index)
{
    if (QAbstractButton* segment = m_segments->button(index))
        segment->setChecked(true);
}

QAbstractButton* SegmentedChoice::segment(int index) const
{
    return m_segments->button(index);
}

int SegmentedChoice::count() const
{
    return int(m_segments->buttons().size());
}

void SegmentedChoice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::slateWash());
    p.drawRoundedRect(QRectF(rect()), kRadius + kInset, kRadius + kInset);
}

} // namespace qf
