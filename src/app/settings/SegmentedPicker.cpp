/*
 * Draws a segmented control from checkable buttons that share an exclusive QButtonGroup. The group
 * holds the only record of the choice, and a button's text is its identity: current(), button()
 * and picked() all deal in that text, so the choices should differ. A click reaches listeners as
 * picked(), even on the segment already chosen, while setCurrent() stays silent because checking a
 * button from code emits no buttonClicked. The picker paints the track, and the buttons paint
 * themselves on top of it.
 */
#include "app/settings/SegmentedPicker.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace qf {

namespace {

class SegmentButton : public QAbstractButton
{
public:
    SegmentButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setCheckable(true);
        setFont(Fonts::text());
        setCursor(Qt::PointingHandCursor);
        // Focus comes by Tab and not by a click, so the ring drawn below follows keyboard use.
        setFocusPolicy(Qt::TabFocus);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // Leaves 14 at each side of the text and 4 above and below it: a label 40 wide makes a
        // button 68 wide.
        return {fm.horizontalAdvance(text()) + 28, fm.height() + 8};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QPainterPath shape;
            // The half-pixel inset centres the 1-wide border on pixel rows, which keeps it sharp
            // and inside the widget.
            shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            p.fillPath(shape, Palette::surface());
            p.setPen(QPen(Palette::hairline(), 1));
            p.drawPath(shape);
        }
        if (hasFocus()) {
            p.setPen(QPen(Palette::accent(), 2));
            // The ring is 2 wide, so an inset of 1 keeps its outer half from being clipped.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
        p.setPen(isChecked() ? Palette::ink() : Palette::inkSecondary());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SegmentedPicker::SegmentedPicker(const QStringList& choices, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (const QString& choice : choices) {
        auto* button = new SegmentButton(choice, this);
        m_group->addButton(button);
        row->addWidget(button);
    }
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        emit picked(button->text());
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Colours are looked up while painting, so a repaint is enough to follow the appearance; it
    // covers the buttons on the track too.
    connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
}

QString SegmentedPicker::current() const
{
    // No button is checked at first, nor after setCurrent() with an unknown word; both read as an
    // empty string.
    const QAbstractButton* checked = m_group->checkedButton();
    return checked ? checked->text() : QString();
}

QAbstractButton* SegmentedPicker::button(const QString& choice) const
{
    for (QAbstractButton* b : m_group->buttons()) {
        if (b->text() == choice)
            return b;
    }
    return nullptr;
}

void SegmentedPicker::setCurrent(const QString& choice)
{
    if (QAbstractButton* b = button(choice)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
    // buttons are cleared and restored afterwards.
    m_group->setExclusive(false);
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(track, Palette::slateWash());
}

} // namespace qf
