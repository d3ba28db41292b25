/*
 * Turns an app's lifetime figures into a caption and a grid of cards on where its downloads and
 * proceeds come from. The work has two steps: sourcesModel makes plain data of sorted counts,
 * donut slices and period texts, or nothing at all, and sourcesSection builds widgets from it. The
 * donut models are moved into their cards, so each can be used once. Country slices carry display
 * names, which countryLegendMark turns back into territories. One HoverKey is handed to every card
 * except the referrers'.
 */
#include "dashboard/lifetime/SourcesSection.h"

#include "dashboard/lifetime/LifetimeSections.h"
#include "dashboard/release/DeviceCard.h"
#include "dashboard/release/MetricCard.h"
#include "dashboard/release/ProceedsByChannelCard.h"
#include "dashboard/release/ReferrersCard.h"
#include "insight/CompactText.h"
#include "insight/Formatters.h"
#include "insight/SortOrders.h"
#include "insight/TerritoryFlag.h"
#include "ui/widgets/AdaptiveGridLayout.h"
#include "ui/widgets/ChartColors.h"
#include "ui/widgets/ColorDot.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SectionWidgets.h"

#include <QVBoxLayout>

namespace qf {

namespace {

constexpr int kDonutSize = 56;
constexpr int kColumnWidth = 260;
constexpr int kGridSpacing = 12;
// Countries with a slice of their own; those after them share one. With 7 countries, indexes 4 to
// 6 make up "Other 3 countries".
constexpr int kTopCountries = 4;
constexpr int kDotSize = 8;

const QString kSourceExplanation = QStringLiteral("First-time downloads by where people found the app, from "
                                                  "Apple's analytics, which start later than sales.");
const QString kCountryExplanation =
    QStringLiteral("First-time downloads by App Store country, from daily sales.");

// Zero and negative counts are dropped here, so callers need only test the list for emptiness to
// know whether there is something to draw.
CountList positiveByCount(const QHash<QString, qint64>& counts)
{
    CountList list;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > 0)
            list.emplace_back(it.key(), it.value());
    }
    // The hash's order differs from run to run; the name settles equal counts the same way each time.
    std::sort(list.begin(), list.end());
    sortByCountDescending(list);
    return list;
}

qint64 sum(const CountList& list)
{
    qint64 total = 0;
    for (const auto& entry : list)
        total += entry.second;
    return total;
}

// The total comes in as an integer instead of being added up from the slices, whose values are
// doubles, so both texts show the exact count.
DownloadsDonut donut(const QString& title, std::vector<DonutSlice> slices, qint64 total,
                     const icu::Locale& locale)
{
    return {title, std::move(slices), compactNumber(double(total), false, locale),
            groupedWholeNumber(total, locale) + QStringLiteral(" downloads in total")};
}

// Takes the model by value because its slices are moved on into the donut. mark makes the leading
// widget of a legend row from that row's slice.
QWidget* donutCard(DownloadsDonut model, Symbol symbol, const QString& explanation, const char* name,
                   const std::function<QWidget*(const DonutSlice&)>& mark, HoverKey* hovered)
{
    auto* card = new MetricCard;
    card->setObjectName(QLatin1String(name));
    card->addRow(headerRow(sectionHeader(symbol, model.title, explanation)));
    card->addRow(
        donutWithLegend(std::move(model.slices), kDonutSize, model.center, model.centerFull, mark, hovered));
    return card;
}

} // namespace

std::optional<SourcesModel> sourcesModel(const Lifetime& lifetime, const icu::Locale& locale)
{
    SourcesModel model;
    model.sources = positiveByCount(lifetime.sources);
    model.countries = positiveByCount(lifetime.countries);
    // Tested on the filtered lists, so sources that are all zero count as none. The optional parts
    // are tested only for presence: devices with an empty list of shares still give a section.
    if (model.sources.empty() && model.countries.empty() && !lifetime.devices && !lifetime.referrers &&
        !lifetime.channels)
        return std::nullopt;
    // Starts past the top four, so it adds nothing for four countries or fewer. Counts of 50, 30,
    // 20, 10, 6 and 4 give 6 + 4 = 10.
    for (size_t i = kTopCountries; i < model.countries.size(); ++i)
        model.otherCount += model.countries[i].second;
    // The section's "since" dates read together: all with their years once one needs it.
    QStringList sinceDays{lifetime.firstDay};
    if (lifetime.analyticsSince)
        sinceDays.append(*lifetime.analyticsSince);
    if (lifetime.devices)
        sinceDays.append(lifetime.devices->since);
    if (lifetime.referrers)
        sinceDays.append(lifetime.referrers->since);
    if (lifetime.channels)
        sinceDays.append(lifetime.channels->since);
    model.sinceDays = sinceDays;
    // Decided once, after all the days are gathered and before the first text is made. A date
    // shown in this section has to be in sinceDays, or it could lack the year that the others
    // carry.
    const bool withYear = yearNeeded(sinceDays, currentTime(), locale);
    const auto since = [&](const QString& day) {
        return QStringLiteral("since ") + (withYear ? shortDateWithYear(day, locale) : shortDate(day, locale));
    };
    // Set before the source donut and the devices, which both read it. Without a first analytics
    // day it stays empty.
    if (lifetime.analyticsSince)
        model.sinceText = since(*lifetime.analyticsSince);

    if (!model.sources.empty()) {
        std::vector<DonutSlice> slices;
        for (const auto& [name, count] : model.sources)
            slices.push_back({name, double(count), sourceColor(name)});
        model.bySource = donut(QStringLiteral("By source \u00b7 ") + model.sinceText, std::move(slices),
                               sum(model.sources), locale);
    }
    if (!model.countries.empty()) {
        const std::vector<ColorRef>& palette = chartPalette();
        std::vector<DonutSlice> slices;
        // The slice key is the region name in the user's language, not the territory code, so the
        // legend has to look the country up again. Colours go by rank, and a palette shorter than
        // four leaves the later slices the colour of the rest.
        for (size_t i = 0; i < model.countries.size() && i < size_t(kTopCountries); ++i)
            slices.push_back({regionName(model.countries[i].first, locale), double(model.countries[i].second),
                              i < palette.size() ? palette[i] : otherSliceColor()});
        // The counts are all positive, so a sum above zero means that there are more than four
        // countries.
        if (model.otherCount > 0)
            slices.push_back(
                {QStringLiteral("Other %1 countries").arg(model.countries.size() - kTopCountries),
                 double(model.otherCount), otherSliceColor()});
        // The total covers all countries, also those gathered in the last slice, so it matches the
        // sum of the slices.
        model.byCountry =
            donut(QStringLiteral("By country \u00b7 ") + since(lifetime.firstDay),
                  std::move(slices), sum(model.countries), locale);
    }
    model.channels = lifetime.channels;
    if (lifetime.devices) {
        // The shares cover at most the last year of device rows, which may start after the analytics.
        const QString period = lifetime.devices->since.isEmpty()
                                   ? model.sinceText
                                   : since(lifetime.devices->since);
        model.devices = SourcesModel::Devices{lifetime.devices->total, lifetime.devices->shares, period};
    }
    if (lifetime.referrers)
        model.referrers =
            SourcesModel::Named{since(lifetime.referrers->since),
                                lifetime.referrers->list};
    return model;
}

// Names each country again and compares the result with the key, so the locale must be the one the
// slices were made with. The row for the other countries matches no region and gets the dot.
QWidget* countryLegendMark(const QString& key, ColorRef colour, const CountList& countries,
                           const icu::Locale& locale)
{
    for (const auto& entry : countries) {
        if (regionName(entry.first, locale) == key) {
            const std::vector<char32_t> flag = territoryFlag(entry.first.toUpper());
            auto* mark = new FlagImage(QString::fromUcs4(flag.data(), qsizetype(flag.size())),
                                       Fonts::font(FontRole::text));
            mark->setObjectName(QStringLiteral("legendMark"));
            return mark;
        }
    }
    auto* dot = new ColorDot(std::move(colour), kDotSize);
    dot->setObjectName(QStringLiteral("legendDot"));
    return dot;
}

// The returned widget has no parent, so the caller has to place it, and must be ready for a null
// pointer when there is nothing to show. The layouts give the cards and the grid their parents.
QWidget* sourcesSection(const Lifetime& lifetime, const QString& base, HoverKey* hovered,
                        const icu::Locale& locale)
{
    std::optional<SourcesModel> model = sourcesModel(lifetime, locale);
    if (!model)
        return nullptr;
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("sourcesSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionCaption(QStringLiteral("WHERE DOWNLOADS AND PROCEEDS COME FROM")));

    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("sourcesGrid"));
    auto* layout = new AdaptiveGridLayout(grid);
    layout->setMinimumColumnWidth(kColumnWidth);
    layout->setHorizontalSpacing(kGridSpacing);
    layout->setVerticalSpacing(kGridSpacing);
    if (model->bySource)
        layout->addWidget(donutCard(
            std::move(*model->bySource), Symbol::compass, kSourceExplanation, "bySourceCard",
            [](const DonutSlice& slice) { return sourceLegendIcon(slice.key, slice.color); }, hovered));
    if (model->byCountry) {
        // The legend callback holds its own copies of the list and the locale, so it does not
        // depend on model, which ends with this function.
        const CountList countries = model->countries;
        layout->addWidget(donutCard(
            std::move(*model->byCountry), Symbol::globe, kCountryExplanation, "byCountryCard",
            [countries, locale](const DonutSlice& slice) {
                return countryLegendMark(slice.key, slice.color, countries, locale);
            },
            hovered));
    }
    // This card gets all the "since" days, not a finished period text as the others do, so that it
    // can settle the question of years over the same dates.
    if (model->channels)
        layout->addWidget(proceedsByChannelCard(*model->channels, base, hovered, locale, model->sinceDays));
    if (model->devices)
        layout->addWidget(deviceCard(model->devices->total, model->devices->shares, model->devices->period,
                                     hovered, locale));
    if (model->referrers) {
        // referrersCard supplies only a row here, so the frame around it is added by hand.
        auto* card = new MetricCard;
        card->setObjectName(QStringLiteral("referrersCardFrame"));
        card->addRow(referrersCard(model->referrers->period, model->referrers->list, locale));
        layout->addWidget(card);
    }
    column->addWidget(grid);
    return section;
}

} // namespace qf
