#pragma once

#include "derived/Derived.h"
#include "platform/Locale.h"
#include "ui/icons/Symbol.h"
#include "ui/widgets/SectionWidgets.h"

#include <QList>
#include <QString>

#include <optional>

#include <unicode/locid.h>

class QWidget;

namespace qf {

// The line every card's explanation ends with.
inline const QString kAnalyticsNote = QStringLiteral("Only from people who share analytics with developers.");

// One card of the Usage tab: the after value with its change, or a dash and why not.
struct UsageCard
{
    QString title;
    Symbol symbol = Symbol::pulse;
    std::optional<QString> value; // none when the values are not available
    ChangeBadge badge;
    std::optional<QString> explanation;
    QString reason; // shown under the dash

    friend bool operator==(const UsageCard&, const UsageCard&) = default;
};

// "Average daily sessions increased from 1.2 to 1.3. " and the note.
QString dailySessionsSentence(double before, double after, const QString& note,
                              const icu::Locale& locale = userLocale());

// Sessions a day, time per session, deleted in the first week and crash rate, from the usage
// before and after a release, its first-week entry and the length of its before window.
QList<UsageCard> usageCardModels(const std::optional<Brain::Usage>& before, const std::optional<Brain::Usage>& after,
                                 const std::optional<FirstWeek>& firstWeek, int windowDays, const QString& note,
                                 const icu::Locale& locale = userLocale());

// The card's frame and content.
QWidget* usageCardView(const UsageCard& card, QWidget* parent = nullptr);

// The four cards in an adaptive grid.
QWidget* usageCards(const std::optional<Brain::Usage>& before, const std::optional<Brain::Usage>& after,
                    const std::optional<FirstWeek>& firstWeek, int windowDays, const QString& note,
                    QWidget* parent = nullptr);

} // namespace qf
