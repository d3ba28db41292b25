/*
 * Supplies the frame and building blocks that release cards are put together from. A MetricCard
 * holds a top-aligned column that addRow fills in call order; headerRow and donutWithLegend make
 * rows for it, and cardGrid arranges finished cards. figureCard shows the whole sequence: header,
 * figure, then either a reason or the change and note. Rows are created without a parent and get
 * one when a layout takes them.
 */
#include "dashboard/release/MetricCard.h"

#include "ui/theme/Fonts.h"
#include "ui/widgets/AdaptiveGridLayout.h"
#include "ui/widgets/DonutLegend.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SectionWidgets.h"
#include "ui/widgets/SymbolIcon.h"

#include <QGridLayout>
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

// The panel fill is the surface colour at half opacity, the card fill at full. Two nested layouts
// are at work: frame holds the padding and a single widget, while m_column, inside that widget, is
// what addRow appends to.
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

QWidget* cardGrid(int minimumColumn, const QList<QWidget*>& cells, const char* name, QWidget* parent)
{
    constexpr int kGridSpacing = 12;
    auto* holder = new QWidget(parent);
    holder->setObjectName(QLatin1String(name));
    auto* layout = new AdaptiveGridLayout(holder);
    layout->setMinimumColumnWidth(minimumColumn);
    layout->setHorizontalSpacing(kGridSpacing);
    layout->setVerticalSpacing(kGridSpacing);
    for (QWidget* cell : cells)
        layout->addWidget(cell);
    return holder;
}

// Without a colour the label keeps the one it was built with. The weight is changed on a copy of
// the label's own font, so the role's size and family stay.
PlainLabel* namedLabel(const QString& text, FontRole role, const char* name, std::optional<ColorRef> colour,
                       bool semibold)
{
    auto* label = new PlainLabel(text, role);
    label->setObjectName(QLatin1String(name));
    if (colour)
        label->setColor(*colour);
    if (semibold) {
        QFont font = label->font();
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
    }
    return label;
}

// Places the very widgets that the header points to, so one header can serve one row only. info
// may be null, and the title then stretches to the edge.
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
    // The spacing is absolute, 0.8 pixels between letters, so it doesn't scale with the font.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    caption->setFont(font);
    box->addWidget(caption, 0, Qt::AlignVCenter);
    box->addWidget(secondaryDetail(QStringLiteral("\u00b7 Daily averages, before \u2192 after")), 0, Qt::AlignVCenter);
    box->addWidget(new InfoButton(explanation), 0, Qt::AlignVCenter);
    // The trailing stretch keeps caption, note and button packed together at the leading edge.
    box->addStretch(1);
    return row;
}

QWidget* donutWithLegend(std::vector<DonutSlice> slices, int size, std::optional<QString> center,
                         std::optional<QString> centerFull, const std::function<QWidget*(const DonutSlice&)>& mark,
                         HoverKey* hovered)
{
    // Summed over all slices before the legend is cut to five rows, so shares refer to the whole.
    // With values 50, 30, 10, 5, 3 and 2 the total is 100, and the first row is measured against
    // that, not against the 98 listed.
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
    // Moving slices gives the vector away, so the donut is built after the legend has read it,
    // though it goes first in the box.
    auto* donut = new Donut(std::move(slices), size, hovered, std::move(center), std::move(centerFull),
                            std::nullopt, {});
    box->addWidget(donut, 0, Qt::AlignVCenter);
    box->addLayout(legend, 1);
    return row;
}

// prefix names the card and starts its parts' object names: "views" gives "viewsValue" and
// "viewsBadge", so lookups can tell several figure cards apart.
MetricCard* figureCard(const FigureCardTexts& texts, const QString& prefix, QWidget* parent)
{
    auto* frame = new MetricCard(MetricCard::Fill::card, parent);
    frame->setObjectName(prefix);
    const SectionHeader parts = sectionHeader(texts.symbol, texts.title, texts.explanation);
    if (parts.info)
        parts.info->setObjectName(prefix + QStringLiteral("Info"));
    frame->addRow(headerRow(parts));

    auto* figure = new PlainLabel(texts.value.value_or(QStringLiteral("\u2013")), FontRole::figure);
    figure->setObjectName(prefix + QStringLiteral("Value"));
    frame->addRow(figure);
    // With no value there is nothing to compare, so the reason takes the place of badge and note,
    // and the card ends here.
    if (!texts.value) {
        auto* reason = new PlainLabel(texts.reason, FontRole::text);
        reason->setObjectName(prefix + QStringLiteral("Reason"));
        reason->setColor(PaletteColor::inkSecondary);
        reason->setWordWrap(true);
        frame->addRow(reason);
        return frame;
    }
    const ChangeBadgeViews views = changeBadgeViews(texts.badge);
    if (views.badge || views.from) {
        // A grid row, since only a grid lines its cells up on the text baseline.
        auto* badges = new QWidget;
        auto* row = new QGridLayout(badges);
        row->setContentsMargins(0, 0, 0, 0);
        row->setHorizontalSpacing(6);
        // at is the next free column, so a missing badge leaves no gap: with both, from sits in
        // column 1 and the stretch in 2; with from alone, they take 0 and 1.
        int at = 0;
        if (views.badge) {
            views.badge->setObjectName(prefix + QStringLiteral("Badge"));
            row->addWidget(views.badge, 0, at++, Qt::AlignBaseline);
        }
        if (views.from) {
            views.from->setObjectName(prefix + QStringLiteral("From"));
            row->addWidget(views.from, 0, at++, Qt::AlignBaseline);
        }
        row->setColumnStretch(at, 1);
        frame->addRow(badges);
    }
    if (texts.note) {
        auto* note = new PlainLabel(*texts.note, FontRole::detail);
        note->setObjectName(prefix + QStringLiteral("Note"));
        note->setColor(PaletteColor::inkSecondary);
        note->setWordWrap(true);
        frame->addRow(note);
    }
    return frame;
}

} // namespace qf
