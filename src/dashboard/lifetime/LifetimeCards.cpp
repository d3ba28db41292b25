/*
 * Turns an app's lifetime totals into key figures as text, then lays these out as a grid of cards.
 * lifetimeCards decides what is shown, including dashes and footnotes, and the widget code prints
 * the strings as they come. That split lets the figures be compared or tested without any widget.
 */
#include "dashboard/lifetime/LifetimeCards.h"

#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "ui/widgets/AdaptiveGridLayout.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SectionWidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace qf {

namespace {

// Stands in for a figure that can't be given, so that it isn't mistaken for zero.
const QString kNoValue = QStringLiteral("\u2013");

// Zero or negative units give the dash, which also keeps the division away from zero. Proceeds of
// 100 over 40 units give 2.5, formatted only after dividing.
QString perUnit(const MoneyFormat& money, double proceeds, qint64 units)
{
    return units > 0 ? money(proceeds / double(units)) : kNoValue;
}

QWidget* cardView(const LifetimeCard& card)
{
    auto* frame = new CardFrame(PaletteColor::surface, 1.0, 14);
    frame->setObjectName(QStringLiteral("lifetimeCard"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    sectionHeader(card.symbol, card.title).addTo(header);
    header->addStretch(1);
    column->addLayout(header);
    auto* value = new PlainLabel(card.value);
    value->setObjectName(QStringLiteral("lifetimeCardValue"));
    value->setFont(Fonts::tabular(FontRole::figure));
    column->addWidget(value);
    if (card.footnote) {
        auto* footnote = new PlainLabel(*card.footnote, FontRole::detail);
        footnote->setObjectName(QStringLiteral("lifetimeCardFootnote"));
        footnote->setColor(PaletteColor::inkSecondary);
        footnote->setWordWrap(true);
        column->addWidget(footnote);
    }
    // Takes up spare height, so the content stays at the top when a neighbour in the row is
    // taller.
    column->addStretch(1);
    return frame;
}

} // namespace

QList<LifetimeCard> lifetimeCards(const Lifetime& lifetime, bool showsMoney, const MoneyFormat& money,
                                  const icu::Locale& locale)
{
    QList<LifetimeCard> cards{
        {Symbol::download, QStringLiteral("First-time downloads"), groupedWholeNumber(lifetime.downloads, locale), {}}};
    // Without money the download card stands alone; with it there are four cards.
    if (!showsMoney)
        return cards;
    std::optional<QString> leftOut;
    if (!lifetime.unconverted.isEmpty()) {
        QStringList codes(lifetime.unconverted.cbegin(), lifetime.unconverted.cend());
        // Sorted so that the footnote names the currencies in the same order each time, whatever
        // order the container yields.
        std::sort(codes.begin(), codes.end());
        leftOut = leavesOutLine(codes);
    }
    // Converted proceeds that leave sales out show with what they leave out, also over the units;
    // with nothing converted there is no figure.
    const bool noneConverted = leftOut && lifetime.proceeds == 0;
    cards.append({Symbol::handCoins, QStringLiteral("Proceeds"), noneConverted ? kNoValue : money(lifetime.proceeds),
                  leftOut});
    cards.append({Symbol::receipt, QStringLiteral("Revenue per download"),
                  noneConverted ? kNoValue : perUnit(money, lifetime.proceeds, lifetime.downloads), leftOut});
    cards.append({Symbol::receipt, QStringLiteral("Revenue per install"),
                  noneConverted ? kNoValue : perUnit(money, lifetime.proceeds, lifetime.installs), leftOut});
    return cards;
}

QWidget* lifetimeCardsGrid(const QList<LifetimeCard>& cards, QWidget* parent)
{
    auto* grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("lifetimeCards"));
    auto* layout = new AdaptiveGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMinimumColumnWidth(200);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(12);
    for (const LifetimeCard& card : cards)
        layout->addWidget(cardView(card));
    return grid;
}

} // namespace qf
