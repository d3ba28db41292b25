/*
 * Rolls the number in a label by writing its text through a formatter on each animation step.
 * m_target is the value to end on and is empty for plain text, while m_shown follows the roll.
 * rollTo and rollFrom lead to start, which runs the animation or jumps to the end; show and
 * showText stop it.
 */
#include "ui/widgets/NumberRoll.h"

#include "ui/theme/Motion.h"

#include <QLabel>
#include <QVariantAnimation>

namespace qf {

NumberRoll* NumberRoll::of(QLabel* label)
{
    if (NumberRoll* roll = find(label))
        return roll;
    return new NumberRoll(label);
}

NumberRoll* NumberRoll::find(const QLabel* label)
{
    return label->findChild<NumberRoll*>(QString(), Qt::FindDirectChildrenOnly);
}

NumberRoll::NumberRoll(QLabel* label)
    : QObject(label), m_label(label), m_animation(new QVariantAnimation(this))
{
    m_animation->setEasingCurve(Animation::curve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Setting the start and end values can emit this signal as well, before the animation
        // runs; those values must not reach the label.
        if (m_animation->state() != QAbstractAnimation::Running || !m_format)
            return;
        m_shown = value.toDouble();
        m_label->setText(m_format(m_shown));
    });
    // The last frame is the final text itself, whatever the curve's arithmetic left.
    connect(m_animation, &QVariantAnimation::finished, this, [this] { m_label->setText(finalText()); });
    connect(&Motion::instance(), &Motion::reducedChanged, this, [this](bool reduced) {
        if (reduced && rolling()) {
            // Stopping before the end emits no finished signal, so the final text is written here.
            m_animation->stop();
            m_label->setText(finalText());
        }
    });
}

void NumberRoll::show(double value, Format format)
{
    m_animation->stop();
    m_format = std::move(format);
    m_target = value;
    m_shown = value;
    m_label->setText(finalText());
}

void NumberRoll::rollTo(double value, Format format)
{
    // Read before m_target changes: outside a roll it returns the old target.
    const std::optional<double> from = shownValue();
    m_format = std::move(format);
    m_target = value;
    if (!from || !m_label->isVisible()) {
        show(value, m_format);
        return;
    }
    start(*from, value);
}

void NumberRoll::rollFrom(double from)
{
    // After showText there is no target, so the call does nothing.
    if (m_target)
        start(from, *m_target);
}

void NumberRoll::showText(const QString& text)
{
    m_animation->stop();
    m_target.reset();
    m_text = text;
    m_label->setText(text);
}

std::optional<double> NumberRoll::shownValue() const
{
    if (!m_target)
        return std::nullopt;
    return rolling() ? m_shown : *m_target;
}

QString NumberRoll::finalText() const
{
    return m_target && m_format ? m_format(*m_target) : m_text;
}

bool NumberRoll::rolling() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void NumberRoll::start(double from, double to)
{
    m_animation->stop();
    const QString last = m_format(to);
    // With one decimal, 12.31 to 12.34 reads 12.3 at both ends, so there is nothing to roll.
    if (Motion::reduced() || m_format(from) == last) {
        m_shown = to;
        m_label->setText(last);
        return;
    }
    m_shown = from;
    m_label->setText(m_format(from));
    m_animation->setDuration(Animation::slideMs);
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->start();
}

} // namespace qf
