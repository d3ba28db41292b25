#include "dashboard/release/MetricCard.h"

#include "ui/theme/Fonts.h"
#include "ui/widgets/DonutLegend.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SectionWidgets.h"
#include "ui/widgets/SymbolIcon.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr qreal kRadius = 14;
constexpr int kPadding = 16;
constexpr int kRowSpacing = 8;
constexpr int kHeaderSpacing = 6;
constexpr int kDonutSpacing = 12;
constexpr int kLegendSpacing = 4;
constexpr int kLegendRows = 5;

PlainLabel* secondaryDetail(const QString& text)
{
    auto* label = new PlainLabel(text, FontRole::detail);
    label->setColor(PaletteColor::inkSecondary);
    return label;
}

} // namespace

MetricCard::MetricCard(Fill fill, QWidget* parent)
    : CardFrame(PaletteColor::surface, fill == Fill::panel ? 0.5 : 1.0, kRadius, parent)
{
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    auto* rows = new QWidget(this);
    m_column = new QVBoxLayout(rows);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kRowSpacing);
    // Aligned to the top, the rows stay there when a grid stretches the card to its row's
    // height, and the card never asks a page for more height than they need.
    frame->addWidget(rows, 0, Qt::AlignTop);
}

void MetricCard::addRow(QWidget* row)
{
    m_column->addWidget(row);
}

QWidget* headerRow(const SectionHeader& header)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("cardHeader"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(kHeaderSpacing);
    // The title takes the room up to the info button and wraps only when it runs out.
    header.title->setObjectName(QStringLiteral("cardTitle"));
    header.title->setWordWrap(true);
    box->addWidget(header.icon, 0, Qt::AlignTop);
    header.title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    box->addWidget(header.title, 1);
    if (header.info)
        box->addWidget(header.info, 0, Qt::AlignTop);
    return row;
}

QWidget* dailyAveragesHeader(const QString& title, const QString& explanation)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("dailyAveragesHeader"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(kHeaderSpacing);
    PlainLabel* caption = secondaryDetail(title);
    caption->setObjectName(QStringLiteral("captionTitle"));
    QFont font = caption->font();
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    caption->setFont(font);
    box->addWidget(caption, 0, Qt::AlignVCenter);
    box->addWidget(secondaryDetail(QStringLiteral("\u00b7 Daily averages, before \u2192 after")), 0, Qt::AlignVCenter);
    box->addWidget(new InfoButton(explanation), 0, Qt::AlignVCenter);
    box->addStretch(1);
    return row;
}

QWidget* donutWithLegend(std::vector<DonutSlice> slices, int size, std::optional<QString> center,
                         std::optional<QString> centerFull, const std::function<QWidget*(const DonutSlice&)>& mark,
                         HoverKey* hovered)
{
    double total = 0;
    for (const DonutSlice& slice : slices)
        total += slice.value;
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(kDonutSpacing);
    auto* legend = new QVBoxLayout;
    legend->setSpacing(kLegendSpacing);
    for (size_t i = 0; i < slices.size() && i < size_t(kLegendRows); ++i) {
        auto* entry = new DonutLegendRow(shareLegendLabel(slices[i], total, mark), slices[i].key, hovered);
        entry->setObjectName(QStringLiteral("legendRow"));
        legend->addWidget(entry);
    }
    auto* donut = new Donut(std::move(slices), size, hovered, std::move(center), std::move(centerFull),
                            std::nullopt, {});
    box->addWidget(donut, 0, Qt::AlignVCenter);
    box->addLayout(legend, 1);
    return row;
}

} // namespace qf
