/*
 * Makes a button out of a row of child widgets and can scale it on hover and press. Hover events,
 * presses, releases and changes to the reduced-motion setting lead to settle, which works out the
 * target scale from the button's present state and animates to it or jumps there.
 */
#include "dashboard/nextversion/FlatRowButton.h"

#include "ui/theme/Motion.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/ScaleEffect.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace qf {

FlatRowButton::FlatRowButton(QWidget* parent) : QAbstractButton(parent), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by clicking, so a mouse click doesn't leave the focus ring
    // behind.
    setFocusPolicy(Qt::TabFocus);
}

void FlatRowButton::addWidget(QWidget* widget, int stretch)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->addWidget(widget, stretch);
}

void FlatRowButton::setHoverGrowth(ScaleAnchor anchor)
{
    // A second call changes nothing, not even the anchor, and so can't connect the signals twice.
    if (m_growth)
        return;
    m_growth = new ScaleEffect(*this, anchor, 0.06);
    setAttribute(Qt::WA_Hover);
    m_animation = new QVariantAnimation(this);
    m_animation->setEasingCurve(Animation::curve());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_growth->setScale(value.toReal()); });
    connect(this, &QAbstractButton::pressed, this, [this] { settle(Animation::pressMs); });
    connect(this, &QAbstractButton::released, this, [this] { settle(Animation::pressMs); });
    connect(&Motion::instance(), &Motion::reducedChanged, this, [this] { settle(0); });
}

qreal FlatRowButton::currentScale() const
{
    return m_growth ? m_growth->scale() : 1.0;
}

bool FlatRowButton::event(QEvent* event)
{
    // Testing m_growth first keeps settle from running before its animation exists.
    if (m_growth && trackHover(*event, m_hovered))
        settle(Animation::hoverMs);
    return QAbstractButton::event(event);
}

void FlatRowButton::settle(int durationMs)
{
    const qreal target = hoverLook(m_hovered, isDown(), isEnabled(), Motion::reduced()).scale;
    // Stopping first keeps a running animation from overwriting the scale set below. A new one
    // starts from the scale drawn now, so an interrupted change continues without a jump.
    m_animation->stop();
    const int duration = isVisible() ? Motion::duration(durationMs) : 0;
    if (duration <= 0 || qFuzzyCompare(target, m_growth->scale())) {
        m_growth->setScale(target);
        return;
    }
    m_animation->setDuration(duration);
    m_animation->setStartValue(m_growth->scale());
    m_animation->setEndValue(target);
    m_animation->start();
}

QSize FlatRowButton::sizeHint() const
{
    return m_row->sizeHint();
}

QSize FlatRowButton::minimumSizeHint() const
{
    return m_row->minimumSize();
}

void FlatRowButton::paintEvent(QPaintEvent*)
{
    // Pressing dims the label a little; focus from the keyboard gets a faint ring.
    if (!(isDown() || hasFocus()))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // A pressed button that also has focus gets the fill and no ring. Children paint after their
    // parent, so either lies behind the label.
    if (isDown())
        painter.fillPath(shape, Palette::hairline());
    else
        painter.strokePath(shape, QPen(Palette::accent(), 1));
}

} // namespace qf
