/*
 * Draws a small icon button and opens its explanation in a separate window. Pointer enter and
 * leave, clicks, hiding and presses elsewhere all end in setShown, which keeps the shown flag, the
 * popover's visibility and the application-wide event filter in step. The popover is built at the
 * first showing, placed again at each opening and owned by the button as its child.
 */
#include "ui/widgets/InfoButton.h"

#include "ui/icons/Symbol.h"
#include "ui/theme/ButtonLook.h"
#include "ui/theme/Motion.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/PlainLabel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace qf {
namespace {

constexpr int kIconSize = 16;
constexpr qreal kMaxScale = 1.06;
constexpr int kTextWidth = 300;
constexpr int kPadding = 14;
constexpr int kDrop = 4; // between the button and the popover

// A frameless window that never takes focus, on the surface colour with a hairline border.
class InfoPopover : public QWidget
{
public:
    InfoPopover(const QString& text, QWidget* owner)
        : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("infoPopover"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        // Holds the window at the layout's size hint: 300 of text and 14 of padding on each side
        // make it 328 wide.
        box->setSizeConstraint(QLayout::SetFixedSize);
        auto* label = new PlainLabel(text, FontRole::text);
        label->setObjectName(QStringLiteral("infoText"));
        label->setColor(PaletteColor::ink);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        label->setFixedWidth(kTextWidth);
        label->setMinimumHeight(label->heightForWidth(kTextWidth));
        box->addWidget(label);
        connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Palette::surface());
        p.setPen(QPen(Palette::hairline(), 1));
        // Half a pixel inwards, the 1-pixel line lies wholly inside the window instead of being
        // cut at its edge.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

InfoButton::InfoButton(const QString& text, QWidget* parent) : QAbstractButton(parent), m_text(text)
{
    setAccessibleName(QStringLiteral("How this is calculated"));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Entering with the pointer has already opened the popover, so a mouse click then closes it;
    // Space, with the pointer elsewhere, opens it.
    connect(this, &QAbstractButton::clicked, this, [this] { setShown(!m_shown); });
}

InfoButton::~InfoButton()
{
    if (m_shown)
        qApp->removeEventFilter(this);
}

void InfoButton::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        if (!m_popover)
            m_popover = new InfoPopover(m_text, this);
        placePopover();
        m_popover->show();
        // Presses on other widgets do not reach this one, so the filter sits on the application,
        // and only while the popover is shown.
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        if (m_popover)
            m_popover->hide();
    }
    emit shownChanged(shown);
}

void InfoButton::placePopover()
{
    m_popover->adjustSize();
    const QSize size = m_popover->size();
    const QPoint below = mapToGlobal(QPoint(width() / 2, height() + kDrop));
    // With a 17-pixel button and a 328-pixel popover the left edge lands at 8 - 164 = -156 from
    // the button's.
    QRect r(QPoint(below.x() - size.width() / 2, below.y()), size);
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        if (r.bottom() > area.bottom()) // no room below: hang above
            r.moveBottom(mapToGlobal(QPoint(0, -kDrop)).y());
        // Keeps the popover within the screen's width: on an area from 0 to 1919, a 328-wide one
        // starts at 1592 at the latest. The inner qMax stops the upper bound from dropping below
        // the lower when the popover is wider than the area.
        r.moveLeft(qBound(area.left(), r.left(), qMax(area.left(), area.right() - r.width() + 1)));
    }
    m_popover->move(r.topLeft());
}

QSize InfoButton::sizeHint() const
{
    // 16 * 1.06 = 16.96, so the button asks for 17 on each side.
    const int side = int(std::ceil(kIconSize * kMaxScale));
    return {side, side};
}

void InfoButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const ButtonLook look = hoverLook(m_hovered, isDown(), isEnabled(), Motion::reduced());
    p.setOpacity(look.opacity);
    const qreal side = kIconSize * look.scale;
    const QRectF target(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    const QPixmap icon = symbolPixmap(Symbol::info, kIconSize, Palette::inkSecondary(), devicePixelRatioF() * look.scale);
    p.drawPixmap(target, icon, QRectF(QPointF(0, 0), icon.size()));
    if (m_focusRing && hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Palette::teal(), 1.5));
        p.drawEllipse(target.adjusted(-1, -1, 1, 1));
    }
}

void InfoButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    setShown(true);
    QAbstractButton::enterEvent(event);
}

void InfoButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    setShown(false);
    QAbstractButton::leaveEvent(event);
}

void InfoButton::hideEvent(QHideEvent* event)
{
    // The popover is a window of its own and would stay behind on screen.
    setShown(false);
    QAbstractButton::hideEvent(event);
}

void InfoButton::focusInEvent(QFocusEvent* event)
{
    // Focus that comes back with window activation, or from code with another reason, shows no
    // ring.
    m_focusRing = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                  event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void InfoButton::focusOutEvent(QFocusEvent* event)
{
    m_focusRing = false;
    QAbstractButton::focusOutEvent(event);
}

bool InfoButton::eventFilter(QObject* watched, QEvent* event)
{
    // The application also sends presses to objects that are not widgets, which the cast below
    // must not see.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        const bool onButton = target == this || isAncestorOf(target);
        const bool onPopover = m_popover && (target == m_popover || m_popover->isAncestorOf(target));
        // A press on the button is left to its click: closing here would make the click's toggle
        // open the popover again.
        if (!onButton && !onPopover)
            setShown(false);
    }
    return QAbstractButton::eventFilter(watched, event);
}

} // namespace qf
