/*
 * Builds the layouts, buttons, labels and small painted widgets that the setup screens are put
 * together from. The functions return new objects that are already styled, and primaryButton()
 * also binds the Return keys. Colours that Qt stores in a palette are set again when the theme
 * changes, while the painted widgets look theirs up at each paint.
 */
#include "setup/SetupWidgets.h"

#include "ui/theme/Motion.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainText.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

namespace qf {

namespace {

constexpr int kPrimaryLabelWidth = 120;

} // namespace

QVBoxLayout* columnLayout(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The layout has no parent yet; the caller must add it to another layout or set it on a widget.
QHBoxLayout* rowLayout(int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void bindReturn(QAbstractButton* button)
{
    // Qt tells the main Return key from the keypad's Enter, so each needs a shortcut. Two visible,
    // enabled buttons bound in one window would make the key ambiguous, and neither would be
    // pressed.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, button);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::animateClick);
    }
}

HoverButton* primaryButton(const QString& text, QWidget* parent)
{
    auto* button = new HoverButton(text, parent);
    button->setVariant(HoverButton::Variant::prominent);
    button->setMinimumLabelWidth(kPrimaryLabelWidth);
    button->setAnchor(ScaleAnchor::leading);
    bindReturn(button);
    return button;
}

HoverButton* quietButton(const QString& text, QWidget* parent)
{
    auto* button = new HoverButton(text, parent);
    button->setAnchor(ScaleAnchor::center);
    button->setColor(PaletteColor::inkSecondary);
    return button;
}

QLabel* boldSpansText(const QString& text, FontRole role, std::optional<PaletteColor> color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(boldSpansHtml(text));
    label->setWordWrap(true);
    label->setFont(Fonts::font(role));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    if (color) {
        // The palette keeps a fixed colour, so it is looked up again on each theme change. Without
        // a colour the label keeps its inherited palette.
        const auto apply = [label, role = *color] {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, Palette::color(role));
            label->setPalette(p);
        };
        apply();
        QObject::connect(&Theme::instance(), &Theme::darkChanged, label, apply);
    }
    return label;
}

HairlineRule::HairlineRule(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HairlineRule::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::hairline());
}

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setFixedSize(kSize, kSize);
    setAccessibleName(QStringLiteral("Busy"));
    // A step of 30 degrees every 50 ms makes a full turn in 12 steps, or 600 ms.
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves a ring from 2 to 14 in the 16-wide square; the 2-wide pen reaches 1 beyond
    // it, so nothing is clipped.
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPen pen(Palette::hairline(), 2);
    p.setPen(pen);
    p.drawEllipse(ring);
    pen.setColor(Palette::inkSecondary());
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // drawArc() counts sixteenths of a degree, anticlockwise from three o'clock. Angle 0 starts at
    // the top, and angle 30 starts at 60 degrees; the negative span runs 100 degrees clockwise.
    p.drawArc(ring, (90 - m_angle) * 16, -100 * 16);
}

void BusyIndicator::showEvent(QShowEvent*)
{
    // The timer runs only while the widget is shown, and under reduced motion it isn't started,
    // which leaves the arc still.
    if (!Motion::reduced())
        m_timer->start();
}

void BusyIndicator::hideEvent(QHideEvent*)
{
    m_timer->stop();
}

} // namespace qf
