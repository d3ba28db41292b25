/*
 * Draws one clickable sidebar row and fades its hover look. Hover events flip m_hovered, settle
 * runs m_hoverAmount towards 0 or 1, and each step rescales the icon and repaints the highlight.
 * Being selected overrides the hover look in both. The icon, title and trailing widgets let the
 * mouse through, so the row itself gets hover and clicks. A small accessible interface reports the
 * title and the selected state.
 */
#include "dashboard/SidebarRow.h"

#include "ui/theme/ButtonLook.h"
#include "ui/theme/Motion.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/FittedLabel.h"
#include "ui/widgets/ScaleEffect.h"
#include "ui/widgets/PageLifecycle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace qf {

namespace {

// Growth at full hover: an icon 34 wide is drawn about 36 wide.
constexpr qreal kGrowth = 0.06;
constexpr qreal kRadius = 6;
constexpr qreal kSelectedOpacity = 0.14;
constexpr qreal kHoverOpacity = 0.06;

class SidebarRowAccessible : public QAccessibleWidget
{
public:
    explicit SidebarRowAccessible(SidebarRow* row) : QAccessibleWidget(row, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        // Takes the row's title, so an accessible name set on the widget is not used.
        if (t == QAccessible::Name)
            return static_cast<SidebarRow*>(widget())->title();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = static_cast<SidebarRow*>(widget())->selected();
        return s;
    }
};

QAccessibleInterface* sidebarRowAccessibleFactory(const QString& className, QObject* object)
{
    // The class name, with its namespace, has to match the type for the cast to hold. Returning
    // null leaves other objects to Qt's other factories.
    if (className == QLatin1String("qf::SidebarRow") && object && object->isWidgetType())
        return new SidebarRowAccessible(static_cast<SidebarRow*>(object));
    return nullptr;
}

} // namespace

SidebarRow::SidebarRow(const QString& title, bool selected, QWidget* icon, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_selected(selected), m_animation(new QVariantAnimation(this))
{
    // A static local runs its initialiser once, so the factory is installed with the first row and
    // not again for later ones.
    static const bool registered = [] {
        QAccessible::installFactory(sidebarRowAccessibleFactory);
        return true;
    }();
    Q_UNUSED(registered);

    setText(title);
    // Tab reaches the row, but a click does not take the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(10);
    m_icon->setParent(this);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_effect = new ScaleEffect(*m_icon, ScaleAnchor::center, kGrowth);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    // Titles are often outside text (app names): painted literally, cut with an ellipsis.
    m_title = new FittedLabel(title, Fonts::text(), 1.0, this);
    m_title->setObjectName(QStringLiteral("sidebarRowTitle"));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_title, 1, Qt::AlignVCenter);

    m_animation->setEasingCurve(Animation::curve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hoverAmount = v.toReal();
        m_effect->setScale(iconScale());
        update();
    });
    // When the reduced-motion setting changes, a running fade is cut short and the icon's scale is
    // worked out again under the new setting.
    connect(&Motion::instance(), &Motion::reducedChanged, this, [this] { settle(0); });
    connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
}

void SidebarRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // A hovered icon drops from 1.06 to 1.0 in one step when its row is selected.
    m_effect->setScale(iconScale());
    update();
    QAccessible::State changed;
    // Marks which state changed, not its new value; that is read through state().
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void SidebarRow::setTitle(const QString& title)
{
    if (title == text())
        return;
    // The title is kept twice: the button's text serves title() and accessibility, the label
    // paints it. Both have to change together.
    setText(title);
    m_title->setText(title);
}

void SidebarRow::setFontRole(FontRole role)
{
    // The new label needs the old one's object name and mouse setting as well as its text.
    auto* replacement = new FittedLabel(text(), Fonts::font(role), 1.0, this);
    replacement->setObjectName(m_title->objectName());
    replacement->setAttribute(Qt::WA_TransparentForMouseEvents);
    // replaceWidget hands back the old layout item, which now belongs to the caller. Deleting it
    // leaves the old label itself alive, to be retired next.
    delete layout()->replaceWidget(m_title, replacement);
    retireWidget(m_title);
    m_title = replacement;
}

void SidebarRow::addTrailing(QWidget* widget)
{
    widget->setParent(this);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The title takes the spare width, so the widget lands at the right end; a second one would go
    // after the first. The cast relies on the constructor's layout.
    static_cast<QHBoxLayout*>(layout())->addWidget(widget, 0, Qt::AlignVCenter);
}

qreal SidebarRow::iconScale() const
{
    if (m_selected || Motion::reduced())
        return 1.0;
    // Halfway through the fade, 1 + 0.06 × 0.5 gives 1.03.
    return 1.0 + kGrowth * m_hoverAmount;
}

QColor SidebarRow::highlightColor() const
{
    QColor color = m_selected ? Palette::teal() : Palette::ink();
    // Selected, the opacity stays at 0.14 whatever the hover; otherwise it follows the fade, 0.03
    // at halfway.
    color.setAlphaF(float(m_selected ? kSelectedOpacity : kHoverOpacity * m_hoverAmount));
    return color;
}

void SidebarRow::settle(int durationMs)
{
    const qreal target = m_hovered ? 1.0 : 0.0;
    m_animation->stop();
    const int duration = Motion::duration(durationMs);
    // A hidden row, or a fade without length, jumps straight to the end value.
    if (duration <= 0 || !isVisible()) {
        m_hoverAmount = target;
        m_effect->setScale(iconScale());
        update();
        return;
    }
    m_animation->setDuration(duration);
    // Starts from where the fade stands, so a pointer leaving at 0.4 fades from 0.4 to 0 without a
    // jump.
    m_animation->setStartValue(m_hoverAmount);
    m_animation->setEndValue(target);
    m_animation->start();
}

bool SidebarRow::event(QEvent* event)
{
    if (trackHover(*event, m_hovered))
        settle(Animation::hoverMs);
    return QAbstractButton::event(event);
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    const QColor color = highlightColor();
    // At rest nothing is painted and the column's own colour shows.
    if (color.alpha() == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(shape, color);
}

} // namespace qf
