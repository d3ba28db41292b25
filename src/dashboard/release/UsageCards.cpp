/*
 * Turns the usage before and after a release into four cards and lays them out in a grid.
 * usageCardModels() works on plain data: it divides totals into rates, then card() turns each pair
 * into a value, a badge and an explanation, or leaves those out and keeps only a reason. The view
 * functions pass the finished models on without computing anything, so wording and arithmetic can
 * be changed in the model alone. A card needs both sides of the comparison; one side by itself
 * gives no value.
 */
#include "dashboard/release/UsageCards.h"

#include "dashboard/release/MetricCard.h"
#include "insight/CompactText.h"
#include "insight/Formatters.h"
#include "insight/ReleaseTexts.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"


#include <functional>

namespace qf {
namespace {

const QString kNoAnalytics = QStringLiteral("No analytics for these days");
const QString kTooEarly = QStringLiteral("Too early");

using Format = std::function<QString(double)>;

// The after value is what a card displays; the before value feeds only its badge and its
// explanation.
struct Values
{
    double before = 0;
    double after = 0;
};

// Takes the field as a pointer to member, so one test serves days and sessions alike. Missing
// usage and a count of 0 both fail, which keeps ratio() from dividing by zero.
bool hasDivisor(const std::optional<Brain::Usage>& usage, qint64 Brain::Usage::*denominator)
{
    return usage && (*usage).*denominator >= 1;
}

// Both windows' values of a card, or none when either window lacks its divisor.
std::optional<Values> ratio(const std::optional<Brain::Usage>& before, const std::optional<Brain::Usage>& after,
                            qint64 Brain::Usage::*numerator, qint64 Brain::Usage::*denominator)
{
    if (!hasDivisor(before, denominator) || !hasDivisor(after, denominator))
        return std::nullopt;
    // Converted before dividing to keep the fraction: 10 sessions over 4 days are 2.5, where
    // whole-number division would give 2.
    return Values{double((*before).*numerator) / double((*before).*denominator),
                  double((*after).*numerator) / double((*after).*denominator)};
}

UsageCard card(const QString& title, Symbol symbol, const std::optional<Values>& values, bool lowerIsBetter,
               const Format& format, const std::function<QString(const Values&)>& explain, const QString& reason,
               const icu::Locale& locale)
{
    UsageCard out;
    out.title = title;
    out.symbol = symbol;
    out.reason = reason;
    // Without values the explanation stays unset and the reason stands alone. The reason is stored
    // in both cases.
    if (values) {
        out.value = format(values->after);
        out.badge = changeBadge(QStringLiteral("New"), lowerIsBetter, format, values->before, values->after, locale);
        out.explanation = explain(*values);
    }
    return out;
}

} // namespace

QString dailySessionsSentence(double before, double after, const QString& note, const icu::Locale& locale)
{
    // Decided once for the pair, so that both numbers in the sentence are formatted by the same
    // rule.
    const bool decimals = pairShowsDecimal(before, after, locale);
    return QStringLiteral("Average daily sessions ") +
           changePhrase(before, after,
                        [&](double v) { return decimals ? oneDecimal(v, locale) : decimalText(v, locale); }) +
           QStringLiteral(". ") + note;
}

QList<UsageCard> usageCardModels(const std::optional<Brain::Usage>& before, const std::optional<Brain::Usage>& after,
                                 const std::optional<FirstWeek>& firstWeek, int windowDays, const QString& note,
                                 const icu::Locale& locale)
{
    // When only the before window lacks its figures, the after window has some (the table below
    // shows them), so the card names the days that are missing.
    const QString window =
        windowDays == 1 ? QStringLiteral("the day before") : QStringLiteral("the %1 days before").arg(windowDays);
    // Picks the reason from which side lacks its divisor. If the after window lacks it, or neither
    // does, the general text is returned; in the latter case the card has a value instead.
    const auto missing = [&](qint64 Brain::Usage::*denominator) {
        if (!hasDivisor(after, denominator) || hasDivisor(before, denominator))
            return kNoAnalytics;
        // The before window has days but no sessions, so data exists and the count is zero: 7 days
        // with 0 sessions give "No sessions in the 7 days before". When days is itself the divisor
        // this branch cannot be reached.
        if (hasDivisor(before, &Brain::Usage::days))
            return QStringLiteral("No sessions in ") + window;
        return QStringLiteral("No analytics for ") + window;
    };
    const Format one = [&](double v) { return oneDecimal(v, locale); };
    const Format duration = [&](double v) { return durationText(v, locale); };
    const Format whole = [&](double v) { return wholePercent(v, locale); };
    const Format percent = [&](double v) { return percentText(v, locale); };
    // The inner function copies lead and middle, which end with this call, but refers to the
    // format. Pass one of the named formats above, not a temporary.
    auto sentence = [&](const QString& lead, const Format& format, const QString& middle) {
        return [&, lead, middle](const Values& v) {
            return lead + changePhrase(v.before, v.after, format) + middle + note;
        };
    };

    QList<UsageCard> cards;
    cards.append(card(QStringLiteral("Sessions a day"), Symbol::pulse,
                      ratio(before, after, &Brain::Usage::sessions, &Brain::Usage::days), false, one,
                      [&](const Values& v) { return dailySessionsSentence(v.before, v.after, note, locale); },
                      missing(&Brain::Usage::days), locale));
    // Total seconds over total sessions, so longer windows need no scaling: 3600 seconds in 40
    // sessions give 90.
    cards.append(card(QStringLiteral("Time per session"), Symbol::timer,
                      ratio(before, after, &Brain::Usage::seconds, &Brain::Usage::sessions), false, duration,
                      sentence(QStringLiteral("Average session length "), duration, QStringLiteral(". ")),
                      missing(&Brain::Usage::sessions), locale));

    // This pair arrives ready-made, so it bypasses ratio() and its divisor checks.
    std::optional<Values> deleted;
    if (firstWeek && firstWeek->pair)
        deleted = Values{firstWeek->pair->before, firstWeek->pair->after};
    const bool waiting = firstWeek && firstWeek->firstResult;
    UsageCard third = card(QStringLiteral("Deleted in first week"), Symbol::trashCan, deleted, true, whole,
                           sentence(QStringLiteral("The share of new installs deleted within a week "), whole,
                                    QStringLiteral(". Installs under a week old aren't counted yet. ")),
                           waiting ? kTooEarly : kNoAnalytics, locale);
    // Must follow card(), which leaves the explanation unset when there are no values. This is the
    // one card that can show a dash and still explain itself, by naming the day to expect a
    // figure.
    if (!deleted && waiting)
        third.explanation = QStringLiteral("First result after ") +
                            screenDate(*firstWeek->firstResult, currentTime(), locale) +
                            QStringLiteral(", when this release's first installs are a week old.");
    cards.append(third);

    // Shares the sessions divisor with the time card, so both lose their values together. 3
    // crashes in 600 sessions give 0.005.
    cards.append(card(QStringLiteral("Crash rate"), Symbol::beetle,
                      ratio(before, after, &Brain::Usage::crashes, &Brain::Usage::sessions), true, percent,
                      sentence(QStringLiteral("Crashes \u00F7 sessions "), percent, QStringLiteral(". ")),
                      missing(&Brain::Usage::sessions), locale));
    return cards;
}

QWidget* usageCardView(const UsageCard& card, QWidget* parent)
{
    // Filled by position, so the order must match the fields of the structure figureCard() takes.
    return figureCard({card.title, card.symbol, card.explanation, card.value, card.reason, card.badge, std::nullopt},
                      QStringLiteral("usageCard"), parent);
}

QWidget* usageCards(const std::optional<Brain::Usage>& before, const std::optional<Brain::Usage>& after,
                    const std::optional<FirstWeek>& firstWeek, int windowDays, const QString& note, QWidget* parent)
{
    QList<QWidget*> cards;
    for (const UsageCard& card : usageCardModels(before, after, firstWeek, windowDays, note))
        cards.append(usageCardView(card));
    return cardGrid(200, cards, "usageCards", parent);
}

} // namespace qf
