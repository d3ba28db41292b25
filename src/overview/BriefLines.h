#pragma once

#include "insight/Navigation.h"
#include "overview/OverviewInputs.h"
#include "platform/Locale.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Palette.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <unicode/locid.h>

namespace qf {

class OverviewSeenState;

// One line of the "since you last looked" card.
struct BriefLine
{
    QString id; // a kind prefix and the item's own key; unique within the card
    Symbol icon = Symbol::checkCircle;
    PaletteColor tint = PaletteColor::teal;
    QString text;
    std::optional<QString> app; // the app the line opens
    std::optional<AppTab> tab;  // set exactly when app is

    friend bool operator==(const BriefLine&, const BriefLine&) = default;
};

using MoneyText = std::function<QString(double)>;

// The day's amount: its proceeds, or its first-time downloads; 0 for a day without data.
double dayAmount(const QString& day, const PortfolioDaily& daily, bool proceeds);

// How the day went, against the days before it: "Yesterday: $120 from 45 first-time downloads,
// a usual day is $80." Money that leaves out sales without a rate ends in "(not converted yet: EUR)",
// and a day none of whose money converted shows "–" for its amount. Nothing when the day has no data.
std::optional<QString> daySentence(const PortfolioDaily& daily, const QString& day, const QString& yesterday,
                                   const MoneyText& money, const icu::Locale& locale = userLocale());

// What needs the user or is new since the previous visit, at most four lines, or the one quiet
// line. `base` is the currency of the period shown; today comes from the clock.
QList<BriefLine> briefLines(const OverviewInputs& inputs, const PortfolioDaily& daily, const OverviewSeenState& seen,
                            const QString& base, const icu::Locale& locale = userLocale());

} // namespace qf
