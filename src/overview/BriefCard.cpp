/*
 * Draws the brief as a card with a heading and one button per line, and hands a click on a line
 * with an app to the callback. A row measures and paints its text through the same textWidth and
 * layOut, so the height it reports fits the lines it draws. Hover, press and enabled changes end
 * in refresh, which moves m_scale towards a target, while paintEvent takes the opacity straight
 * from the current state. textWidth and sizeHint both reserve room for the growth and have to
 * change together.
 */
#include "overview/BriefCard.h"

#include "insight/Formatters.h"
#include "store/DayKey.h"
#include "ui/theme/ButtonLook.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace qf {
namespace {

constexpr int kIconSize = 16;
constexpr int kIconGap = 8;
constexpr int kVerticalPadding = 3;
// Room at the trailing edge for the growth on hover.
constexpr qreal kMaxScale = 1.06;

// The first line's height is kept apart from the total so that the icon can be centred on that
// line when the text wraps.
struct LaidOut
{
    qreal height = 0;
    qreal firstLineHeight = 0;
};

// Lays the text out in lines of the width; the layout is left ready to draw.
LaidOut layOut(QTextLayout& layout, qreal width)
{
    LaidOut result;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A row narrower than its icon and gap has a negative text width, so the line width is
        // held at 1 or more.
        line.setLineWidth(qMax<qreal>(1, width));
        line.setPosition(QPointF(0, result.height));
        if (result.firstLineHeight == 0)
            result.firstLineHeight = line.height();
        result.height += line.height();
    }
    layout.endLayout();
    return result;
}

} // namespace

BriefRow::BriefRow(BriefLine line, QWidget* parent)
    : QAbstractButton(parent), m_line(std::move(line)), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("briefRow"));
    // Only the button's own text goes through menuText; the accessible name, the measuring and the
    // painting use m_line.text as it is.
    setText(menuText(m_line.text));
    setAccessibleName(m_line.text);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFont(Fonts::text());
    // Disabling sends EnabledChange at once, so changeEvent and refresh already run from here and
    // m_animation must exist by then.
    setEnabled(m_line.app.has_value());
    m_animation->setEasingCurve(Animation::curve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale = v.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { refresh(Animation::pressMs); });
    connect(this, &QAbstractButton::released, this, [this] { refresh(Animation::pressMs); });
}

// Shrinks the width first so that the row still fits once grown: at 320, 320 / 1.06 floors to 301
// and leaves 277 for the text, and those 301 grow to about 319.
qreal BriefRow::textWidth(int width) const
{
    return std::floor(width / kMaxScale) - kIconSize - kIconGap;
}

int BriefRow::heightForWidth(int width) const
{
    QTextLayout layout(m_line.text, font());
    return int(std::ceil(layOut(layout, textWidth(width)).height)) + 2 * kVerticalPadding;
}

QSize BriefRow::sizeHint() const
{
    const int oneLine = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_line.text)));
    // The extra 1 makes up for the floor in textWidth, so the text stays on one line at this
    // width. A text 200 wide gives 225 * 1.06, rounded up to 239, from which textWidth gets back
    // 201.
    const int width = int(std::ceil((oneLine + kIconSize + kIconGap + 1) * kMaxScale));
    return {width, heightForWidth(width)};
}

QSize BriefRow::minimumSizeHint() const
{
    // The height at a width is heightForWidth's; a narrow width's many lines are no minimum.
    const int oneLine = int(std::ceil(QFontMetricsF(font()).height()));
    return {kIconSize * 4, qMax(oneLine, kIconSize) + 2 * kVerticalPadding};
}

void BriefRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const ButtonLook look = hoverLook(m_hovered, isDown(), isEnabled(), Motion::reduced());
    p.setOpacity(look.opacity);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Scaling around the middle of the leading edge keeps that edge in place, so the growth goes
    // into the room textWidth left at the other side.
    const QPointF anchor(rtl ? width() : 0, height() / 2.0);
    p.translate(anchor);
    p.scale(m_scale, m_scale);
    p.translate(-anchor);

    QTextLayout layout(m_line.text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    const qreal textW = textWidth(width());
    const LaidOut laid = layOut(layout, textW);

    const qreal iconY = kVerticalPadding + (laid.firstLineHeight - kIconSize) / 2.0;
    const qreal iconX = rtl ? width() - kIconSize : 0;
    // The pixmap is made for the largest scale, so it stays sharp when the row has grown.
    const QPixmap icon =
        symbolPixmap(m_line.icon, kIconSize, ColorRef(m_line.tint).resolve(), devicePixelRatioF() * kMaxScale);
    p.drawPixmap(QRectF(iconX, iconY, kIconSize, kIconSize), icon, QRectF(QPointF(0, 0), icon.size()));
    p.setPen(Palette::ink());
    const qreal textX = rtl ? width() - kIconSize - kIconGap - textW : kIconSize + kIconGap;
    layout.draw(&p, QPointF(textX, kVerticalPadding));

    if (hasFocus()) {
        p.setPen(QPen(Palette::accent(), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
}

bool BriefRow::event(QEvent* event)
{
    if (trackHover(*event, m_hovered))
        refresh(Animation::hoverMs);
    return QAbstractButton::event(event);
}

void BriefRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
        // A change of the enabled state jumps to its scale without an animation.
        refresh(0);
    } else if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
    QAbstractButton::changeEvent(event);
}

// Starts from the current m_scale, not from the end of the last animation, so a pointer that
// leaves at 1.03 shrinks the row from 1.03 without a jump.
void BriefRow::refresh(int durationMs)
{
    const qreal target = hoverLook(m_hovered, isDown(), isEnabled(), Motion::reduced()).scale;
    m_animation->stop();
    const int duration = Motion::duration(durationMs);
    // Even with the scale already at its target the row must repaint, as its opacity may have
    // changed.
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

BriefCard::BriefCard(const QList<BriefLine>& lines, const std::optional<QDateTime>& seenAt,
                     std::function<void(const Destination&)> open, QWidget* parent)
    : CardFrame(PaletteColor::teal, 0.06, 12, parent)
{
    setObjectName(QStringLiteral("briefCard"));
    setBorder(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);

    auto* title = new PlainLabel(heading(seenAt), FontRole::detail);
    title->setObjectName(QStringLiteral("briefHeading"));
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    title->setFont(font);
    title->setColor(PaletteColor::inkSecondary);
    column->addWidget(title);

    for (const BriefLine& line : lines) {
        auto* row = new BriefRow(line);
        column->addWidget(row);
        // The queued call runs after the button has finished handling its click, so the row isn't
        // destroyed in the middle of it. The lambda holds its own copies of open and line, and Qt
        // drops the call if the card is gone by then.
        if (line.app) {
            // Opening the app replaces the page holding the card.
            connect(
                row, &QAbstractButton::clicked, this,
                [open, line] {
                    if (open)
                        open(Destination{SidebarItem::app(*line.app), line.tab});
                },
                Qt::QueuedConnection);
        }
    }
}

QString BriefCard::heading(const std::optional<QDateTime>& seenAt, const icu::Locale& locale)
{
    QString text = QStringLiteral("SINCE YOU LAST LOOKED");
    if (seenAt)
        text += QStringLiteral(" · ") + screenDate(dayFormatter().format(*seenAt), currentTime(), locale);
    return text;
}

// The rows come in the order of the lines, since the constructor's layout makes each a direct
// child of the card in turn.
QList<BriefRow*> BriefCard::rows() const
{
    return findChildren<BriefRow*>(Qt::FindDirectChildrenOnly);
}

} // namespace qf
