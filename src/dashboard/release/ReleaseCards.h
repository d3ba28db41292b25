#pragma once

#include "insight/InsightTypes.h"
#include "platform/Locale.h"
#include "ui/icons/Symbol.h"
#include "ui/widgets/SectionWidgets.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <unicode/locid.h>

class QWidget;

// The key-figure cards of a release: downloads a day, conversion, proceeds a day and revenue per
// download, each the after value with its change from the window before.

namespace qf {

struct ReleaseCard
{
    QString title;
    Symbol symbol = Symbol::download;
    std::optional<QString> explanation;
    std::optional<QString> value; // none shows a dash and the reason
    QString reason;
    ChangeBadge badge;
    std::optional<QString> note; // under the badge, in detail type

    friend bool operator==(const ReleaseCard&, const ReleaseCard&) = default;
};

// "Confirmed zero: …" when both amounts are 0 and no currency was left out, leavesOutLine
// whenever one was, else nothing.
std::optional<QString> moneyNote(const BeforeAfter<double>& proceeds, const QStringList& currencies);

// "Proceeds a day" and "Revenue per download", each present only where the release can have it.
// Amounts are in base, the currency the derived data was computed in.
QList<ReleaseCard> moneyCardModels(const ReleaseEvent& event, const QString& base,
                                   const icu::Locale& locale = userLocale());

// "First-time downloads a day", "Conversion", then the money cards.
QList<ReleaseCard> releaseCardModels(const ReleaseEvent& event, const QString& base,
                                     const icu::Locale& locale = userLocale());

// The card's frame and rows.
QWidget* releaseCardView(const ReleaseCard& card, QWidget* parent = nullptr);

// The views of the cards above, for the caller's grid.
QList<QWidget*> moneyCards(const ReleaseEvent& event, const QString& base, const icu::Locale& locale = userLocale());
QList<QWidget*> releaseCards(const ReleaseEvent& event, const QString& base,
                             const icu::Locale& locale = userLocale());

} // namespace qf
