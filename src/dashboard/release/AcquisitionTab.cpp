/*
 * Lays out the acquisition tab of a release as a column of widgets. The overload that takes the
 * dashboard state makes the model and the hover key, then passes both to the overload that takes a
 * model, which stacks the sections and leaves out those without data. One HoverKey is shared by
 * the two donuts, the sources table and the device card, so they all refer to the same hovered
 * slice. The page becomes the key's owner once it is built. The widgets show the model as it was
 * at that moment.
 */
#include "dashboard/release/AcquisitionTab.h"

#include "dashboard/DashboardState.h"
#include "dashboard/release/DeviceCard.h"
#include "dashboard/release/JourneyCard.h"
#include "dashboard/release/MetricCard.h"
#include "dashboard/release/ReferrersCard.h"
#include "dashboard/release/SliceHover.h"
#include "dashboard/suggestions/EvidenceBars.h"
#include "setup/WrappingLabel.h"
#include "sync/SyncController.h"
#include "ui/widgets/HoverKey.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/ChartColors.h"
#include "ui/widgets/DonutLegend.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"
#include "ui/widgets/SectionWidgets.h"
#include "ui/widgets/SymbolIcon.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace qf {

namespace {

constexpr int kPageSpacing = 24;
constexpr int kMetricColumn = 200;
constexpr int kDeviceColumn = 256;
constexpr int kDonutSize = 84;
constexpr int kDonutGap = 20;
constexpr int kTableColumnGap = 16;
constexpr int kTableRowGap = 4;
constexpr int kIconSize = 14;
// Limits the whole summary row. The icon takes 14 and the gap 6, which leaves at most 800 for the
// text.
constexpr int kSummaryWidth = 820;

const QString kListingExplanation = QStringLiteral(
    "Found automatically by comparing this version's App Store listing with the one before, in every language. "
    "Release notes aren't counted.");
const QString kSourcesExplanation = QStringLiteral(
    "First-time downloads by where people found the app, from Apple's analytics, so the totals can differ "
    "slightly from sales.");
const QString kCountriesExplanation = QStringLiteral(
    "The countries whose first-time downloads changed the most, up or down, from Apple's analytics.");

// Text that asks for its one-line width and wraps only when given less.
WrappingLabel* wrapping(const QString& text, FontRole role, const char* name, ColorRef colour)
{
    auto* label = new WrappingLabel(text, role);
    label->setObjectName(QLatin1String(name));
    label->setColor(colour);
    return label;
}

// Returns the row and hands out its layout through box, since callers add cells to the one and
// place the other. The layout belongs to the row. A row made with a null parent has no owner until
// the caller puts it into a card or layout.
QWidget* hRow(QWidget* parent, int spacing, QHBoxLayout** box)
{
    auto* row = new QWidget(parent);
    *box = new QHBoxLayout(row);
    (*box)->setContentsMargins(0, 0, 0, 0);
    (*box)->setSpacing(spacing);
    return row;
}

// The card ends in one of three ways: with the reason for a missing figure, with the figure alone,
// or with the figure and a badge row below it.
QWidget* searchCard(const SearchCardTexts& search)
{
    auto* card = new MetricCard;
    card->setObjectName(QStringLiteral("searchCard"));
    card->addRow(headerRow(sectionHeader(Symbol::magnifyingGlass, QStringLiteral("Search impressions a day"),
                                         search.info)));
    auto* figure = namedLabel(search.figure, FontRole::figure, "figure");
    figure->setFont(Fonts::tabular(FontRole::figure));
    card->addRow(figure);
    if (search.reason) {
        card->addRow(wrapping(*search.reason, FontRole::text, "reason", PaletteColor::inkSecondary));
        return card;
    }
    const ChangeBadgeViews views = changeBadgeViews(search.badge);
    // Leaving here avoids an empty row that would still take up space in the card.
    if (!views.badge && !views.from)
        return card;
    QHBoxLayout* box = nullptr;
    QWidget* row = hRow(nullptr, 6, &box);
    row->setObjectName(QStringLiteral("badgeRow"));
    if (views.badge) {
        views.badge->setObjectName(QStringLiteral("badge"));
        box->addWidget(views.badge, 0, Qt::AlignTop);
    }
    if (views.from) {
        views.from->setObjectName(QStringLiteral("from"));
        // Either view can be missing, so the baselines are matched only when there are two of
        // them.
        if (views.badge)
            alignFirstBaselines(views.badge, views.from);
        box->addWidget(views.from, 0, Qt::AlignTop);
    }
    // The stretch takes the spare width and keeps the badge and its text together at the left.
    box->addStretch(1);
    card->addRow(row);
    return card;
}

QWidget* summaryRow(const QString& sentence)
{
    QHBoxLayout* box = nullptr;
    QWidget* row = hRow(nullptr, 6, &box);
    row->setObjectName(QStringLiteral("summarySentence"));
    auto* icon = accentIcon(Symbol::chainLink, kIconSize);
    WrappingLabel* text = wrapping(sentence, FontRole::text, "summaryText", PaletteColor::inkSecondary);
    // The limit sits on the text, so that the row's layout asks for its height at the width it gets.
    text->setMaximumWidth(kSummaryWidth - kIconSize - 6);
    // The symbol sits on the middle of the first line.
    auto* iconBox = new QVBoxLayout;
    iconBox->setContentsMargins(0, qMax(0, (QFontMetrics(text->font()).height() - kIconSize) / 2), 0, 0);
    iconBox->addWidget(icon, 0, Qt::AlignTop);
    box->addLayout(iconBox);
    // The text grows first because it alone has a stretch factor. Once it reaches its maximum
    // width, the spacer after it takes the rest and the text stays beside its icon.
    box->addWidget(text, 1);
    box->addStretch(0);
    return row;
}

// The donuts beside the table, or above it when both do not fit side by side.
class DonutsAndTable : public QWidget
{
public:
    // Both widgets become children of this one, which then owns them. There is no layout:
    // resizeEvent places them, and the size methods answer for them from their size hints.
    DonutsAndTable(QWidget* donuts, QWidget* table) : m_donuts(donuts), m_table(table)
    {
        donuts->setParent(this);
        table->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The preferred size is the side-by-side one. Donuts of 190 by 100 and a table of 300 by 120
    // ask for 190 + 20 + 300 = 510 by 120.
    QSize sizeHint() const override
    {
        const QSize d = m_donuts->sizeHint();
        const QSize t = m_table->sizeHint();
        return {d.width() + kDonutGap + t.width(), std::max(d.height(), t.height())};
    }

    // The height follows the width; a minimum of the stacked height would make a window that
    // is wide enough for the row keep the stacked height anyway.
    QSize minimumSizeHint() const override
    {
        const QSize d = m_donuts->sizeHint();
        const QSize t = m_table->sizeHint();
        return {std::max(d.width(), t.width()), std::max(d.height(), t.height())};
    }

    bool hasHeightForWidth() const override { return true; }

    // With the sizes above, a width of 510 needs a height of 120, and 509 needs 100 + 20 + 120 =
    // 240. The choice has to be made by the same test as in resizeEvent, or the height reserved
    // wouldn't suit the arrangement drawn.
    int heightForWidth(int width) const override
    {
        const QSize d = m_donuts->sizeHint();
        const QSize t = m_table->sizeHint();
        return sideBySide(width) ? std::max(d.height(), t.height()) : d.height() + kDonutGap + t.height();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QSize d = m_donuts->sizeHint();
        const QSize t = m_table->sizeHint();
        if (sideBySide(width())) {
            // Side by side, each child keeps its preferred size and is centred in the height, so
            // the lower one sits at the middle of the taller one.
            const int h = height();
            m_donuts->setGeometry(0, (h - d.height()) / 2, d.width(), d.height());
            m_table->setGeometry(d.width() + kDonutGap, (h - t.height()) / 2, t.width(), t.height());
        } else {
            m_donuts->setGeometry(0, 0, d.width(), d.height());
            // In a narrow widget the table is cut down to the width there is, so it doesn't reach
            // past the right edge. It isn't stretched beyond its preferred width either.
            m_table->setGeometry(0, d.height() + kDonutGap, std::min(width(), t.width()), t.height());
        }
    }

private:
    // An exact fit counts as fitting. The test uses the children's current size hints, so the
    // limit moves with their content.
    bool sideBySide(int width) const
    {
        return width >= m_donuts->sizeHint().width() + kDonutGap + m_table->sizeHint().width();
    }

    QWidget* m_donuts;
    QWidget* m_table;
};

// Both donuts and the table get the same hover key, and their entries carry the same source keys,
// so a source pointed at in one can be found in the others.
QWidget* sourcesPanel(const AcquisitionTabModel& model, HoverKey* hovered)
{
    auto* panel = new MetricCard(MetricCard::Fill::panel);
    panel->setObjectName(QStringLiteral("downloadSources"));
    panel->addRow(dailyAveragesHeader(QStringLiteral("DOWNLOAD SOURCES"), kSourcesExplanation));
    QHBoxLayout* box = nullptr;
    QWidget* donuts = hRow(nullptr, kDonutGap, &box);
    box->addWidget(shareDonut(QStringLiteral("Before"), model.sourcesBefore, hovered));
    box->addWidget(shareDonut(QStringLiteral("After"), model.sourcesAfter, hovered));
    // The icon takes its colour from sourceColor, as the slices do, so a row can be matched to its
    // slice by colour.
    auto* table = new SplitTable(
        model.sources, [](const QString& key) { return SplitRowLook{sourceIcon(key), sourceColor(key)}; }, hovered);
    panel->addRow(new DonutsAndTable(donuts, table));
    return panel;
}

QWidget* countriesPanel(const AcquisitionTabModel& model)
{
    auto* panel = new MetricCard(MetricCard::Fill::panel);
    panel->setObjectName(QStringLiteral("topCountries"));
    panel->addRow(dailyAveragesHeader(QStringLiteral("TOP COUNTRIES"), kCountriesExplanation));
    // No hover key: a country is no slice of anything on the page, so its rows never dim.
    auto* table = new SplitTable(model.countries, [](const QString&) { return SplitRowLook{}; }, nullptr);
    QHBoxLayout* box = nullptr;
    QWidget* row = hRow(nullptr, 0, &box);
    box->addWidget(table);
    // The spare width goes to the stretch, so the table keeps its natural width at the left.
    box->addStretch(1);
    panel->addRow(row);
    return panel;
}

} // namespace

QWidget* listingChangesCard(const ListingCardTexts& listing)
{
    auto* card = new MetricCard;
    card->setObjectName(QStringLiteral("listingCard"));
    card->addRow(headerRow(sectionHeader(Symbol::notePencil, listing.title, kListingExplanation)));
    // The model sets this text only when there are no changed parts to list, so nothing is lost by
    // returning early.
    if (listing.unchanged) {
        card->addRow(wrapping(*listing.unchanged, FontRole::sectionTitle, "listingUnchanged", PaletteColor::ink));
        return card;
    }
    for (const ListingLine& line : listing.lines) {
        QHBoxLayout* box = nullptr;
        QWidget* row = hRow(nullptr, 6, &box);
        row->setObjectName(QStringLiteral("listingLine"));
        // The tooltip is set on the row, so it appears over the label as well as the text.
        row->setToolTip(line.names.isEmpty() ? QString() : plainToolTip(line.names));
        box->addWidget(namedLabel(line.label, FontRole::text, "listingLabel", {}, true), 0, Qt::AlignTop);
        // The text takes the width the label leaves and wraps within it, while the label stays
        // level with its first line.
        box->addWidget(wrapping(line.text, FontRole::text, "listingText", PaletteColor::inkSecondary), 1);
        card->addRow(row);
    }
    return card;
}

QWidget* acquisitionCards(const AcquisitionTabModel& model)
{
    return cardGrid(kMetricColumn, {searchCard(model.search), listingChangesCard(model.listing)}, "acquisitionCards");
}

QWidget* shareDonut(const QString& label, std::vector<DonutSlice> slices, HoverKey* hovered)
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("shareDonut"));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    // The slices were taken by value and move into the donut. The label also forms the object
    // name, "donutBefore" or "donutAfter", which keeps the two donuts apart when looked up by
    // name.
    auto* donut = new Donut(std::move(slices), kDonutSize, hovered, std::nullopt, std::nullopt, label, {});
    donut->setObjectName(QStringLiteral("donut") + label);
    stack->addWidget(donut, 0, Qt::AlignHCenter);
    auto* caption = new PlainLabel(label, FontRole::detail);
    caption->setColor(PaletteColor::inkSecondary);
    QFont font = caption->font();
    font.setWeight(QFont::DemiBold);
    caption->setFont(font);
    stack->addWidget(caption, 0, Qt::AlignHCenter);
    return column;
}

// Each row is a widget of its own, so that a DonutLegendRow can wrap it together with its key. A
// shared grid can't line up the columns then, so the cells are collected while the rows are built
// and their widths are matched at the end. The look callback gives each key its icon and colour.
SplitTable::SplitTable(const QList<SplitRowTexts>& rows, const std::function<SplitRowLook(const QString&)>& look,
                       HoverKey* hovered, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("splitTable"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kTableRowGap);
    QList<QList<QWidget*>> cells;
    for (const SplitRowTexts& texts : rows) {
        const SplitRowLook rowLook = look(texts.key);
        QHBoxLayout* nameBox = nullptr;
        QWidget* name = hRow(nullptr, 6, &nameBox);
        // The icon is optional: the countries table passes an empty look, and its names start at
        // the left edge.
        if (rowLook.icon)
            nameBox->addWidget(new SymbolIcon(*rowLook.icon, kIconSize, rowLook.colour), 0, Qt::AlignVCenter);
        nameBox->addWidget(namedLabel(texts.label, FontRole::detail, "splitName", PaletteColor::inkSecondary), 0,
                           Qt::AlignVCenter);
        nameBox->addStretch(1);
        // The order is name, daily figures, change and shares, and the width loop below counts on
        // exactly these four. A row without a change text still gets an empty label, so its shares
        // stay in the fourth column.
        QList<QWidget*> row{
            name,
            namedLabel(texts.perDay, FontRole::detail, "splitPerDay", {}, true),
            namedLabel(texts.change.text.value_or(QString()), FontRole::detail, "splitChange",
                  changeSignColor(texts.change.good, texts.change.neutral), true),
            namedLabel(texts.shares, FontRole::detail, "splitShares", PaletteColor::inkSecondary),
        };
        auto* content = new QWidget;
        auto* box = new QHBoxLayout(content);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(kTableColumnGap);
        for (QWidget* cell : row)
            box->addWidget(cell, 0, Qt::AlignVCenter);
        box->addStretch(1);
        // The wrapper gets the row's key and the shared hover key. For countries the hover key is
        // null.
        auto* wrapper = new DonutLegendRow(content, texts.key, hovered);
        wrapper->setObjectName(QStringLiteral("splitRow"));
        column->addWidget(wrapper);
        m_rows.append(wrapper);
        cells.append(row);
    }
    // Every cell of a column as wide as the column's widest, so the columns line up.
    for (int c = 0; c < 4; ++c) {
        // Name cells of 60, 84 and 72 all become 84 wide. This runs after the rows are finished
        // because the widest cell can be in the last one. Without rows, nothing happens.
        int widest = 0;
        for (const QList<QWidget*>& row : cells)
            widest = std::max(widest, row[c]->sizeHint().width());
        for (const QList<QWidget*>& row : cells)
            row[c]->setFixedWidth(widest);
    }
}

QWidget* releaseDeviceAndReferrerCards(const AcquisitionTabModel& model, HoverKey* hovered, const icu::Locale& locale)
{
    // Null tells the caller that there is no section to add, so the page doesn't get an empty grid
    // with spacing around it.
    if (!model.hasDeviceOrReferrerCards())
        return nullptr;
    QList<QWidget*> cards;
    // Either card can appear without the other; when both do, devices come first.
    if (model.devices)
        cards.append(deviceCard(model.devices->total, model.devices->shares, model.period, hovered, locale));
    if (model.referrers) {
        // The referrers content is put into a card frame here, while the device card goes into the
        // grid as it comes.
        auto* card = new MetricCard;
        card->setObjectName(QStringLiteral("referrersCardFrame"));
        card->addRow(referrersCard(model.period, model.referrers->list, locale));
        cards.append(card);
    }
    return cardGrid(kDeviceColumn, cards, "deviceAndReferrerCards");
}

// The page is returned without a parent, so the caller has to take it over. The comparison line
// and the two cards for search and listing appear for every release; the other sections depend on
// the model.
QWidget* acquisitionTab(const AcquisitionTabModel& model, HoverKey* hovered, const icu::Locale& locale)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("acquisitionTab"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPageSpacing);

    column->addWidget(wrapping(model.comparison, FontRole::text, "comparisonLine", PaletteColor::inkSecondary));
    // Optional sections are tested before a widget is made, as even an empty one would add another
    // gap of 24 to the column.
    if (!model.journey.isEmpty())
        column->addWidget(new AcquisitionJourney(model.journey));
    column->addWidget(acquisitionCards(model));
    if (model.summary)
        column->addWidget(summaryRow(*model.summary));
    if (!model.sources.isEmpty())
        column->addWidget(sourcesPanel(model, hovered));
    if (!model.countries.isEmpty())
        column->addWidget(countriesPanel(model));
    if (QWidget* cards = releaseDeviceAndReferrerCards(model, hovered, locale))
        column->addWidget(cards);
    return page;
}

QWidget* acquisitionTab(DashboardState& state, const ReleaseEvent& event, const icu::Locale& locale, QWidget* parent)
{
    // The key is needed to build the widgets that use it, before there is a page to own it, so it
    // starts without a parent.
    HoverKey* hovered = sliceHoverKey(state, nullptr);
    QWidget* page = acquisitionTab(acquisitionTabModel(event, state.sync().d(), locale), hovered, locale);
    // From here the page owns the key, which is deleted along with the widgets that point to it
    // and not left behind when the tab is rebuilt.
    hovered->setParent(page);
    page->setParent(parent);
    return page;
}

} // namespace qf
