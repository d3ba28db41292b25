/*
 * Turns a split of downloads by device into a card with a donut and an icon-marked legend.
 * deviceCardModel first settles the title, slices and centre texts without creating widgets;
 * deviceCard then passes the slices to donutWithLegend, whose mark callback comes back here for an
 * icon by slice key. The key therefore links the model to deviceIcon, and both have to agree on a
 * device's spelling.
 */
#include "dashboard/release/DeviceCard.h"

#include "dashboard/release/MetricCard.h"
#include "insight/CompactText.h"
#include "insight/Formatters.h"
#include "ui/widgets/ChartColors.h"
#include "ui/widgets/SectionWidgets.h"
#include "ui/widgets/SymbolIcon.h"

namespace qf {

namespace {

constexpr int kDonutSize = 56;
constexpr int kMarkSize = 14;

} // namespace

DeviceCardModel deviceCardModel(qint64 total, const QList<DeviceShares::Share>& shares, const QString& period,
                                const icu::Locale& locale)
{
    DeviceCardModel model;
    model.title = QStringLiteral("Downloads by device \u00b7 ") + period;
    const std::vector<ColorRef>& palette = chartPalette();
    // Colours go by position in shares, so the order of the input decides which device gets which.
    // With a palette of 8 colours, indexes 0 to 7 take their own and those from 8 on share
    // otherSliceColor().
    for (qsizetype i = 0; i < shares.size(); ++i) {
        const QString& device = shares[i].device;
        // The renaming happens before the key is stored, so the legend's lookup by key reaches
        // deviceIcon's Mac branch; a raw "Desktop" would fall through to severalDevices.
        model.slices.push_back({device == QLatin1String("Desktop") ? QStringLiteral("Mac") : device,
                                shares[i].share,
                                size_t(i) < palette.size() ? palette[size_t(i)] : otherSliceColor()});
    }
    model.center = compactNumber(double(total), false, locale);
    model.centerFull = groupedWholeNumber(total, locale) + QStringLiteral(" downloads in total");
    return model;
}

Symbol deviceIcon(const QString& name)
{
    if (name == QLatin1String("iPhone"))
        return Symbol::phone;
    if (name == QLatin1String("iPad"))
        return Symbol::tablet;
    if (name == QLatin1String("Mac"))
        return Symbol::desktop;
    if (name == QLatin1String("Apple Vision") || name == QLatin1String("Apple Vision Pro"))
        return Symbol::goggles;
    if (name == QLatin1String("Apple Watch"))
        return Symbol::watch;
    if (name == QLatin1String("Apple TV"))
        return Symbol::television;
    return Symbol::severalDevices;
}

QWidget* deviceLegendIcon(const QString& name, ColorRef colour)
{
    auto* icon = new SymbolIcon(deviceIcon(name), kMarkSize, colour);
    icon->setObjectName(QStringLiteral("legendMark"));
    return icon;
}

QWidget* deviceCard(qint64 total, const QList<DeviceShares::Share>& shares, const QString& period,
                    HoverKey* hovered, const icu::Locale& locale)
{
    DeviceCardModel model = deviceCardModel(total, shares, period, locale);
    auto* card = new MetricCard;
    card->setObjectName(QStringLiteral("deviceCard"));
    card->addRow(headerRow(sectionHeader(Symbol::phone, model.title)));
    card->addRow(donutWithLegend(
        std::move(model.slices), kDonutSize, model.center, model.centerFull,
        [](const DonutSlice& slice) { return deviceLegendIcon(slice.key, slice.color); }, hovered));
    return card;
}

} // namespace qf
