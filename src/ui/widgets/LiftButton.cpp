/*
 * Paints a rounded frame that changes scale, opacity and height on hover and press, and moves a
 * content widget along with it. Hover, press, release and a change of the motion setting go
 * through refresh, which heads from the look shown now to the one look() gives; painting and
 * content placement take the look from m_current. The frame at rest lies inside the widget by
 * growthMargins, and the size hints add room for that.
 */
#include "ui/widgets/LiftButton.h"

#include "ui/theme/Motion.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace qf {
namespace {

constexpr qreal kGrowth = 0.02; // half of the 1.04 hover scale, on each side
constexpr int kLift = 2;

ButtonLook mix(const ButtonLook& a, const ButtonLook& b, qreal t)
{
    return {a.scale + (b.scale - a.scale) * t, a.opacity + (b.opacity - a.opacity) * t,
            a.offsetY + (b.offsetY - a.offsetY) * t};
}

} // namespace

LiftButton::LiftButton(QWidget* parent)
    : QAbstractButton(parent), m_content(new QWidget(this)), m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The whole tile is one button: its content takes no clicks of its own.
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setEasingCurve(Animation::curve());
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_current = mix(m_from, m_to, v.toReal());
        placeContent();
        update();
    });
    // Qt has already changed isDown() when these signals arrive, so look() sees the new state.
    connect(this, &QAbstractButton::pressed, this, [this] { refresh(Animation::pressMs); });
    connect(this, &QAbstractButton::released, this, [this] { refresh(Animation::pressMs); });
    connect(&Motion::instance(), &Motion::reducedChanged, this, [this] { refresh(0); });
}

void LiftButton::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void LiftButton::setFill(ColorRef fill, qreal opacity)
{
    m_fill = fill;
    m_fillOpacity = opacity;
    update();
}

ButtonLook LiftButton::look() const
{
    return liftLook(m_hovered, isDown(), Motion::reduced());
}

QMargins LiftButton::growthMargins(QSize size) const
{
    // A 310 by 90 tile gets 7 at the sides (6.2 rounded up), 2 below and 2 + 2 above, which leaves
    // a frame of 296 by 84.
    const int dx = int(std::ceil(size.width() * kGrowth));
    const int dy = int(std::ceil(size.height() * kGrowth));
    return {dx, dy + kLift, dx, dy};
}

QRectF LiftButton::restingFrame() const
{
    return QRectF(rect().marginsRemoved(growthMargins(size())));
}

QSize LiftButton::sizeHint() const
{
    const QSize inner = m_content->layout() ? m_content->layout()->sizeHint() : m_content->sizeHint();
    // The growth is a share of the outer size, hence the division by 0.96: content of 200 by 80
    // asks for 209 by 84 + 2 = 86.
    const QSize outer(int(std::ceil(inner.width() / (1 - 2 * kGrowth))),
                      int(std::ceil(inner.height() / (1 - 2 * kGrowth))) + kLift);
    return outer;
}

QSize LiftButton::minimumSizeHint() const
{
    const QSize inner = m_content->layout() ? m_content->layout()->minimumSize() : m_content->minimumSizeHint();
    return inner.grownBy(growthMargins(inner));
}

bool LiftButton::hasHeightForWidth() const
{
    return m_content->layout() && m_content->layout()->hasHeightForWidth();
}

int LiftButton::heightForWidth(int width) const
{
    if (!hasHeightForWidth())
        return QAbstractButton::heightForWidth(width);
    const int innerWidth = width - 2 * int(std::ceil(width * kGrowth));
    const int inner = m_content->layout()->totalHeightForWidth(innerWidth);
    return int(std::ceil(inner / (1 - 2 * kGrowth))) + kLift;
}

void LiftButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_current.opacity);
    const QRectF frame = restingFrame();
    const QPointF c = frame.center();
    // Scales about the frame's centre. The offset goes in before the scale, so it stays in
    // unscaled pixels.
    p.translate(c.x(), c.y() + m_current.offsetY);
    p.scale(m_current.scale, m_current.scale);
    p.translate(-c);

    QPainterPath shape;
    shape.addRoundedRect(frame, m_radius, m_radius);
    p.fillPath(shape, m_fill.resolve(m_fillOpacity));
    const bool ring = m_focusRing && hasFocus();
    p.setPen(QPen(ring ? Palette::teal() : Palette::hairline(), ring ? 2 : 1));
    QPainterPath border;
    // The line sits half a pixel inside and its radius shrinks as much, so its corners stay
    // parallel to the fill's.
    border.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5, m_radius - 0.5);
    p.drawPath(border);
}

void LiftButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeContent();
}

void LiftButton::placeContent()
{
    // Widgets sit on whole pixels, so the content moves in steps while the painted frame glides.
    m_content->setGeometry(restingFrame().toRect().translated(0, qRound(m_current.offsetY)));
}

bool LiftButton::event(QEvent* event)
{
    // The content reports a changed layout as a LayoutRequest to this widget, which has no layout
    // of its own; updateGeometry passes it on to the layout outside.
    if (trackHover(*event, m_hovered))
        refresh(Animation::hoverMs);
    else if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QAbstractButton::event(event);
}

void LiftButton::focusInEvent(QFocusEvent* event)
{
    m_focusRing = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                  event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void LiftButton::focusOutEvent(QFocusEvent* event)
{
    m_focusRing = false;
    QAbstractButton::focusOutEvent(event);
}

void LiftButton::refresh(int durationMs)
{
    // Stopped first so that no old frame moves m_current after it is taken as the start; a press
    // in mid-hover thus goes on from where the tile stands.
    m_animation->stop();
    m_from = m_current;
    m_to = look();
    const int duration = Motion::duration(durationMs);
    // Nothing to animate means no valueChanged, so the end look is applied here.
    if (duration == 0 || m_from == m_to) {
        m_current = m_to;
        placeContent();
        update();
        return;
    }
    m_animation->setDuration(duration);
    m_animation->start();
}

} // namespace qf
