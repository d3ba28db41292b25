#pragma once

#include "derived/Derived.h"
#include "insight/InsightTypes.h"
#include "platform/Locale.h"
#include "ui/widgets/Donut.h"
#include "ui/widgets/SectionWidgets.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include <unicode/locid.h>

// What the Acquisition tab of a release shows, as texts, colours and order, without widgets.

namespace qf {

// The change beside a before → after figure: the signed percent change when before is above 0,
// newText when only after is, else none; teal (good) when after is at least before.
struct BeforeAfterChange
{
    std::optional<QString> text;
    bool good = true;
    bool neutral = false; // reads +0%

    friend bool operator==(const BeforeAfterChange&, const BeforeAfterChange&) = default;
};

BeforeAfterChange beforeAfterChange(double before, double after, const QString& newText,
                                    const icu::Locale& locale = userLocale());

// The flag of the upper-cased code, a space, and the locale's name of the region or the code.
QString territoryLabel(const QString& code, const icu::Locale& locale = userLocale());

// One row of the download sources or top countries: its hover key and four cells.
struct SplitRowTexts
{
    QString key;
    QString label;
    QString perDay;                // "0 → 1.5"
    BeforeAfterChange change;      // "New" from zero
    QString shares;                // "25% → 40% of downloads"

    friend bool operator==(const SplitRowTexts&, const SplitRowTexts&) = default;
};

SplitRowTexts splitRowTexts(const Split& split, const std::function<QString(const QString&)>& label,
                            const icu::Locale& locale = userLocale());

// Step name to the stage of the journey it stands for.
const QHash<QString, QString>& journeyStageNames();

struct JourneyStepTexts
{
    QString stage; // the step's own name when the table has none
    QString name;
    QString numbers; // "40 → 30"
    BeforeAfterChange change; // "New purchases" from zero

    // "<stage> · <name>", the stage in semibold.
    QString title() const { return stage + QStringLiteral(" \u00b7 ") + name; }

    friend bool operator==(const JourneyStepTexts&, const JourneyStepTexts&) = default;
};

JourneyStepTexts journeyStepTexts(const FunnelStep& step, const QHash<QString, QString>& stageNames,
                                  const icu::Locale& locale = userLocale());

// "Search impressions a day": the after value with its badge, or "–" and why.
struct SearchCardTexts
{
    std::optional<QString> info;
    QString figure;
    std::optional<QString> reason;
    ChangeBadge badge;
};

// "Listing changes in <version>": one line per changed part, or the event's own change text.
struct ListingLine
{
    QString label;
    QString text;
    QString names; // the line's tooltip; empty for none
};

struct ListingCardTexts
{
    QString title;
    std::optional<QString> unchanged;
    QList<ListingLine> lines;
};

struct AcquisitionTabModel
{
    QString comparison;
    QList<JourneyStepTexts> journey; // empty: no journey section
    SearchCardTexts search;
    ListingCardTexts listing;
    std::optional<QString> summary;
    QList<SplitRowTexts> sources;
    std::vector<DonutSlice> sourcesBefore;
    std::vector<DonutSlice> sourcesAfter;
    QList<SplitRowTexts> countries;
    QString period; // "since <version> · <short live date>"
    std::optional<DeviceShares> devices;
    std::optional<Referrers> referrers;

    bool hasDeviceOrReferrerCards() const { return devices || referrers; }
};

// The tab of the release in the published value d; money in d's own base currency.
AcquisitionTabModel acquisitionTabModel(const ReleaseEvent& event, const Derived& d,
                                        const icu::Locale& locale = userLocale());

} // namespace qf
