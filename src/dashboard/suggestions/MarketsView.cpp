/*
 * Shows one grid row per market: country, bar, figures and a note on the page. The bars all get
 * the scale from marketScale, so their lengths compare across rows, and a missing page changes
 * both the bar's colour and the note's. The markets are read only while constructing; what remains
 * is in the child widgets.
 */
#include "dashboard/suggestions/MarketsView.h"

#include "dashboard/suggestions/ComparisonView.h"
#include "dashboard/suggestions/EvidenceBars.h"
#include "dashboard/suggestions/EvidenceBlock.h"
#include "insight/Formatters.h"
#include "ui/widgets/PlainLabel.h"

#include <QBoxLayout>
#include <QGridLayout>

#include <algorithm>

namespace qf {

double marketScale(const QList<Brain::Market>& markets)
{
    if (markets.isEmpty())
        return 1;
    // The empty check above makes first() valid. Downloads of 120, 45 and 300 give 300.
    qint64 largest = markets.first().downloads;
    for (const Brain::Market& market : markets)
        largest = std::max(largest, market.downloads);
    return double(largest);
}

QString marketFigures(const Brain::Market& market, const icu::Locale& locale)
{
    return groupedWholeNumber(market.downloads, locale) + QStringLiteral(" \u00B7 ") + wholePercent(market.share, locale);
}

QString marketPageText(const Brain::Market& market)
{
    return market.covered ? QStringLiteral("Page in ") + market.language
                          : QStringLiteral("No ") + market.language + QStringLiteral(" page");
}

MarketsView::MarketsView(QList<Brain::Market> markets, const icu::Locale& locale, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* heading = new PlainLabel(QStringLiteral("Where your downloads came from, last 90 days"), this);
    heading->setFont(weightedFont(FontRole::text, QFont::DemiBold));
    column->addWidget(heading);

    // One grid for all rows, so that the bars start together and share one width.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Taken once over all markets before any row is made; a scale per row would make the bars
    // incomparable.
    const double scale = marketScale(markets);
    for (int i = 0; i < markets.size(); ++i) {
        const Brain::Market& market = markets[i];
        // The grid owns the cells, so the row's reading for assistive tools is an element of its
        // own, spanning the row behind them.
        auto* row = new EvidenceBlock(this);
        row->setObjectName(QStringLiteral("market%1").arg(i));

        auto* country = new PlainLabel(market.country, FontRole::text, this);
        country->setObjectName(QStringLiteral("country%1").arg(i));
        country->setMinimumWidth(90);
        country->setMaximumWidth(150);
        // Coral marks a country without a page, matching the semibold rust note in the last
        // column.
        auto* bar = new ValueBar(double(market.downloads), scale,
                                 market.covered ? neutralBarColor() : ColorRef(PaletteColor::coral), this);
        bar->setObjectName(QStringLiteral("bar%1").arg(i));
        bar->setMinimumWidth(80);
        bar->setMaximumWidth(240);
        auto* figures = new PlainLabel(marketFigures(market, locale), this);
        figures->setObjectName(QStringLiteral("figures%1").arg(i));
        figures->setFont(Fonts::tabular(FontRole::detail));
        figures->setColor(PaletteColor::inkSecondary);
        figures->setMinimumWidth(90);
        auto* page = new PlainLabel(marketPageText(market), FontRole::detail, this);
        page->setObjectName(QStringLiteral("page%1").arg(i));
        if (market.covered) {
            page->setColor(PaletteColor::inkSecondary);
        } else {
            page->setFont(weightedFont(FontRole::detail, QFont::DemiBold));
            page->setColor(PaletteColor::rust);
        }
        // Spans columns 0 to 3, the same cells the four visible widgets take; a grid layout allows
        // such overlap.
        grid->addWidget(row, i, 0, 1, 4);
        // Puts the element beneath its siblings, so it cannot cover the labels and the bar.
        row->lower();
        grid->addWidget(country, i, 0, Qt::AlignLeft | Qt::AlignVCenter);
        // Without a horizontal alignment the bar fills its column, from 80 up to 240 pixels, while
        // the labels keep to the left of theirs.
        grid->addWidget(bar, i, 1, Qt::AlignVCenter);
        grid->addWidget(figures, i, 2, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(page, i, 3, Qt::AlignLeft | Qt::AlignVCenter);
        // Takes the figures and the note from the labels, so they are spoken just as they are
        // shown.
        row->setAccessibleName(
            QStringList{market.country, figures->text(), page->text()}.join(QStringLiteral(", ")));
    }
    grid->setColumnStretch(1, 1);
    // Column 4 holds no widget. It takes up spare width, above all once the bars have reached
    // their maximum, so the rows stay together on the left.
    grid->setColumnStretch(4, 1);
    column->addLayout(grid);
}

} // namespace qf
