/*
 * Builds the two explaining blocks as plain widget trees and returns them for the caller to place.
 * Small helpers make the repeated parts: an icon beside a text, a tile with either a figure or a
 * locked line, and the painted badge. Widgets get a parent when created, so Qt's object tree
 * deletes them with the block. The figures are fixed sample texts, not the account's data. The one
 * part meant to change later is the caption's hint label, handed out through a pointer.
 */
#include "setup/TurnOnExample.h"

#include "setup/SetupWidgets.h"
#include "setup/StartBlocks.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace qf {

namespace {

// "EXAMPLE" on a faint teal capsule.
class ExampleBadge : public QWidget
{
public:
    explicit ExampleBadge(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 3, 8, 3);
        auto* label = new PlainLabel(QStringLiteral("EXAMPLE"), FontRole::detail, this);
        QFont font = Fonts::detail();
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        label->setColor(PaletteColor::teal);
        layout->addWidget(label);
        // Fixed in both directions holds the badge at its size hint, the text plus 16 px across
        // and 6 px down. Otherwise a row with spare room could stretch the capsule.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ColorRef(PaletteColor::teal).resolve(0.12));
        // Half the height as the radius turns the short sides into half circles: 20 px high gives
        // a radius of 10. It is worked out at each paint, so it follows the font's height.
        const qreal radius = height() / 2.0;
        p.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

// The text takes the width the icon leaves, by its stretch of 1 against 0. Without `iconColor` the
// icon takes the text's color. `wrap` decides two things together: whether the text may break, and
// where the icon sits.
QWidget* iconLine(Symbol symbol, int iconSize, const QString& text, FontRole role, PaletteColor textColor,
                  std::optional<PaletteColor> iconColor, bool wrap, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new SymbolIcon(symbol, iconSize, line);
    if (iconColor)
        icon->setColor(*iconColor);
    else
        icon->setColor(textColor);
    // A wrapped text can be several lines high. Aligned to the top, the icon stays by the first
    // line; centred, it would sink to the middle of the paragraph.
    layout->addWidget(icon, 0, wrap ? Qt::AlignTop : Qt::AlignVCenter);
    auto* label = new PlainLabel(text, role, line);
    label->setColor(textColor);
    label->setWordWrap(wrap);
    layout->addWidget(label, 1, Qt::AlignVCenter);
    return line;
}

// The presence of `value` picks the tile's form: "+20%" gives a teal figure, while nullopt gives
// the padlock line that says what is needed to see one.
QWidget* exampleTile(Symbol symbol, const QString& title, const std::optional<QString>& value, QWidget* parent)
{
    auto* card = new Card(12, parent);
    card->setPadding(12);
    auto* content = new QWidget(card);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(
        iconLine(symbol, 14, title, FontRole::detail, PaletteColor::inkSecondary, std::nullopt, false, content));
    if (value) {
        auto* figure = new PlainLabel(*value, FontRole::figure, content);
        figure->setColor(PaletteColor::teal);
        column->addWidget(figure);
    } else {
        QWidget* locked = iconLine(Symbol::padlock, 14, QStringLiteral("Needs store analytics"), FontRole::detail,
                                   PaletteColor::slate, std::nullopt, false, content);
        locked->setMinimumHeight(28);
        // The alignment keeps the locked line at its own width at the leading edge, where it would
        // otherwise fill the column.
        column->addWidget(locked, 0, Qt::AlignLeading);
    }
    card->setContent(content);
    return card;
}

} // namespace

QWidget* ruleBlock(QWidget* parent)
{
    // The block has no outer margins, so the distance to its neighbours is up to the layout the
    // caller puts it in.
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new StartLabel(QStringLiteral("Apple's rule"), QString(), block));
    auto* card = new Card(12, block);
    card->setPadding(16);
    QLabel* text = boldSpansText(QStringLiteral("Apple keeps these reports off until someone with an **Admin** key "
                                                "turns them on, once per app. Quillfen only reads and never changes "
                                                "anything in your account, so it never takes that key: you run one "
                                                "command yourself."),
                                 FontRole::text, std::nullopt, card);
    text->setObjectName(QStringLiteral("ruleText"));
    card->setContent(text);
    column->addWidget(card);
    return block;
}

// Writes through `hint` without a check, so the caller must pass a valid address. The label
// belongs to the returned block, and the pointer is good only as long as that block lives.
QWidget* exampleBlock(QWidget* parent, PlainLabel** hint)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The hint names the apps that are off; the view sets it.
    auto* caption = new StartLabel(QStringLiteral("Without it"), QStringLiteral(" "), block);
    *hint = caption->findChild<PlainLabel*>(QStringLiteral("labelHint"));
    (*hint)->setObjectName(QStringLiteral("offHint"));
    // The hint label had to be found under the name it was created with before it was renamed.
    // From here on a search must use "offHint".
    column->addWidget(caption);

    auto* card = new TintedCard(block);
    auto* content = new QWidget(card);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);

    // Created without a parent: addLayout() below hands the row to the stack, which owns it from
    // then on. The tiles' row and the list of gains work the same way.
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(new ExampleBadge(content), 0, Qt::AlignVCenter);
    auto* version = new PlainLabel(QStringLiteral("Version 1.4, before → after"), FontRole::detail, content);
    version->setColor(PaletteColor::inkSecondary);
    heading->addWidget(version, 1, Qt::AlignVCenter);
    stack->addLayout(heading);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    // Equal stretches share the width evenly as long as no tile needs more: 560 px less two gaps
    // of 10 leaves 180 for each of the three.
    tiles->addWidget(exampleTile(Symbol::download, QStringLiteral("First-time downloads"), QStringLiteral("+20%"),
                                 content), 1);
    tiles->addWidget(exampleTile(Symbol::magnifyingGlass, QStringLiteral("Search impressions"), std::nullopt, content),
                     1);
    tiles->addWidget(exampleTile(Symbol::percent, QStringLiteral("Conversion"), std::nullopt, content), 1);
    stack->addLayout(tiles);

    auto* explanation = new PlainLabel(QStringLiteral("With sales alone, Quillfen sees downloads rise. Store analytics "
                                                      "show whether more people found your page, or more of them "
                                                      "downloaded."),
                                       FontRole::detail, content);
    explanation->setColor(PaletteColor::inkSecondary);
    explanation->setWordWrap(true);
    stack->addWidget(explanation);
    stack->addWidget(new HairlineRule(content));

    auto* gains = new QVBoxLayout;
    gains->setSpacing(10);
    // Pairs each icon with its sentence, so a further gain takes one more row here and no change
    // to the loop.
    const struct
    {
        Symbol symbol;
        const char* text;
    } lines[] = {
        {Symbol::stackedPictures, "Whether a new version's screenshots or text worked"},
        {Symbol::compass, "Where downloads come from, and which source grew"},
        {Symbol::pulse, "Whether a release crashes or gets deleted more"},
    };
    for (const auto& line : lines)
        gains->addWidget(iconLine(line.symbol, 16, QString::fromUtf8(line.text), FontRole::text, PaletteColor::ink,
                                  PaletteColor::teal, true, content));
    stack->addLayout(gains);
    card->setContent(content);
    column->addWidget(card);
    return block;
}

} // namespace qf
