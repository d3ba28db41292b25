/*
 * Draws a ring chart with text in its hole, highlights the slice under the pointer and reports
 * clicks. Pointer moves write a key to the shared HoverKey rather than to the donut; its
 * keyChanged signal comes back to hoverChanged, so a key set elsewhere on the same object
 * highlights the slice too. Each key has a start look and a target look, and an animation moves
 * m_progress between them while painting blends the two. Painting, hit testing and share texts all
 * skip slices that are not above zero and divide by the same total, which keeps them in agreement.
 */
#include "ui/widgets/Donut.h"

#include "insight/Formatters.h"
#include "ui/chart/ChartGeometry.h"
#include "ui/chart/Ring.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/FittedLabel.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/PlainText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>
#include <utility>
#include <numbers>

namespace qf {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// The radii are shares of half the widget's size. For size 100 the hole has radius 30, and a slice
// reaches 46 at rest and 50 when highlighted, so growth stays inside the widget.
constexpr qreal kInner = 0.6;
constexpr qreal kRestingOuter = 0.92;
constexpr qreal kHighlightedOuter = 1.0;
constexpr qreal kFadedOpacity = 0.35;
constexpr qreal kGap = 1.5;
constexpr qreal kCorner = 2;
constexpr int kHighlightMs = 150;
// From this size the highlighted share uses the text font, below it the detail font.
constexpr int kLargeCenter = 84;

class DonutAccessible : public QAccessibleWidget
{
public:
    explicit DonutAccessible(QWidget* donut) : QAccessibleWidget(donut, QAccessible::Chart) {}
};

// Qt offers other classes to this factory too; null leaves them to the remaining factories.
QAccessibleInterface* donutAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("qf::Donut") && object && object->isWidgetType())
        return new DonutAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// Negative values would distort the angles if they were summed, so 30, -5 and 0 total 30.
double shownTotal(const std::vector<DonutSlice>& slices)
{
    double total = 0;
    for (const DonutSlice& s : slices) {
        if (s.value > 0)
            total += s.value;
    }
    return total;
}

qreal lerp(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace

QString donutShareText(double share, const icu::Locale& locale)
{
    // A small positive share such as 0.004 would otherwise round to zero and look absent; an exact
    // 0 still goes through wholePercent.
    if (share > 0 && share < 0.005)
        return QStringLiteral("<1%");
    return wholePercent(share, locale);
}

std::optional<QString> donutKeyAt(QPointF point, qreal size, const std::vector<DonutSlice>& slices)
{
    const double total = shownTotal(slices);
    // Written as a negation so that NaN is refused as well as zero; an empty list ends here too.
    if (!(total > 0))
        return std::nullopt;
    const QPointF centre(size / 2, size / 2);
    const QPointF d = point - centre;
    // 0.3 of the size is kInner of the radius, so this must change together with kInner. There is
    // no outer limit: a point in a corner of the square counts for the slice at its angle.
    if (std::hypot(d.x(), d.y()) < 0.3 * size)
        return std::nullopt;
    // The angle becomes an amount on the scale of the values, and slices are subtracted until it
    // is used up. With 30, 50 and 20, half a turn gives 50; 30 leaves 20, and the next 50 takes it
    // below zero, so the second slice is hit. A point on a border belongs to the earlier slice.
    double t = total * angleFromTop(point, centre) / kTwoPi;
    for (const DonutSlice& s : slices) {
        if (!(s.value > 0))
            continue;
        t -= s.value;
        if (t <= 0)
            return s.key;
    }
    // Reached if rounding leaves a tiny remainder after the last slice.
    return std::nullopt;
}

Donut::Donut(std::vector<Slice> slices, int size, HoverKey* hovered, std::optional<QString> center,
             std::optional<QString> centerFull, std::optional<QString> label,
             std::function<void(const QString&)> onTap, QWidget* parent)
    : QWidget(parent), m_slices(std::move(slices)), m_size(size), m_hovered(hovered), m_center(std::move(center)),
      m_centerFull(std::move(centerFull)), m_label(std::move(label)), m_onTap(std::move(onTap)),
      m_animation(new QVariantAnimation(this))
{
    // A static initialiser runs once per process, so many donuts install the factory once.
    static const bool registered = [] {
        QAccessible::installFactory(donutAccessibleFactory);
        return true;
    }();
    Q_UNUSED(registered);

    setFixedSize(size, size);
    setMouseTracking(true);
    setToolTip(m_centerFull ? plainToolTip(*m_centerFull) : QString());
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
    // Without a HoverKey nothing is highlighted, but clicks still work.
    if (m_hovered)
        connect(m_hovered, &HoverKey::keyChanged, this, &Donut::hoverChanged);
    for (const Slice& s : m_slices)
        m_to.insert(s.key, targetLook(s.key));
    // With equal start and target looks the blend gives the same result at any progress, so the
    // first paint shows no transition.
    m_from = m_to;
    refreshAccessibleText();
}

void Donut::setSlices(std::vector<Slice> slices)
{
    m_slices = std::move(slices);
    // A running animation belongs to the old slices. The new ones take their final look for the
    // present hover key at once.
    m_animation->stop();
    m_progress = 1.0;
    m_to.clear();
    for (const Slice& s : m_slices)
        m_to.insert(s.key, targetLook(s.key));
    m_from = m_to;
    refreshAccessibleText();
    update();
}

double Donut::total() const
{
    return shownTotal(m_slices);
}

std::optional<QString> Donut::highlighted() const
{
    if (!m_hovered || !m_hovered->key())
        return std::nullopt;
    // A key that is not among the visible slices counts as no highlight, so a foreign key on the
    // shared HoverKey does not fade the whole ring.
    for (const Slice& s : m_slices) {
        if (s.value > 0 && s.key == *m_hovered->key())
            return s.key;
    }
    return std::nullopt;
}

Donut::Look Donut::targetLook(const QString& key) const
{
    const std::optional<QString> lit = highlighted();
    Look look;
    // With nothing lit, slices rest at 0.92 and full opacity. Otherwise the lit one grows to 1.0
    // and the others fade to 0.35 without changing size.
    look.outer = lit == key ? kHighlightedOuter : kRestingOuter;
    look.opacity = lit && *lit != key ? kFadedOpacity : 1.0;
    return look;
}

Donut::Look Donut::currentLook(const QString& key) const
{
    const Look from = m_from.value(key);
    const Look to = m_to.value(key);
    // Halfway through, a slice being lit has an outer share of 0.96, and one being faded has an
    // opacity of 0.675.
    return {lerp(from.outer, to.outer, m_progress), lerp(from.opacity, to.opacity, m_progress)};
}

void Donut::hoverChanged()
{
    QHash<QString, Look> from;
    QHash<QString, Look> to;
    for (const Slice& s : m_slices) {
        // What is on screen becomes the new start, so a pointer crossing slices quickly causes no
        // jump. currentLook reads m_from, m_to and m_progress, so the results are gathered in
        // locals before those members change.
        from.insert(s.key, currentLook(s.key));
        to.insert(s.key, targetLook(s.key));
    }
    m_from = std::move(from);
    m_to = std::move(to);
    m_animation->stop();
    const int duration = Motion::duration(kHighlightMs);
    // A duration of zero skips the animation and shows the target look straight away.
    if (duration == 0) {
        m_progress = 1.0;
    } else {
        m_progress = 0.0;
        m_animation->setDuration(duration);
        m_animation->start();
    }
    update();
}

QString Donut::centerText() const
{
    // A lit slice has a value above zero, so the total it is divided by is too.
    if (const std::optional<QString> lit = highlighted()) {
        for (const Slice& s : m_slices) {
            if (s.key == *lit)
                return donutShareText(s.value / total());
        }
    }
    return m_center.value_or(QString());
}

QFont Donut::centerFont() const
{
    if (highlighted()) {
        QFont f = Fonts::tabular(m_size < kLargeCenter ? FontRole::detail : FontRole::text);
        f.setWeight(QFont::Bold);
        return f;
    }
    QFont f = Fonts::detail();
    f.setWeight(QFont::DemiBold);
    return f;
}

QString Donut::accessibleText() const
{
    QString text;
    if (m_label)
        text += *m_label + QStringLiteral(": ");
    if (m_centerFull)
        text += *m_centerFull + QStringLiteral(". ");
    const double sum = total();
    // With no value above zero the text ends in "none", which also avoids dividing by zero.
    // Otherwise values 3 and 1 are read as shares 0.75 and 0.25.
    if (!(sum > 0))
        return text + QStringLiteral("none");
    QStringList parts;
    for (const Slice& s : m_slices) {
        if (s.value > 0)
            parts.append(s.key + QLatin1Char(' ') + donutShareText(s.value / sum));
    }
    return text + parts.join(QStringLiteral(", "));
}

void Donut::refreshAccessibleText()
{
    // The name is stored text, so it must be refreshed after the slices change.
    setAccessibleName(accessibleText());
}

void Donut::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal size = m_size;
    const QPointF centre(size / 2, size / 2);
    const qreal radius = size / 2;
    const double sum = total();
    const std::optional<QString> lit = highlighted();

    if (!(sum > 0)) {
        // For size 100 the empty ring is inset by 4, a radius of 46 like resting slices, and 46 -
        // 16 gives their inner radius of 30.
        const qreal inset = 0.04 * size;
        paintRing(p, QRectF(0, 0, size, size).adjusted(inset, inset, -inset, -inset), 0.16 * size,
                  Palette::slateWash());
    } else {
        double start = 0;
        for (const Slice& s : m_slices) {
            if (!(s.value > 0))
                continue;
            // Angles run on from slice to slice in the order donutKeyAt subtracts them, so the
            // slice drawn at a point is the one hit there. A value of 1 in a total of 4 spans a
            // quarter turn.
            const double end = start + kTwoPi * s.value / sum;
            const Look look = currentLook(s.key);
            paintRingSector(p, centre, kInner * radius, look.outer * radius,
                            RingSector{start, end, s.color.resolve(look.opacity)}, kGap, kCorner);
            start = end;
        }
    }

    const QString text = centerText();
    if (text.isEmpty())
        return;
    p.setRenderHint(QPainter::TextAntialiasing);
    if (lit) {
        p.setFont(centerFont());
        p.setPen(Palette::ink());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
        return;
    }
    // Half the size stays within the hole, whose diameter is 0.6 of it. The short share text above
    // is drawn without fitting.
    const qreal width = 0.5 * size;
    const FittedLabel::Fit fit = FittedLabel::fit(text, centerFont(), width, 0.7);
    p.setFont(fit.font);
    p.setPen(Palette::inkSecondary());
    p.drawText(QRectF(centre.x() - width / 2, 0, width, size), Qt::AlignCenter | Qt::TextSingleLine, fit.text);
}

void Donut::mouseMoveEvent(QMouseEvent* event)
{
    // Over the hole the result is empty, which removes the highlight.
    if (m_hovered)
        m_hovered->setKey(donutKeyAt(event->position(), m_size, m_slices));
    QWidget::mouseMoveEvent(event);
}

void Donut::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedKey = donutKeyAt(event->position(), m_size, m_slices);
    QWidget::mousePressEvent(event);
}

void Donut::mouseReleaseEvent(QMouseEvent* event)
{
    // The slice under the pointer, not the one lit at the last paint: new data may have rebuilt
    // the donut since, and it lights nothing until the pointer moves. Pressed on one slice and
    // released on another, the click was a drag and opens nothing.
    const std::optional<QString> pressed = std::exchange(m_pressedKey, std::nullopt);
    // The widget receives the release even when the pointer has left it, and donutKeyAt has no
    // outer limit, so the rectangle is checked separately. A press in the hole leaves pressed
    // empty and must be ruled out, since two empty keys would compare equal.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap && pressed &&
        donutKeyAt(event->position(), m_size, m_slices) == pressed) {
        // A tap may replace the page holding the donut, so it runs once this release is over.
        QTimer::singleShot(0, this, [tap = m_onTap, key = *pressed] { tap(key); });
    }
    QWidget::mouseReleaseEvent(event);
}

void Donut::leaveEvent(QEvent* event)
{
    // No move event arrives outside the widget, so without this the last slice would stay lit.
    if (m_hovered)
        m_hovered->clear();
    QWidget::leaveEvent(event);
}

} // namespace qf
