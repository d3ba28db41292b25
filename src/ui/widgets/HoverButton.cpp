/*
 * A push button that draws itself as a label with an optional icon, scaling and changing opacity
 * with hover, press and enabled state. State changes call refresh, which eases m_scale towards the
 * scale given by look(); opacity is read from look() at each paint and so changes at once. Scaling
 * affects painting alone: sizeHint reserves the room beforehand, so neighbours do not move.
 * Geometry runs from contentWidth through baseSize to labelRect, which paintEvent then scales
 * about the anchor.
 */
#include "ui/widgets/HoverButton.h"

#include "ui/theme/Motion.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVariantAnimation>

#include <cmath>

namespace qf {
namespace {

constexpr int kIconSize = 14;
constexpr int kIconSpacing = 6;
constexpr qreal kMaxScale = 1.06;
constexpr qreal kRadius = 8;

} // namespace

HoverButton::HoverButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent), m_animation(new QVariantAnimation(this))
{
    setText(text);
    // Tab reaches the button, but a click does not take the focus from where it was.
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt send the hover events that event() passes to trackHover.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setEasingCurve(Animation::curve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale = v.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { refresh(Animation::pressMs); });
    connect(this, &QAbstractButton::released, this, [this] { refresh(Animation::pressMs); });
    // Asks for no easing, so a button caught mid-animation settles at once when the motion setting
    // changes.
    connect(&Motion::instance(), &Motion::reducedChanged, this, [this] { refresh(0); });
    updateCursor();
}

HoverButton::HoverButton(Symbol symbol, const QString& text, QWidget* parent) : HoverButton(text, parent)
{
    m_symbol = symbol;
}

void HoverButton::setSymbol(std::optional<Symbol> symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void HoverButton::setAnchor(ScaleAnchor anchor)
{
    m_anchor = anchor;
    updateGeometry();
    update();
}

void HoverButton::setVariant(Variant variant)
{
    m_variant = variant;
    updateGeometry();
    update();
}

void HoverButton::setColor(ColorRef color)
{
    m_color = color;
    update();
}

void HoverButton::setLineAlignment(Qt::Alignment alignment)
{
    // Keeps the horizontal bits alone, since paintEvent adds the vertical centring itself.
    m_lineAlignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void HoverButton::setMinimumLabelWidth(int width)
{
    // Counts the icon and text without the padding; baseSize takes the larger of this and the
    // content's own width.
    m_minimumLabelWidth = width;
    updateGeometry();
    update();
}

void HoverButton::setFontRole(FontRole role)
{
    m_fontRole = role;
    updateGeometry();
    update();
}

void HoverButton::setFontWeight(std::optional<QFont::Weight> weight)
{
    m_fontWeight = weight;
    updateGeometry();
    update();
}

QFont HoverButton::labelFont() const
{
    QFont font = Fonts::font(m_fontRole);
    if (m_fontWeight)
        font.setWeight(*m_fontWeight);
    return font;
}

ButtonLook HoverButton::look() const
{
    return hoverLook(m_hovered, isDown(), isEnabled(), Motion::reduced());
}

QMargins HoverButton::padding() const
{
    if (m_variant == Variant::plain)
        return {};
    return {14, 6, 14, 6};
}

// Width of icon, gap and text before padding: an icon with a 50-pixel text gives 14 + 6 + 50 = 70.
// The gap counts only when both are present.
qreal HoverButton::contentWidth() const
{
    const QFontMetricsF fm(labelFont());
    qreal w = 0;
    if (m_symbol)
        w += kIconSize;
    if (!text().isEmpty()) {
        if (m_symbol)
            w += kIconSpacing;
        // Button texts follow Qt's mnemonic rule ("&&" shows one "&"; outside text goes
        // through menuText), without underlining.
        w += fm.size(textFlags(), text()).width();
    }
    return w;
}

int HoverButton::textFlags() const
{
    // A text broken on purpose keeps its lines; any other stays on one line.
    return Qt::TextHideMnemonic | (text().contains(QLatin1Char('\n')) ? 0 : Qt::TextSingleLine);
}

// The unscaled label with its padding. In a padded variant, content of 70 × 17 gives 98 × 29; a
// minimum label width of 100 makes that 128 × 29.
QSizeF HoverButton::baseSize() const
{
    const QFontMetricsF fm(labelFont());
    const qreal w = qMax<qreal>(contentWidth(), m_minimumLabelWidth);
    // An empty text still takes the font's height, so an icon-only button is as tall as one with a
    // single line of text.
    qreal h = text().isEmpty() ? fm.height() : qMax<qreal>(fm.height(), fm.size(textFlags(), text()).height());
    if (m_symbol)
        h = qMax<qreal>(h, kIconSize);
    const QMargins pad = padding();
    return {std::ceil(w) + pad.left() + pad.right(), std::ceil(h) + pad.top() + pad.bottom()};
}

QSize HoverButton::sizeHint() const
{
    const QSizeF base = baseSize();
    // Leaves room for growth up to kMaxScale: a 90 × 25 base asks for 96 × 27.
    return {int(std::ceil(base.width() * kMaxScale)), int(std::ceil(base.height() * kMaxScale))};
}

QSize HoverButton::minimumSizeHint() const
{
    return sizeHint();
}

// Places the unscaled label in the widget, centred vertically and held to the anchor's side.
// Whole-pixel positions keep edges crisp at scale 1; the result is mirrored last, so the switch
// can work as if left to right.
QRectF HoverButton::labelRect() const
{
    const QSizeF base = baseSize();
    const qreal y = (height() - base.height()) / 2;
    qreal x = 0;
    switch (m_anchor) {
    case ScaleAnchor::leading:
        x = 0;
        break;
    case ScaleAnchor::center:
        x = (width() - base.width()) / 2;
        break;
    case ScaleAnchor::trailing:
        x = width() - base.width();
        break;
    }
    const QRect local(QPoint(qRound(x), qRound(y)), base.toSize());
    return QStyle::visualRect(layoutDirection(), rect(), local);
}

QPointF HoverButton::anchorPoint(const QRectF& label) const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (m_anchor) {
    case ScaleAnchor::leading:
        // The label is already mirrored here, so the leading edge is its right side in a
        // right-to-left layout.
        return {rtl ? label.right() : label.left(), label.center().y()};
    case ScaleAnchor::trailing:
        return {rtl ? label.left() : label.right(), label.center().y()};
    case ScaleAnchor::center:
        break;
    }
    return label.center();
}

// Applies the same scaling as paintEvent's transform. With the anchor at (50, 20), a corner at
// (10, 5) and scale 1.05, the corner moves to (8, 4.25).
QRectF HoverButton::paintedLabelRect() const
{
    const QRectF label = labelRect();
    const QPointF a = anchorPoint(label);
    return QRectF(a + (label.topLeft() - a) * m_scale, label.size() * m_scale);
}

void HoverButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(look().opacity);

    const QRectF label = labelRect();
    const QPointF a = anchorPoint(label);
    // Moving the anchor to the origin, scaling and moving back leaves that point fixed while the
    // rest grows around it. Everything below is drawn in unscaled coordinates.
    p.translate(a);
    p.scale(m_scale, m_scale);
    p.translate(-a);

    // An explicit colour wins in each variant; without one, the variant chooses the colour for
    // both text and icon.
    QColor textColor = m_color ? m_color->resolve() : Palette::teal();
    if (m_variant == Variant::prominent) {
        QPainterPath shape;
        shape.addRoundedRect(label, kRadius, kRadius);
        p.fillPath(shape, Palette::accent());
        textColor = m_color ? m_color->resolve() : Palette::onAccent();
    } else if (m_variant == Variant::bordered) {
        QPainterPath shape;
        // The half-pixel inset puts the 1-wide outline on pixel centres and keeps it inside the
        // label.
        shape.addRoundedRect(label.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        p.fillPath(shape, Palette::surface());
        p.setPen(QPen(Palette::hairline(), 1));
        p.drawPath(shape);
        textColor = m_color ? m_color->resolve() : Palette::ink();
    }
    if (showsFocusRing()) {
        p.setPen(QPen(Palette::teal(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(label.adjusted(-1, -1, 1, 1), kRadius, kRadius);
    }

    QRectF content = label.marginsRemoved(padding());
    if (m_minimumLabelWidth > 0) {
        // Centres the content when the minimum width exceeds it: 70 within 100 moves both edges in
        // by 15. When the content is the wider one, the spare is 0.
        const qreal spare = (content.width() - std::ceil(contentWidth())) / 2;
        content.adjust(spare, 0, -spare, 0);
    }
    qreal x = content.left();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (m_symbol) {
        // The icon is rendered for the scaled size, so it stays sharp as the button grows; the
        // target rectangle remains kIconSize on each side.
        const qreal dpr = devicePixelRatioF() * m_scale;
        const QPixmap icon = symbolPixmap(*m_symbol, kIconSize, textColor, dpr);
        const qreal iconX = rtl ? content.right() - kIconSize : x;
        p.drawPixmap(QRectF(iconX, content.center().y() - kIconSize / 2.0, kIconSize, kIconSize), icon,
                     QRectF(QPointF(0, 0), icon.size()));
        x += kIconSize + kIconSpacing;
    }
    if (!text().isEmpty()) {
        p.setFont(labelFont());
        p.setPen(textColor);
        QRectF textRect(x, content.top(), content.right() - x, content.height());
        // x was advanced as if left to right, so the text is mirrored here. In content from 0 to
        // 100 with an icon, x is 20: the text moves from 20–100 to 0–80, and the icon sits at
        // 86–100.
        if (rtl)
            textRect.moveRight(content.right() - (x - content.left()));
        p.drawText(textRect, int(Qt::AlignVCenter | m_lineAlignment) | textFlags(), text());
    }
}

bool HoverButton::event(QEvent* event)
{
    // trackHover receives m_hovered to update; a true result starts the easing, and the event
    // still goes on to the base class.
    if (trackHover(*event, m_hovered))
        refresh(Animation::hoverMs);
    return QAbstractButton::event(event);
}

void HoverButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        updateCursor();
        // Enabling or disabling takes effect without easing, in step with the opacity, which
        // changes at the next paint.
        refresh(0);
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        updateGeometry();
    }
    QAbstractButton::changeEvent(event);
}

void HoverButton::focusInEvent(QFocusEvent* event)
{
    // The ring is for focus that came by keyboard; other reasons, such as the window becoming
    // active again, turn it off.
    m_focusRing = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                  event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void HoverButton::focusOutEvent(QFocusEvent* event)
{
    m_focusRing = false;
    QAbstractButton::focusOutEvent(event);
}

void HoverButton::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter click a default button. Auto-repeat is left out so that holding the key
    // clicks once, and a disabled button leaves the key to the base class.
    if (m_default && isEnabled() && !event->isAutoRepeat() &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        // A click may rebuild what holds the button; nothing of it is touched afterwards.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// Stops any running easing and starts from the current m_scale, so a release in mid-press reverses
// smoothly. With no duration, or already at the target, the scale is set directly and repainted,
// which also shows a change of opacity alone.
void HoverButton::refresh(int durationMs)
{
    const qreal target = look().scale;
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

void HoverButton::updateCursor()
{
    if (isEnabled())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

} // namespace qf
