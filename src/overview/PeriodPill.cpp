/*
 * Shows a row of text segments in a capsule, with a filled capsule behind the selected one that
 * slides when the selection moves. The pill paints the ground, the outline and the filled capsule;
 * the segments are its children and paint their text on top. A click emits picked and leaves the
 * selection as it is, so the owner has to answer with setSelection. The scaling of a segment and
 * the slide of the pill are separate animations, and both jump to their end when Motion::duration
 * gives 0.
 */
#include "overview/PeriodPill.h"

#include "ui/theme/ButtonLook.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Motion.h"
#include "ui/theme/Palette.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace qf {
namespace {

constexpr int kInset = 3;
constexpr int kSpacing = 2;

// Shared by sizeHint and paintEvent, so the text is measured in the font it is drawn in.
QFont segmentFont()
{
    QFont font = Fonts::tabular(FontRole::text);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Gives a at 0 and b at 1, each side on its own: from x 3 to x 43, half way is 23. A change of
// width is spread over the slide too.
QRectF lerp(const QRectF& a, const QRectF& b, qreal t)
{
    return {a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
            a.height() + (b.height() - a.height()) * t};
}

// Half the height as radius makes the ends round. The painter keeps the pen and brush set here, so
// callers set their own afterwards.
void fillCapsule(QPainter& p, const QRectF& rect, const QColor& color)
{
    const qreal radius = rect.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(rect, radius, radius);
}

} // namespace

// Made on the first call and kept, so the reference stays valid. The order here is the order of
// the segments.
const QList<PeriodChoice>& periodChoices()
{
    static const QList<PeriodChoice> choices = {
        {Period::days, QStringLiteral("1D"), QStringLiteral("Last day")},
        {Period::weeks, QStringLiteral("7D"), QStringLiteral("Last 7 days")},
        {Period::months, QStringLiteral("30D"), QStringLiteral("Last 30 days")},
        {Period::years, QStringLiteral("12M"), QStringLiteral("Last 12 months")},
    };
    return choices;
}

PeriodSegment::PeriodSegment(const PeriodChoice& choice, QWidget* parent)
    : QAbstractButton(parent), m_period(choice.period), m_animation(new QVariantAnimation(this))
{
    setText(choice.shortLabel);
    setToolTip(choice.longLabel);
    setAccessibleName(choice.longLabel);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // The segment is reached with the Tab key; a click doesn't take the focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setEasingCurve(Animation::curve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale = v.toReal();
        update();
    });
    // isDown has already changed when either signal comes, so refresh reads the new state.
    connect(this, &QAbstractButton::pressed, this, [this] { refresh(Animation::pressMs); });
    connect(this, &QAbstractButton::released, this, [this] { refresh(Animation::pressMs); });
}

QSize PeriodSegment::sizeHint() const
{
    const QFontMetricsF fm(segmentFont());
    // Rounded up so the text isn't cut: an advance of 23.2 counts as 24 before the margins are
    // added.
    const int width = int(std::ceil(fm.horizontalAdvance(text()))) + 2 * sideMargin;
    return {std::max(minimumWidth, width), int(std::ceil(fm.height())) + 2 * verticalMargin};
}

bool PeriodSegment::event(QEvent* event)
{
    if (trackHover(*event, m_hovered))
        refresh(Animation::hoverMs);
    // The event goes on in either case, as clicks and focus depend on the button's own handling.
    return QAbstractButton::event(event);
}

void PeriodSegment::focusInEvent(QFocusEvent* event)
{
    // The ring is for keyboard users: focus that comes by other ways, such as the window being
    // activated, doesn't set it.
    m_focusRing = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void PeriodSegment::focusOutEvent(QFocusEvent* event)
{
    m_focusRing = false;
    QAbstractButton::focusOutEvent(event);
}

// Moves the scale to what the hover, pressed and enabled states ask for. An animation under way is
// stopped and the new one starts from the current scale, so a quick press and release doesn't
// jump.
void PeriodSegment::refresh(int durationMs)
{
    const qreal target = hoverLook(m_hovered, isDown(), isEnabled(), Motion::reduced()).scale;
    m_animation->stop();
    const int duration = Motion::duration(durationMs);
    if (duration == 0 || qFuzzyCompare(target, m_scale)) {
        m_scale = target;
        update();
        return;
    }
    m_animation->setDuration(duration);
    m_animation->setStartValue(m_scale);
    m_animation->setEndValue(target);
    m_animation->start();
}

void PeriodSegment::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Scaling works from the origin, so the centre is moved there and back; the text then grows
    // and shrinks in place.
    p.translate(centre);
    p.scale(m_scale, m_scale);
    p.translate(-centre);
    p.setFont(segmentFont());
    p.setPen(isChecked() ? Palette::onInk() : Palette::inkSecondary());
    p.drawText(rect(), Qt::AlignCenter, text());
    if (m_focusRing && hasFocus()) {
        p.setPen(QPen(Palette::accent(), 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so an inset of 1 keeps the ring inside the
        // widget.
        const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

PeriodPill::PeriodPill(QList<PeriodChoice> choices, std::optional<Period> selection, QWidget* parent)
    : QWidget(parent), m_choices(std::move(choices)), m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("periodPill"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(kSpacing);
    // The pill takes the size its segments ask for and can't be stretched.
    row->setSizeConstraint(QLayout::SetFixedSize);
    for (const PeriodChoice& choice : m_choices) {
        auto* segment = new PeriodSegment(choice, this);
        row->addWidget(segment, 0, Qt::AlignVCenter);
        m_segments.append(segment);
        const Period period = choice.period;
        connect(segment, &QAbstractButton::clicked, this, [this, period] {
            // A click toggles a checkable button; the selection decides instead.
            for (PeriodSegment* each : m_segments)
                each->setChecked(m_selection == each->period());
            emit picked(period);
        });
    }
    m_slide->setDuration(Animation::slideMs);
    m_slide->setEasingCurve(Animation::curve());
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
    // The pill isn't visible yet, so the first selection is placed without a slide.
    setSelection(selection);
}

PeriodSegment* PeriodPill::segment(Period period) const
{
    for (PeriodSegment* segment : m_segments) {
        if (segment->period() == period)
            return segment;
    }
    return nullptr;
}

// The checks are set before the early return, so calling this with the same selection still puts
// them right.
void PeriodPill::setSelection(std::optional<Period> selection)
{
    for (PeriodSegment* segment : m_segments)
        segment->setChecked(selection == segment->period());
    if (selection == m_selection)
        return;
    // Read before m_selection changes, because capsule depends on it. In the middle of a slide
    // this is the place reached so far, and the next slide starts there.
    const QRectF from = capsule();
    m_selection = selection;
    m_slide->stop();
    const QRectF to = targetCapsule();
    const int duration = Motion::duration(Animation::slideMs);
    // The capsule slides only from one choice to another.
    if (duration == 0 || from.isEmpty() || to.isEmpty() || !isVisible()) {
        // At 1.0 capsule gives the target itself and m_from plays no part.
        m_progress = 1.0;
    } else {
        m_from = from;
        m_progress = 0.0;
        m_slide->setDuration(duration);
        m_slide->start();
    }
    update();
}

// Read from the segment's geometry each time, so it follows the layout. Empty when nothing is
// selected or the selection isn't among the choices.
QRectF PeriodPill::targetCapsule() const
{
    if (!m_selection)
        return {};
    const PeriodSegment* selected = segment(*m_selection);
    return selected ? QRectF(selected->geometry()) : QRectF();
}

QRectF PeriodPill::capsule() const
{
    const QRectF to = targetCapsule();
    if (to.isEmpty() || m_progress >= 1.0)
        return to;
    return lerp(m_from, to, m_progress);
}

bool PeriodPill::sliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

void PeriodPill::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The capsule's place is worked out at each paint, so a repaint is all a new size needs.
    update();
}

void PeriodPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect());
    fillCapsule(p, outer, Palette::surface());
    // Half a pixel in, a 1 wide line fills the outermost pixels: at a height of 30 its path runs
    // from 0.5 to 29.5.
    const QRectF border = outer.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Palette::hairline(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(border, border.height() / 2, border.height() / 2);
    const QRectF pill = capsule();
    if (!pill.isEmpty())
        fillCapsule(p, pill, Palette::teal());
}

} // namespace qf
