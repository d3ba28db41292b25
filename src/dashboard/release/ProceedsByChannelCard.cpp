/*
 * Turns proceeds per channel into a card with a donut and a legend. proceedsByChannelModel adds up
 * the entries and prepares texts and slices without widgets, and proceedsByChannelCard hands them
 * to the shared header and donut functions. The source string travels as the slice's key, from
 * which sourceLegendIcon picks the row's symbol.
 */
#include "dashboard/release/ProceedsByChannelCard.h"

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

const QString kExplanation = QStringLiteral(
    "Proceeds by where the buyer first found the app, from Apple's analytics Purchases report. \"App referrer\" "
    "adds up every app that sent people (ChatGPT, Spotlight and others); Apple doesn't split money by referrer "
    "at small volumes. Apple adds slight noise, so totals differ a little from sales.");

} // namespace

ChannelCardModel proceedsByChannelModel(const Channels& channels, const QString& base, const icu::Locale& locale,
                                        const QStringList& besideDays)
{
    ChannelCardModel model;
    // Entries of 30 and 12 give a total of 42 and two slices in the same order; an empty list
    // gives a total of 0 and no slices.
    for (const Channels::Entry& entry : channels.list) {
        model.total += entry.proceeds;
        model.slices.push_back({entry.source, entry.proceeds, sourceColor(entry.source)});
    }
    const CompactMoney compact = compactMoney(base, model.total, locale);
    model.title = QStringLiteral("Proceeds by channel");
    if (compact.needsCode)
        model.title += QStringLiteral(", ") + base;
    // The channel date goes first so that index 0 is its text, and the list holds at least that
    // one entry. The other days only influence how it is written.
    model.title += QStringLiteral(" \u00b7 since ") + screenDates(QStringList{channels.since} + besideDays, currentTime(), locale)[0];
    model.center = compact.text;
    model.centerFull = moneyText(model.total, base, locale) + QStringLiteral(" in total");
    return model;
}

QWidget* sourceLegendIcon(const QString& source, ColorRef colour)
{
    auto* icon = new SymbolIcon(sourceIcon(source), kMarkSize, colour);
    icon->setObjectName(QStringLiteral("legendMark"));
    return icon;
}

QWidget* proceedsByChannelCard(const Channels& channels, const QString& base, HoverKey* hovered,
                               const icu::Locale& locale, const QStringList& besideDays)
{
    // Not const, so that the slices can be moved out below; they must not be read from the model
    // after that.
    ChannelCardModel model = proceedsByChannelModel(channels, base, locale, besideDays);
    auto* card = new MetricCard;
    card->setObjectName(QStringLiteral("proceedsByChannelCard"));
    card->addRow(headerRow(sectionHeader(Symbol::handCoins, model.title, kExplanation)));
    card->addRow(donutWithLegend(
        std::move(model.slices), kDonutSize, model.center, model.centerFull,
        [](const DonutSlice& slice) { return sourceLegendIcon(slice.key, slice.color); }, hovered));
    return card;
}

} // namespace qf
