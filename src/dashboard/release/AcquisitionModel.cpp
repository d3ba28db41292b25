/*
 * Prepares a release's acquisition figures for display: formatted texts, donut slices and the
 * order of rows. acquisitionTabModel is the entry point and fills one section after another
 * through the smaller builders, handing each the locale. Sources, countries and journey steps all
 * go through perDayPair and beforeAfterChange, so their figures and changes read alike. Missing
 * data stays visible as an empty list or an unset optional, by which the tab decides what to leave
 * out.
 */
#include "dashboard/release/AcquisitionModel.h"

#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "insight/ReleaseTexts.h"
#include "insight/TerritoryFlag.h"
#include "ui/widgets/ChartColors.h"

namespace qf {

namespace {

const QString kArrow = QStringLiteral(" \u2192 ");

// Daily averages read as on the Summary tab, where the same figures show one decimal.
QString perDayPair(const BeforeAfter<double>& pair, const icu::Locale& locale)
{
    return oneDecimal(pair.before, locale) + kArrow + oneDecimal(pair.after, locale);
}

// Called once for each side over the same list, so both donuts have the same keys in the same
// order and colours. A source with no share on one side still has its entry there.
std::vector<DonutSlice> shareSlices(const QList<Split>& sources, bool after)
{
    std::vector<DonutSlice> slices;
    slices.reserve(size_t(sources.size()));
    for (const Split& split : sources)
        slices.push_back({split.key, after ? split.share.after : split.share.before, sourceColor(split.key)});
    return slices;
}

SearchCardTexts searchCard(const ReleaseEvent& event, const icu::Locale& locale)
{
    SearchCardTexts card;
    card.info = searchLine(event, locale);
    // Without search analytics the card shows a dash and the reason, and its badge stays at its
    // default. The info text is set in either case.
    if (!event.search) {
        card.figure = QStringLiteral("\u2013");
        card.reason = QStringLiteral("No analytics for these days");
        return card;
    }
    card.figure = oneDecimal(event.search->after, locale);
    card.badge = changeBadge(
        QStringLiteral("New"), false, [&](double value) { return oneDecimal(value, locale); },
        event.search->before, event.search->after, locale);
    return card;
}

ListingCardTexts listingCard(const ReleaseEvent& event, const icu::Locale& locale)
{
    ListingCardTexts card;
    card.title = QStringLiteral("Listing changes in ") + event.version;
    const QList<ListingChangeRow> rows = listingChangeRows(event, locale);
    // Either the lines or the event's own change text is filled, not both; listingChangesCard
    // draws only the text when it is set.
    if (rows.isEmpty()) {
        card.unchanged = event.change;
        return card;
    }
    for (const ListingChangeRow& row : rows)
        card.lines.append({row.label, row.count.value_or(QString()), row.names.value_or(QString())});
    return card;
}

} // namespace

// A percent change needs a start above zero. From 40 to 30 gives a signed drop of 25% and isn't
// good; from 0 to 1.5 gives newText and is good; from 0 to 0 gives no text but still counts as
// good.
BeforeAfterChange beforeAfterChange(double before, double after, const QString& newText, const icu::Locale& locale)
{
    BeforeAfterChange change;
    if (before > 0)
        change.text = signedPercentChange(before, after, locale);
    else if (after > 0)
        change.text = newText;
    change.good = after - before >= 0;
    change.neutral = showsNoChange(before, after, locale);
    return change;
}

QString territoryLabel(const QString& code, const icu::Locale& locale)
{
    // The flag and the region name are both looked up by the upper-case code, so "de" and "DE"
    // give the same label.
    const QString upper = code.toUpper();
    QString flag;
    // Flag symbols lie above U+FFFF and take two UTF-16 units each, so every code point is
    // converted before it is appended.
    for (const char32_t symbol : territoryFlag(upper))
        flag += QString::fromUcs4(&symbol, 1);
    return flag + u' ' + regionName(upper, locale);
}

// The label comes from a callback because sources show their key as it is, while countries show a
// flag and a name. The raw key is kept beside it for hover matching.
SplitRowTexts splitRowTexts(const Split& split, const std::function<QString(const QString&)>& label,
                            const icu::Locale& locale)
{
    return {split.key,
            label(split.key),
            perDayPair(split.perDay, locale),
            beforeAfterChange(split.perDay.before, split.perDay.after, QStringLiteral("New"), locale),
            wholePercent(split.share.before, locale) + kArrow + wholePercent(split.share.after, locale) +
                QStringLiteral(" of downloads")};
}

const QHash<QString, QString>& journeyStageNames()
{
    // The table is built on the first call and lives until the program ends, so the returned
    // reference stays valid. Step names must match exactly, including case; one that doesn't is
    // shown under its own name by journeyStepTexts.
    static const QHash<QString, QString> names{
        {QStringLiteral("Impressions"), QStringLiteral("Discovery")},
        {QStringLiteral("Page views"), QStringLiteral("Interest")},
        {QStringLiteral("Downloads"), QStringLiteral("Acquisition")},
        {QStringLiteral("Purchases"), QStringLiteral("Monetization")},
        {QStringLiteral("Subscription payments"), QStringLiteral("Monetization")},
    };
    return names;
}

JourneyStepTexts journeyStepTexts(const FunnelStep& step, const QHash<QString, QString>& stageNames,
                                  const icu::Locale& locale)
{
    return {stageNames.value(step.name, step.name), step.name, perDayPair(step.perDay, locale),
            beforeAfterChange(step.perDay.before, step.perDay.after, QStringLiteral("New ") + step.name.toLower(),
                              locale)};
}

AcquisitionTabModel acquisitionTabModel(const ReleaseEvent& event, const Derived& d, const icu::Locale& locale)
{
    AcquisitionTabModel model;
    model.comparison = event.version + QStringLiteral(" \u00b7 ") + comparedText(event, locale);
    for (const FunnelStep& step : event.funnel)
        model.journey.append(journeyStepTexts(step, journeyStageNames(), locale));
    model.search = searchCard(event, locale);
    model.listing = listingCard(event, locale);
    model.summary = shortSummary(event, d.base, locale);

    const auto itself = [](const QString& key) { return key; };
    for (const Split& split : event.sources)
        model.sources.append(splitRowTexts(split, itself, locale));
    // The rows and both slice lists come from event.sources, so each table row has a slice with
    // its key in both donuts.
    model.sourcesBefore = shareSlices(event.sources, false);
    model.sourcesAfter = shareSlices(event.sources, true);
    const auto territory = [&locale](const QString& code) { return territoryLabel(code, locale); };
    for (const Split& split : event.countries)
        model.countries.append(splitRowTexts(split, territory, locale));

    model.period = QStringLiteral("since ") + event.version + QStringLiteral(" \u00b7 ") +
                   screenDate(event.liveDay, currentTime(), locale);
    // The card data is looked up by the event's id. A release without an entry leaves the optional
    // unset, which hides the card, whereas an entry is passed on even if it holds little.
    if (const auto devices = d.deviceMix.constFind(event.id); devices != d.deviceMix.cend())
        model.devices = *devices;
    if (const auto referrers = d.referrers.constFind(event.id); referrers != d.referrers.cend())
        model.referrers = *referrers;
    return model;
}

} // namespace qf
