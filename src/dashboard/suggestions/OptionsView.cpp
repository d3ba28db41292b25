/*
 * Builds a widget in two parts from one set of options: an optional figure with its caption, then
 * a grid with one card per option. Everything is made once in the constructor from the member
 * copy, and nothing here updates the widgets afterwards. Each card wraps a single block that
 * carries one accessible name, joined from the same texts that the card shows.
 */
#include "dashboard/suggestions/OptionsView.h"

#include "dashboard/suggestions/EvidenceBars.h"
#include "dashboard/suggestions/EvidenceBlock.h"
#include "setup/WrappingLabel.h"
#include "ui/widgets/AdaptiveGridLayout.h"
#include "ui/widgets/CardFrame.h"

#include <QBoxLayout>

#include <utility>

namespace qf {

// Scans the table in order and compares case-sensitively, so "tip" finds its row while "Tip" runs
// off the end and gets the fallback.
EvidenceIcon optionIcon(const QString& id)
{
    static const std::pair<const char*, EvidenceIcon> table[] = {
        {"unlock", EvidenceIcon::padlockOpen},
        {"subscription", EvidenceIcon::arrowsClockwise},
        {"tip", EvidenceIcon::handHeart},
        {"keepPrice", EvidenceIcon::shieldCheck},
        {"winBack", EvidenceIcon::arrowCounterClockwise},
        {"keep", EvidenceIcon::checkCircle},
        {"prompt", EvidenceIcon::star},
        {"whatsNew", EvidenceIcon::megaphone},
    };
    for (const auto& [key, icon] : table) {
        if (id == QLatin1String(key))
            return icon;
    }
    return EvidenceIcon::gift;
}

// The body reads m_options, not the parameter, which has been moved from by then.
OptionsView::OptionsView(Brain::Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The caption is written beside the number, so without a number the whole row is left out,
    // even when a caption is set.
    if (m_options.number) {
        auto* figureRow = new QWidget(this);
        figureRow->setObjectName(QStringLiteral("figure"));
        auto* line = new QHBoxLayout(figureRow);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* number = new PlainLabel(*m_options.number, FontRole::figure, figureRow);
        number->setObjectName(QStringLiteral("number"));
        line->addWidget(number, 0, Qt::AlignTop);
        if (m_options.caption) {
            auto* caption = new WrappingLabel(*m_options.caption, FontRole::text, figureRow);
            caption->setObjectName(QStringLiteral("caption"));
            caption->setColor(PaletteColor::inkSecondary);
            // The two labels use different font roles and are both placed by their top edges, so
            // their first lines need this to sit on one baseline.
            alignFirstBaselines(number, caption);
            line->addWidget(caption, 1, Qt::AlignTop);
        } else {
            // Takes the spare width that the caption would have taken, which keeps the number at
            // the leading edge.
            line->addStretch(1);
        }
        column->addWidget(figureRow);
    }

    auto* cards = new QWidget(this);
    cards->setObjectName(QStringLiteral("cards"));
    auto* grid = new AdaptiveGridLayout(cards);
    // Six columns of 180 with five gaps of 10 would need 1130, more than the total of 1100 set
    // below, so these limits leave room for five columns at most.
    grid->setMinimumColumnWidth(180);
    grid->setMaximumColumnWidth(250);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->setTopAligned(true);
    grid->setMaximumTotalWidth(1100);
    for (const Brain::Options::Option& option : m_options.options)
        grid->addWidget(optionCard(option, cards));
    column->addWidget(cards);
}

QWidget* OptionsView::optionCard(const Brain::Options::Option& option, QWidget* parent)
{
    auto* card = new CardFrame(PaletteColor::inkSecondary, 0.08, 10, parent);
    card->setObjectName(QStringLiteral("option-") + option.id);
    card->setBorder(false);
    card->setPadding(10);
    // Made without a parent; it joins the card through setContent at the end, once its labels and
    // its accessible name are in place.
    auto* body = new EvidenceBlock;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto* icon = new EvidenceIconView(optionIcon(option.id), 18, PaletteColor::teal, body);
    icon->setObjectName(QStringLiteral("icon"));
    stack->addWidget(icon);
    auto* title = new WrappingLabel(option.title, FontRole::text, body);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(weightedFont(FontRole::text, QFont::DemiBold));
    stack->addWidget(title);
    auto* fits = new WrappingLabel(option.fits, FontRole::text, body);
    fits->setObjectName(QStringLiteral("fits"));
    fits->setColor(PaletteColor::inkSecondary);
    stack->addWidget(fits);
    // Collects the texts in the order they are shown; a line added to the card has to be added
    // here too, or it goes unspoken.
    QStringList spoken{option.title, option.fits};
    if (option.how) {
        // Comes on top of the stack's spacing of 4, so the gap above this line is 6.
        stack->addSpacing(2);
        auto* how = new WrappingLabel(*option.how, FontRole::text, body);
        how->setObjectName(QStringLiteral("how"));
        how->setFont(weightedFont(FontRole::text, QFont::Medium));
        how->setColor(PaletteColor::teal);
        stack->addWidget(how);
        spoken.append(*option.how);
    }
    body->setAccessibleName(spoken.join(QStringLiteral(", ")));
    card->setContent(body);
    return card;
}

} // namespace qf
