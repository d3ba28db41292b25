/*
 * Draws and measures a check box as a wrapping label with a switch beside it. Since painting
 * bypasses the widget style, the size hints, the click area and the focus ring are worked out here
 * too. textRect and trackRect split the row between label and switch, and measuring and painting
 * both take the label's width from textRect, so the text wraps the same way in each.
 */
#include "app/settings/SwitchRow.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace qf {

namespace {

constexpr int kTrackWidth = 34;
constexpr int kTrackHeight = 20;
constexpr int kGap = 16;

} // namespace

SwitchRow::SwitchRow(const QString& label, QWidget* parent) : QCheckBox(label, parent)
{
    setFont(Fonts::text());
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The palette colours are read during painting, so a theme change needs no more than a
    // repaint.
    connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
}

QRect SwitchRow::textRect(int width) const
{
    const QMargins m = contentsMargins();
    // The height is just ample room for wrapped lines; callers use the width or the measured
    // bounds. Without margins, a row 300 wide leaves 300 - 34 - 16 = 250 for the label. The floor
    // of 1 keeps the width positive in a very narrow row.
    return QRect(m.left(), m.top(), qMax(1, width - m.left() - m.right() - kTrackWidth - kGap), 10000);
}

int SwitchRow::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const QRect text = fontMetrics().boundingRect(textRect(width), Qt::TextWordWrap, this->text());
    return qMax(text.height(), kTrackHeight) + m.top() + m.bottom();
}

QSize SwitchRow::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int width = textWidth + kGap + kTrackWidth + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize SwitchRow::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {kTrackWidth + kGap + 120 + m.left() + m.right(), kTrackHeight + m.top() + m.bottom()};
}

QRectF SwitchRow::trackRect() const
{
    const QMargins m = contentsMargins();
    const qreal x = width() - m.right() - kTrackWidth;
    // Dividing by 2.0 keeps half pixels: in a row 31 high without margins the track starts at 5.5.
    const qreal y = m.top() + (height() - m.top() - m.bottom() - kTrackHeight) / 2.0;
    return {x, y, qreal(kTrackWidth), qreal(kTrackHeight)};
}

bool SwitchRow::hitButton(const QPoint& pos) const
{
    // The whole row toggles the switch, including the gap between label and track, which the
    // style's own click area doesn't know about.
    return rect().contains(pos);
}

void SwitchRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    p.setPen(Palette::ink());
    const QMargins m = contentsMargins();
    const QRect text(m.left(), m.top(), textRect(width()).width(), height() - m.top() - m.bottom());
    p.drawText(text, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextWordWrap, this->text());

    const QRectF track = trackRect();
    QPainterPath shape;
    shape.addRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    p.fillPath(shape, isChecked() ? Palette::teal() : Palette::slateWash());
    if (!isChecked()) {
        p.setPen(QPen(Palette::hairline(), 1));
        p.drawPath(shape);
    }
    const qreal knob = kTrackHeight - 4;
    // The knob is 16 across and stays 2 inside the track, so it starts at left + 2 when off and at
    // left + 34 - 2 - 16 = left + 16 when on.
    const qreal knobX = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? Palette::onInk() : Palette::surface());
    if (!isChecked() && Theme::instance().dark())
        p.setBrush(Palette::slate());
    p.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));

    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Palette::accent(), 2));
        // The ring's radius grows by the same 2 as its rectangle, so its curve stays parallel to
        // the track's.
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), kTrackHeight / 2.0 + 2, kTrackHeight / 2.0 + 2);
    }
}

} // namespace qf
