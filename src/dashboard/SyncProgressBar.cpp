/*
 * Paints a sync's fraction as a capsule over a track and reports it to assistive technology as a
 * whole percentage. A new fraction goes through setPercent, which stores it at once and moves the
 * drawn share towards it, in one step or through the animation. Painting takes its fill from the
 * drawn share, so bar and stored fraction can differ while the animation runs, whereas the
 * accessible text follows the stored one. Unusable numbers are settled in fillShare and
 * wholePercentage, before they reach geometry or text.
 */
#include "dashboard/SyncProgressBar.h"

#include "ui/theme/Motion.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

// The share drawn for an absent, negative or tiny fraction: 3.2 in a bar 160 wide.
constexpr double kSliver = 0.02;

class SyncProgressBarAccessible : public QAccessibleWidget
{
public:
    explicit SyncProgressBarAccessible(SyncProgressBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("Sync progress");
        if (t == QAccessible::Value)
            return SyncProgressBar::accessibleValue(static_cast<SyncProgressBar*>(widget())->percent());
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return 0; }
};

QAccessibleInterface* syncProgressBarAccessibleFactory(const QString& className, QObject* object)
{
    // Qt passes the meta-object's class name, namespace included, and the cast below rests on this
    // match. Returning null for other classes leaves them to the remaining factories.
    if (className == QLatin1String("qf::SyncProgressBar") && object && object->isWidgetType())
        return new SyncProgressBarAccessible(static_cast<SyncProgressBar*>(object));
    return nullptr;
}

void fillCapsule(QPainter& p, const QRectF& rect, const QColor& color)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // Half the shorter side, so a fill narrower than the bar is high still gets valid round ends.
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    p.fillPath(shape, color);
}

} // namespace

SyncProgressBar::SyncProgressBar(std::optional<double> percent, int height, QWidget* parent)
    : QWidget(parent), m_percent(percent), m_shownShare(fillShare(percent)), m_animation(new QVariantAnimation(this))
{
    // A function-local static runs its initialiser once, so the factory is installed with the
    // first bar and not again for later ones.
    static const bool registered = [] {
        QAccessible::installFactory(syncProgressBarAccessibleFactory);
        return true;
    }();
    Q_UNUSED(registered);

    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setEasingCurve(Animation::curve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shownShare = v.toReal();
        update();
    });
    connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
}

void SyncProgressBar::setPercent(std::optional<double> percent)
{
    // Two absent values count as equal, and so do two NaNs, which == alone would report as a
    // change on every call.
    const bool same = percent.has_value() == m_percent.has_value() &&
                      (!percent || *percent == *m_percent || (std::isnan(*percent) && std::isnan(*m_percent)));
    if (same)
        return;
    const QString before = accessibleValue(m_percent);
    m_percent = percent;
    const qreal target = fillShare(percent);
    m_animation->stop();
    const int duration = Motion::duration(Animation::slideMs);
    // A hidden bar jumps to the target too, as nobody would see the slide.
    if (duration <= 0 || !isVisible()) {
        m_shownShare = target;
        update();
    } else {
        m_animation->setDuration(duration);
        // Starts from what is drawn, not from the old target: a slide from 0.2 to 0.5 interrupted
        // at 0.3 by 0.6 goes on from 0.3 without a jump.
        m_animation->setStartValue(m_shownShare);
        m_animation->setEndValue(target);
        m_animation->start();
    }
    // Compared as text, so a step from 0.491 to 0.499, both "49 percent", announces nothing.
    if (accessibleValue(percent) != before) {
        QAccessibleValueChangeEvent event(this, accessibleValue(percent));
        QAccessible::updateAccessibility(&event);
    }
}

// Gives 0.02 for 0.005 or no value, 0.5 for 0.5, and 0 for NaN or positive infinity. Values above
// 1 pass through; paintEvent caps them at the track.
qreal SyncProgressBar::fillShare(std::optional<double> percent)
{
    // NaN must not survive the max: it would be dropped or kept depending on the argument order.
    const double share = percent ? (std::isnan(*percent) ? *percent : std::max(*percent, kSliver)) : kSliver;
    return std::isfinite(share) && share >= 0 ? share : 0.0;
}

qreal SyncProgressBar::fillWidth(std::optional<double> percent, qreal width)
{
    const double w = fillShare(percent) * width;
    return std::isfinite(w) && w >= 0 ? w : 0.0;
}

qreal SyncProgressBar::shownFillWidth() const
{
    const double w = m_shownShare * width();
    return std::isfinite(w) && w >= 0 ? w : 0.0;
}

long long wholePercentage(std::optional<double> fraction)
{
    // Out-of-range values would make the conversion undefined; they read as 0.
    if (!fraction || !std::isfinite(*fraction) || std::abs(*fraction) >= 1e15)
        return 0;
    // The bound above keeps the product below 1e17 in size, which fits a long long. The cast drops
    // the fraction: 0.999 gives 99, so 100 shows only once the work is done.
    return static_cast<long long>(*fraction * 100);
}

QString SyncProgressBar::accessibleValue(std::optional<double> percent)
{
    return QString::number(wholePercentage(percent)) + QStringLiteral(" percent");
}

QSize SyncProgressBar::sizeHint() const
{
    return {160, height()};
}

QSize SyncProgressBar::minimumSizeHint() const
{
    return {0, height()};
}

void SyncProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    fillCapsule(p, track, Palette::slateWash());
    fillCapsule(p, QRectF(track.left(), track.top(), std::min(shownFillWidth(), track.width()), track.height()),
                Palette::teal());
}

} // namespace qf
