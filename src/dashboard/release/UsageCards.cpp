#include "dashboard/release/UsageCards.h"

#include "dashboard/release/MetricCard.h"
#include "insight/CompactText.h"
#include "insight/Formatters.h"
#include "insight/ReleaseTexts.h"
#include "ui/widgets/AdaptiveGridLayout.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QGridLayout>

#include <functional>

namespace qf {
namespace {

const QString kNoAnalytics = QStringLiteral("No analytics for these days");
const QString kTooEarly = QStringLiteral("Too early");
const QString kDash = QStringLiteral("\u2013");

using Format = std::function<QString(double)>;

struct Values
{
    double before = 0;
    double after = 0;
};

// Both windows' values of a card, or none when either window lacks its divisor.
std::optional<Values> ratio(const std::optional<Brain::Usage>& before, const std::optional<Brain::Usage>& after,
                            qint64 Brain::Usage::*numerator, qint64 Brain::Usage::*denominator)
{
    if (!before || !after || (*before).*denominator < 1 || (*after).*denominator < 1)
        return std::nullopt;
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
    return QStringLiteral("Average daily sessions ") +
           changePhrase(before, after, [&](double v) { return decimalText(v, locale); }) + QStringLiteral(". ") +
           note;
}

QList<UsageCard> usageCardModels(const std::optional<Brain::Usage>& before, const std::optional<Brain::Usage>& after,
                                 const std::optional<FirstWeek>& firstWeek, const QString& note,
                                 const icu::Locale& locale)
{
    const Format one = [&](double v) { return oneDecimal(v, locale); };
    const Format duration = [&](double v) { return durationText(v, locale); };
    const Format whole = [&](double v) { return wholePercent(v, locale); };
    const Format percent = [&](double v) { return percentText(v, locale); };
    auto sentence = [&](const QString& lead, const Format& format, const QString& middle) {
        return [&, lead, middle](const Values& v) {
            return lead + changePhrase(v.before, v.after, format) + middle + note;
        };
    };

    QList<UsageCard> cards;
    cards.append(card(QStringLiteral("Sessions a day"), Symbol::pulse,
                      ratio(before, after, &Brain::Usage::sessions, &Brain::Usage::days), false, one,
                      [&](const Values& v) { return dailySessionsSentence(v.before, v.after, note, locale); },
                      kNoAnalytics, locale));
    cards.append(card(QStringLiteral("Time per session"), Symbol::timer,
                      ratio(before, after, &Brain::Usage::seconds, &Brain::Usage::sessions), false, duration,
                      sentence(QStringLiteral("Average session length "), duration, QStringLiteral(". ")),
                      kNoAnalytics, locale));

    std::optional<Values> deleted;
    if (firstWeek && firstWeek->pair)
        deleted = Values{firstWeek->pair->before, firstWeek->pair->after};
    const bool waiting = firstWeek && firstWeek->firstResult;
    UsageCard third = card(QStringLiteral("Deleted in first week"), Symbol::trashCan, deleted, true, whole,
                           sentence(QStringLiteral("The share of new installs deleted within a week "), whole,
                                    QStringLiteral(". Installs under a week old aren't counted yet. ")),
                           waiting ? kTooEarly : kNoAnalytics, locale);
    if (!deleted && waiting)
        third.explanation = QStringLiteral("First result after ") + shortDate(*firstWeek->firstResult, locale) +
                            QStringLiteral(", when this release's first installs are a week old.");
    cards.append(third);

    cards.append(card(QStringLiteral("Crash rate"), Symbol::beetle,
                      ratio(before, after, &Brain::Usage::crashes, &Brain::Usage::sessions), true, percent,
                      sentence(QStringLiteral("Crashes \u00F7 sessions "), percent, QStringLiteral(". ")),
                      kNoAnalytics, locale));
    return cards;
}

QWidget* usageCardView(const UsageCard& card, QWidget* parent)
{
    auto* frame = new MetricCard(MetricCard::Fill::card, parent);
    frame->setObjectName(QStringLiteral("usageCard"));
    const SectionHeader parts = sectionHeader(card.symbol, card.title, card.explanation);
    if (parts.info)
        parts.info->setObjectName(QStringLiteral("usageCardInfo"));
    frame->addRow(headerRow(parts));

    auto* figure = new PlainLabel(card.value.value_or(kDash), FontRole::figure);
    figure->setObjectName(QStringLiteral("usageCardValue"));
    frame->addRow(figure);
    if (!card.value) {
        auto* reason = new PlainLabel(card.reason, FontRole::text);
        reason->setObjectName(QStringLiteral("usageCardReason"));
        reason->setColor(PaletteColor::inkSecondary);
        reason->setWordWrap(true);
        frame->addRow(reason);
        return frame;
    }
    const ChangeBadgeViews views = changeBadgeViews(card.badge);
    if (!views.badge && !views.from)
        return frame;
    // A grid row, since only a grid lines its cells up on the text baseline.
    auto* badges = new QWidget;
    auto* row = new QGridLayout(badges);
    row->setContentsMargins(0, 0, 0, 0);
    row->setHorizontalSpacing(6);
    int at = 0;
    if (views.badge) {
        views.badge->setObjectName(QStringLiteral("usageCardBadge"));
        row->addWidget(views.badge, 0, at++, Qt::AlignBaseline);
    }
    if (views.from) {
        views.from->setObjectName(QStringLiteral("usageCardFrom"));
        row->addWidget(views.from, 0, at++, Qt::AlignBaseline);
    }
    row->setColumnStretch(at, 1);
    frame->addRow(badges);
    return frame;
}

QWidget* usageCards(const std::optional<Brain::Usage>& before, const std::optional<Brain::Usage>& after,
                    const std::optional<FirstWeek>& firstWeek, const QString& note, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("usageCards"));
    auto* grid = new AdaptiveGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setMinimumColumnWidth(200);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    for (const UsageCard& card : usageCardModels(before, after, firstWeek, note))
        grid->addWidget(usageCardView(card));
    return holder;
}

} // namespace qf
