/*
 * Two opacity transitions for widgets, both skipped under reduced motion. One covers a widget with
 * a snapshot of its former look and fades that out; the other puts a temporary opacity effect on
 * the widget itself. Each cleans up from its animation's finished signal, so callers keep no
 * handle.
 */
#include "ui/widgets/Fades.h"

#include "ui/theme/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QWidget>

namespace qf {

namespace {

// The picture of the old look, painted at the opacity the fade has reached.
class FadingPicture : public QWidget
{
public:
    FadingPicture(const QPixmap& picture, QWidget* parent) : QWidget(parent), m_picture(picture)
    {
        setObjectName(QStringLiteral("fadingPicture"));
        // The picture lies over live controls, so clicks must pass through it during the fade.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The size is taken once; a resize of the parent during the fade does not stretch the
        // picture.
        setGeometry(parent->rect());
    }

    void setOpacity(qreal opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    qreal m_opacity = 1;
};

} // namespace

void fadeOver(QWidget* over, const QPixmap& before)
{
    if (Motion::reduced() || before.isNull())
        return;
    // A fade already under way gives way to this one.
    for (QWidget* earlier : over->findChildren<QWidget*>(QStringLiteral("fadingPicture"), Qt::FindDirectChildrenOnly)) {
        // Hidden at once because deleteLater waits for the event loop, and two pictures would
        // otherwise overlap. Only direct children are searched, so fades inside nested widgets
        // carry on.
        earlier->hide();
        earlier->deleteLater();
    }
    auto* picture = new FadingPicture(before, over);
    picture->show();
    picture->raise();
    // Owned by the picture, so deleting a replaced picture ends its animation too.
    auto* animation = new QVariantAnimation(picture);
    animation->setDuration(Animation::slideMs);
    animation->setEasingCurve(Animation::curve());
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, picture,
                     [picture](const QVariant& value) { picture->setOpacity(value.toReal()); });
    QObject::connect(animation, &QAbstractAnimation::finished, picture, [picture] {
        picture->hide();
        // Deferred because this runs inside a signal of the animation, which the picture owns and
        // would destroy with itself.
        picture->deleteLater();
    });
    animation->start();
}

void fadeIn(QWidget* widget)
{
    // A widget has one graphics effect and setting a new one deletes the old, so a widget that
    // already has one is left as it is.
    if (Motion::reduced() || widget->graphicsEffect())
        return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    // Transparent before it is installed, so the widget does not flash at full opacity before the
    // first step.
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setObjectName(QStringLiteral("fadeIn"));
    animation->setDuration(Animation::slideMs);
    animation->setEasingCurve(Animation::curve());
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The effect goes after the animation has let go of it, and only if it is still the widget's.
    QObject::connect(animation, &QAbstractAnimation::finished, widget,
                     [widget, effect = QPointer<QGraphicsOpacityEffect>(effect)] {
                         if (effect && widget->graphicsEffect() == effect)
                             widget->setGraphicsEffect(nullptr);
                     }, Qt::QueuedConnection);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace qf
