/*
 * Builds the blocks of a start page: a footer under a hairline, a field caption with an optional
 * hint, a problem line and a numbered instruction card. Each constructor assembles its widgets in
 * layouts, and afterwards only a problem's text and a step's open state change here. Much of the
 * arithmetic lines up an icon or a badge with the first line of text beside it, by pushing down
 * whichever of the two would sit too high.
 */
#include "setup/StartBlocks.h"

#include "ui/widgets/SymbolIcon.h"
#include "setup/SetupWidgets.h"
#include "setup/WrappingLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace qf {

namespace {

// The step's number, centred in a faint teal circle.
class NumberBadge : public QWidget
{
public:
    NumberBadge(int number, QWidget* parent = nullptr) : QWidget(parent), m_number(number)
    {
        setFixedSize(kSize, kSize);
        setAccessibleName(QLocale().toString(number));
    }

    // Both baseline() and paintEvent() take the font from here, so the measured position fits the
    // digits that are drawn.
    static QFont numberFont()
    {
        QFont font = Fonts::tabular(FontRole::detail);
        font.setWeight(QFont::DemiBold);
        return font;
    }

    // Where the number's baseline lies, from the top.
    static qreal baseline()
    {
        const QFontMetricsF fm(numberFont());
        // Centres the line's full height in the circle. With an ascent of 12 and a descent of 4
        // the baseline is (24 + 12 - 4) / 2 = 16, so the line spans 4 to 20.
        return (kSize + fm.ascent() - fm.descent()) / 2;
    }

    static constexpr int kSize = 24;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ColorRef(PaletteColor::teal).resolve(0.12));
        p.drawEllipse(QRectF(rect()));
        p.setFont(numberFont());
        p.setPen(Palette::teal());
        const QString digits = QString::number(m_number);
        const QFontMetricsF fm(numberFont());
        // Given a point, drawText() puts the baseline there, so y comes straight from baseline().
        // Digits 8 wide start at x = 8 in the 24-wide circle.
        p.drawText(QPointF((kSize - fm.horizontalAdvance(digits)) / 2, baseline()), digits);
    }

private:
    int m_number;
};

} // namespace

StartFooter::StartFooter(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new HairlineRule(this));

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* icon = buttonIcon(Symbol::padlock, this);
    icon->setColor(PaletteColor::inkSecondary);
    auto* label = new WrappingLabel(text, FontRole::detail, this);
    label->setObjectName(QStringLiteral("footerText"));
    label->setColor(PaletteColor::inkSecondary);
    // With an equal stretch on either side, the icon and the text stay together in the middle of
    // the row.
    row->addStretch(1);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
}

StartLabel::StartLabel(const QString& title, const QString& hint, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The title is set in capitals by the user's locale, whose rules for letters can differ from
    // the plain ones.
    auto* caption = new PlainLabel(QLocale().toUpper(title), FontRole::detail, this);
    caption->setObjectName(QStringLiteral("labelTitle"));
    QFont semibold = Fonts::detail();
    semibold.setWeight(QFont::DemiBold);
    caption->setFont(semibold);
    caption->setColor(PaletteColor::inkSecondary);
    row->addWidget(caption, 0, Qt::AlignBottom);
    // The stretch holds the caption at the leading edge and pushes a hint to the trailing one.
    row->addStretch(1);
    if (!hint.isEmpty()) {
        auto* hintLabel = new PlainLabel(hint, FontRole::detail, this);
        hintLabel->setObjectName(QStringLiteral("labelHint"));
        hintLabel->setColor(PaletteColor::inkSecondary);
        row->addWidget(hintLabel, 0, Qt::AlignBottom);
    }
}

StartProblem::StartProblem(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = buttonIcon(Symbol::exclamationCircle, this);
    icon->setColor(PaletteColor::rust);
    m_label = new WrappingLabel(text, FontRole::detail, this);
    m_label->setObjectName(QStringLiteral("problemText"));
    m_label->setColor(PaletteColor::rust);
    // The icon sits on the first line, centred on it.
    const int lift = (QFontMetrics(Fonts::detail()).height() - icon->height()) / 2;
    auto* iconBox = new QVBoxLayout;
    iconBox->setContentsMargins(0, qMax(0, lift), 0, 0);
    iconBox->addWidget(icon);
    // Keeps the icon at the top when the text wraps and the row grows taller.
    iconBox->addStretch(1);
    m_label->setContentsMargins(0, qMax(0, -lift), 0, 0);
    row->addLayout(iconBox);
    row->addWidget(m_label, 1);
}

QString StartProblem::text() const
{
    return m_label->text();
}

void StartProblem::setText(const QString& text)
{
    m_label->setText(text);
}

// Lays out the badge beside a column with the instruction, the optional extra widget and the
// optional "Show me how" lines. The lines are created at once but hidden, so opening the step only
// changes their visibility.
StartStep::StartStep(int number, const QString& text, const QStringList& how, QWidget* extra, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(12, this);
    card->setPadding(14);
    outer->addWidget(card);

    auto* content = new QWidget(card);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    // The number and the instruction share their first baseline.
    auto* badge = new NumberBadge(number, content);
    const QFontMetricsF textMetrics(Fonts::text());
    // The distance between the two baselines, in whole pixels. A badge baseline of 16 and a text
    // ascent of 13 give 3, so the column moves down by 3; an ascent of 19 gives -3, and the badge
    // moves down instead.
    const int shift = int(std::lround(NumberBadge::baseline() - textMetrics.ascent()));
    auto* badgeBox = new QVBoxLayout;
    badgeBox->setContentsMargins(0, qMax(0, -shift), 0, 0);
    badgeBox->addWidget(badge);
    badgeBox->addStretch(1);
    row->addLayout(badgeBox);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, qMax(0, shift), 0, 0);
    column->setSpacing(8);
    auto* instruction = boldSpansText(text, FontRole::text, std::nullopt, content);
    instruction->setObjectName(QStringLiteral("stepText"));
    column->addWidget(instruction);
    // May be null. Otherwise the widget becomes a child of the card's content once this column is
    // added to the row.
    if (extra)
        column->addWidget(extra, 0, Qt::AlignLeading);
    // With no lines there is no button either, which is why setOpen() tests m_reveal.
    if (!how.isEmpty()) {
        m_reveal = new HoverButton(Symbol::caretRight, QStringLiteral("Show me how"), content);
        m_reveal->setObjectName(QStringLiteral("revealButton"));
        m_reveal->setAnchor(ScaleAnchor::leading);
        m_reveal->setColor(PaletteColor::inkSecondary);
        m_reveal->setFontRole(FontRole::detail);
        connect(m_reveal, &QAbstractButton::clicked, this, [this] { setOpen(!m_open); });
        column->addWidget(m_reveal, 0, Qt::AlignLeading);
        for (const QString& line : how) {
            QLabel* label = boldSpansText(line, FontRole::detail, PaletteColor::inkSecondary, content);
            label->setObjectName(QStringLiteral("howLine"));
            // A hidden widget takes no room in the layout, so the card starts at its closed
            // height.
            label->setVisible(false);
            column->addWidget(label);
            m_howLabels.append(label);
        }
    }
    row->addLayout(column, 1);
    card->setContent(content);
}

// Brings the button's text and caret and the visibility of the lines to the same state. A call
// that changes nothing, or one on a step without lines, returns early.
void StartStep::setOpen(bool open)
{
    if (open == m_open || !m_reveal)
        return;
    m_open = open;
    m_reveal->setText(open ? QStringLiteral("Hide") : QStringLiteral("Show me how"));
    m_reveal->setSymbol(open ? Symbol::caretDown : Symbol::caretRight);
    // The two texts differ in width, so the layout has to ask for the button's size again.
    m_reveal->updateGeometry();
    for (QLabel* label : std::as_const(m_howLabels))
        label->setVisible(open);
}

// The footer and the problem line both get their icon here, which keeps the two at one size.
SymbolIcon* buttonIcon(Symbol symbol, QWidget* parent)
{
    return new SymbolIcon(symbol, 14, parent);
}

} // namespace qf
