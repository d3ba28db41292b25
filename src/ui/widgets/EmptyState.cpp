/*
 * Builds the centred icon, title and description of an empty page. The icon and title come from a
 * function of their own, so they can be used without the description.
 */
#include "ui/widgets/EmptyState.h"

#include "ui/theme/Fonts.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SectionWidgets.h"
#include "ui/widgets/SymbolIcon.h"

#include <QVBoxLayout>

namespace qf {
namespace {

constexpr int kIconSize = 40;

} // namespace

QWidget* emptyStateLabel(const QString& title, QWidget* icon, QWidget* parent)
{
    auto* label = new QWidget(parent);
    auto* column = new QVBoxLayout(label);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Adding the icon to the layout hands it to the label, which then deletes it; the icon must
    // not be null.
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = new PlainLabel(title, FontRole::sectionTitle);
    text->setObjectName(QStringLiteral("emptyStateTitle"));
    text->setColor(PaletteColor::ink);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    return label;
}

EmptyState::EmptyState(const QString& title, Symbol symbol, const QString& description, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(6);
    // This stretch and the equal one at the end share the spare height, which keeps the block
    // centred vertically.
    column->addStretch(1);
    column->addWidget(emptyStateLabel(title, accentIcon(symbol, kIconSize)));
    auto* text = new PlainLabel(description, FontRole::text);
    text->setObjectName(QStringLiteral("emptyStateDescription"));
    text->setColor(PaletteColor::inkSecondary);
    text->setAlignment(Qt::AlignHCenter);
    // Wrapping lets a long description grow downwards instead of forcing the page wider.
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
}

} // namespace qf
