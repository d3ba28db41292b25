#include "dashboard/suggestions/MarketsView.h"

#include "dashboard/suggestions/ComparisonView.h"
#include "dashboard/suggestions/EvidenceBars.h"
#include "dashboard/suggestions/EvidenceBlock.h"
#include "insight/Formatters.h"
#include "ui/widgets/PlainLabel.h"

#include <QBoxLayout>

#include <algorithm>

namespace qf {

double marketScale(const QList<Brain::Market>& markets)
{
    if (markets.isEmpty())
        return 1;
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

    const double scale = marketScale(markets);
    for (int i = 0; i < markets.size(); ++i) {
        const Brain::Market& market = markets[i];
        auto* row = new EvidenceBlock(this);
        row->setObjectName(QStringLiteral("market%1").arg(i));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);

        // The country column takes its widest allowed width when there is room, so the bars of
        // all rows start together.
        auto* countryColumn = new FramedColumn(90, 150, row);
        auto* countryBox = new QHBoxLayout(countryColumn);
        countryBox->setContentsMargins(0, 0, 0, 0);
        auto* country = new PlainLabel(market.country, FontRole::text, countryColumn);
        country->setObjectName(QStringLiteral("country"));
        countryBox->addWidget(country);
        auto* bar = new ValueBar(double(market.downloads), scale,
                                 market.covered ? neutralBarColor() : ColorRef(PaletteColor::coral), row);
        bar->setObjectName(QStringLiteral("bar"));
        bar->setMinimumWidth(80);
        bar->setMaximumWidth(240);
        auto* figures = new PlainLabel(marketFigures(market, locale), row);
        figures->setObjectName(QStringLiteral("figures"));
        figures->setFont(Fonts::tabular(FontRole::detail));
        figures->setColor(PaletteColor::inkSecondary);
        figures->setFixedWidth(std::max(90, figures->sizeHint().width()));
        auto* page = new PlainLabel(marketPageText(market), FontRole::detail, row);
        page->setObjectName(QStringLiteral("page"));
        if (market.covered) {
            page->setColor(PaletteColor::inkSecondary);
        } else {
            page->setFont(weightedFont(FontRole::detail, QFont::DemiBold));
            page->setColor(PaletteColor::rust);
        }
        line->addWidget(countryColumn, 0, Qt::AlignVCenter);
        line->addWidget(bar, 1, Qt::AlignVCenter);
        line->addWidget(figures, 0, Qt::AlignVCenter);
        line->addWidget(page, 0, Qt::AlignVCenter);
        line->addStretch(1);
        row->setAccessibleName(
            QStringList{market.country, figures->text(), page->text()}.join(QStringLiteral(", ")));
        column->addWidget(row);
    }
}

} // namespace qf
