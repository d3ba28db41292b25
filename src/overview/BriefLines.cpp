/*
 * Turns what happened since the last look into one to four short lines, most pressing first.
 * briefLines runs through the sources in a fixed order, compares each with its own marker in the
 * seen state, and cuts the list at the end, so the order of the blocks decides what survives. A
 * marker without a value yields no lines from its source, which differs from an empty set, where
 * everything counts as new. daySentence words the latest day against the days before it, both for
 * its own line and for the quiet line shown when nothing else is left.
 */
#include "overview/BriefLines.h"

#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "insight/Lifetime.h"
#include "overview/OverviewSeenState.h"
#include "platform/Clock.h"
#include "platform/RegionCodes.h"
#include "store/DayKey.h"

#include <algorithm>

namespace qf {
namespace {

constexpr int kMaxLines = 4;
constexpr qsizetype kRecentDays = 28;
// The number of days in a row a day must beat to be called a best day; below it the day is
// compared with a usual one.
constexpr qsizetype kBestStreak = 14;

// When regionName only hands the code back, there is no name to show and the territory is shown as
// it was given.
QString country(const QString& territory, const icu::Locale& locale)
{
    const QString code = twoLetterRegionCode(territory);
    const QString name = regionName(code, locale);
    return name == code ? territory : name;
}

BriefLine appLine(QString id, Symbol icon, PaletteColor tint, QString text, const QString& app, AppTab tab)
{
    return {std::move(id), icon, tint, std::move(text), app, tab};
}

// Tells at most two reviews of three stars or fewer, the lowest rating first and the newest first
// within a rating. With 3 stars on the 10th and 1 star on the 2nd and the 5th, the lines are the
// 5th and then the 2nd.
void lowReviews(const OverviewInputs& in, const QString& lookDay, const icu::Locale& locale, QList<BriefLine>& lines)
{
    std::vector<const CustomerReview*> low;
    for (const auto& review : in.reviews) {
        // Reviews carry a day but no time, so those from the day of the look itself are included
        // and may be told again.
        if (review->rating <= 3 && review->day >= lookDay)
            low.push_back(review.get());
    }
    std::stable_sort(low.begin(), low.end(), [](const CustomerReview* a, const CustomerReview* b) {
        if (a->rating != b->rating)
            return a->rating < b->rating;
        return a->day > b->day;
    });
    for (size_t i = 0; i < low.size() && i < 2; ++i) {
        const CustomerReview& review = *low[i];
        // One arg call with all the values fills the places in a single pass, so a title that
        // contains %1 or %4 is left as it is.
        const QString text = QStringLiteral("A %1★ review on %2: “%3”, %4.")
                                 .arg(QString::number(review.rating), appName(in.apps, review.appleID), review.title,
                                      country(review.territory, locale));
        lines.append(appLine(QStringLiteral("review.") + review.reviewID, Symbol::star, PaletteColor::coral, text,
                             review.appleID, AppTab::lifetime));
    }
}

void moneyChanges(const OverviewInputs& in, const QDateTime& seenAt, QList<BriefLine>& lines)
{
    for (const Finding& finding : in.findings) {
        for (const Suggestion& suggestion : finding.suggestions) {
            if (suggestion.kind != Suggestion::Kind::money)
                continue;
            // A suggestion without a progress entry or a valid time is skipped. These times are
            // exact, so only one strictly after the look counts, unlike the reviews, which are
            // compared by day.
            const auto entry = in.progress.constFind(suggestionKey(finding.appleID, suggestion.key));
            if (entry == in.progress.cend() || !entry->since.isValid() || entry->since <= seenAt)
                continue;
            lines.append(appLine(QStringLiteral("card.") + finding.appleID + suggestion.key, Symbol::receiptSlash,
                                 PaletteColor::coral,
                                 appName(in.apps, finding.appleID) + QStringLiteral(": ") + suggestion.title + u'.',
                                 finding.appleID, AppTab::suggestions));
        }
    }
}

BriefLine momentLine(const VersionMoment& moment, PaletteColor tint)
{
    return appLine(QStringLiteral("moment.") + moment.id, Symbol::rocket, tint, moment.text, moment.appleID,
                   AppTab::summary);
}

// Picks a single unseen result over all apps. One with a line beats one without, whatever their
// days; between equals the later day wins, and on the same day the first one met stays. So a
// result with a line from the 3rd is told before one without from the 10th.
std::optional<BriefLine> resultLine(const OverviewInputs& in, const QSet<QString>& seenResults,
                                    const icu::Locale& locale)
{
    struct Candidate
    {
        QString app;
        const Brain::FixResult* result;
    };
    std::optional<Candidate> best;
    // Apps in id order, so that a tie on the day tells the same result every time.
    QStringList apps = in.results.keys();
    std::sort(apps.begin(), apps.end());
    for (const QString& app : apps) {
        for (const Brain::FixResult& result : in.results[app]) {
            // This key of app, title and day has to match the form in which seenResults stores its
            // entries, or told results would come back.
            if (!result.shortText || seenResults.contains(app + u'|' + result.title + u'|' + result.day))
                continue;
            if (!best) {
                best = Candidate{app, &result};
                continue;
            }
            const bool hasLine = result.line.has_value();
            const bool bestHasLine = best->result->line.has_value();
            if ((hasLine && !bestHasLine) || (hasLine == bestHasLine && result.day > best->result->day))
                best = Candidate{app, &result};
        }
    }
    if (!best)
        return std::nullopt;
    const Brain::FixResult& result = *best->result;
    const QString when = result.version ? QStringLiteral("after ") + *result.version
                                        : QStringLiteral("since ") + screenDate(result.day, currentTime(), locale);
    return appLine(QStringLiteral("result.") + best->app + result.title + u'|' + result.day, Symbol::checkCircle,
                   PaletteColor::teal,
                   QStringLiteral("Result for %1: %2 %3.").arg(appName(in.apps, best->app), *result.shortText, when),
                   best->app, AppTab::suggestions);
}

// Tells only the first unseen milestone, in the order of the reached list. The line names no app
// to open, even when the text mentions one, so its row is disabled.
std::optional<BriefLine> milestoneLine(const OverviewInputs& in, const QSet<QString>& seen, const icu::Locale& locale)
{
    for (const Milestone& milestone : in.milestones.reached) {
        if (seen.contains(milestone.id))
            continue;
        QString text = milestone.app ? QStringLiteral("Milestone for ") + *milestone.app + QStringLiteral(": ") +
                                           milestone.title.toLower()
                                     : QStringLiteral("Milestone: ") + milestone.title;
        // A milestone with since set ends without a date; the others give the day they were
        // reached.
        text += milestone.since ? QStringLiteral(".")
                                : QStringLiteral(" on ") +
                                      screenDate(milestone.reached.value_or(QString()), currentTime(), locale) +
                                      u'.';
        return BriefLine{QStringLiteral("milestone.") + milestone.id, Symbol::flag, PaletteColor::teal, text,
                         std::nullopt, std::nullopt};
    }
    return std::nullopt;
}

} // namespace

// A day without an entry counts as 0, so gaps in the data lower the usual day and are easily
// beaten.
double dayAmount(const QString& day, const PortfolioDaily& daily, bool proceeds)
{
    const auto it = daily.constFind(day);
    if (it == daily.cend())
        return 0;
    return proceeds ? it->proceeds : double(it->downloads);
}

std::optional<QString> daySentence(const PortfolioDaily& daily, const QString& day, const QString& yesterday,
                                   const MoneyText& money, const icu::Locale& locale)
{
    const auto entry = daily.constFind(day);
    if (entry == daily.cend())
        return std::nullopt;
    const QString first = daily.firstKey();
    // Counts the days back to the first one on record. On the first day itself n is raised to 1,
    // but the loop stops at once because the day before is earlier than first, and prior stays
    // empty.
    qint64 n = dayNumber(day) - dayNumber(first);
    if (n < 2)
        n = 1;
    QStringList prior;
    // Collects the earlier days from newest to oldest, including days without an entry: from the
    // 4th back to a first day on the 1st, prior is the 3rd, 2nd and 1st. The streak and the recent
    // days both rely on this order.
    for (qint64 i = 1; i <= n; ++i) {
        const QString key = shiftDay(day, -i);
        if (key < first)
            break;
        prior.append(key);
    }
    const QStringList recent = prior.mid(0, std::min(kRecentDays, prior.size()));

    // One measure is chosen for the whole sentence. Proceeds on any recent day are enough, so a
    // day that earned nothing is still told in money if the weeks before it earned something.
    const bool moneyMode = std::any_of(recent.cbegin(), recent.cend(),
                                       [&](const QString& key) { return dayAmount(key, daily, true) > 0; }) ||
                           entry->proceeds > 0;
    const double value = dayAmount(day, daily, moneyMode);
    qsizetype streak = 0;
    // The comparison is strict, so an equal day ends the streak. It runs over the whole history,
    // not just the recent days.
    while (streak < prior.size() && dayAmount(prior[streak], daily, moneyMode) < value)
        ++streak;

    const QString label = day == yesterday ? QStringLiteral("Yesterday") : screenDate(day, currentTime(), locale);
    QString figure = groupedWholeNumber(entry->downloads, locale) + QStringLiteral(" first-time downloads");
    // Money that leaves out sales without a rate says so; with nothing converted there is no amount.
    QStringList unconverted = moneyMode ? entry->unconverted : QStringList();
    const auto leftOut = [&](const QStringList& keys) {
        for (const QString& key : keys)
            for (const QString& code : daily.value(key).unconverted)
                addUnconverted(unconverted, code);
    };
    // Reads unconverted when it is called, so it must come after every leftOut call that adds
    // codes to the list.
    const auto note = [&] {
        return unconverted.isEmpty() ? QString() : QStringLiteral(" (") + leavesOutNote(unconverted) + u')';
    };
    if (moneyMode) {
        // Zero proceeds with unconverted sales means the amount is unknown, so a dash is shown
        // instead of a misleading zero.
        const bool noAmount = entry->proceeds == 0 && !entry->unconverted.isEmpty();
        figure = (noAmount ? QStringLiteral("\u2013") : money(entry->proceeds)) + QStringLiteral(" from ") + figure;
    }

    QString comparison;
    // Beating every earlier day counts as the best yet only with at least 14 of them; a day that
    // beat all of 10 is compared with a usual day instead.
    if (streak >= kBestStreak && streak == prior.size()) {
        comparison = QStringLiteral("best day yet");
    } else if (streak >= kBestStreak) {
        // Whole weeks, rounded down: a streak of 20 days gives 2. The streak is at least 14 here,
        // so the plural always fits.
        comparison = QStringLiteral("best day in %1 weeks").arg(groupedWholeNumber(streak / 7, locale));
    } else if (prior.isEmpty()) {
        return label + QStringLiteral(": ") + figure + note() + u'.';
    } else {
        QList<double> values;
        for (const QString& key : recent)
            values.append(dayAmount(key, daily, moneyMode));
        std::sort(values.begin(), values.end());
        // The median, taking the upper of the two middle values for an even count: 1, 3, 5 and 9
        // give 5. The list can't be empty here, as prior isn't.
        const double usual = values[values.size() / 2];
        comparison = moneyMode ? QStringLiteral("a usual day is ") + money(usual)
                               : QStringLiteral("a usual day is %1 downloads").arg(qint64(roundHalfAway(usual)));
        if (moneyMode)
            leftOut(recent);
    }
    // A best day is measured against the days it beat and the one that stopped it.
    if (moneyMode && streak >= kBestStreak)
        leftOut(prior.mid(0, std::min(streak + 1, prior.size())));
    return label + QStringLiteral(": ") + figure + QStringLiteral(", ") + comparison + note() + u'.';
}

QList<BriefLine> briefLines(const OverviewInputs& in, const PortfolioDaily& daily, const OverviewSeenState& seen,
                            const QString& base, const icu::Locale& locale)
{
    const QString today = todayKey(currentTime());
    const QString yesterday = shiftDay(today, -1);
    // Holds base and locale by reference, so it must not be kept beyond this call.
    const MoneyText wholeMoney = [&](double amount) { return currencyText(base, 0, amount, locale); };
    const std::optional<QString> latest = latestDay(daily);
    QList<BriefLine> lines;

    const std::optional<QString> lookDay =
        seen.seenAt ? std::optional(dayFormatter().format(*seen.seenAt)) : std::nullopt;
    if (lookDay)
        lowReviews(in, *lookDay, locale, lines);
    if (seen.seenAt)
        moneyChanges(in, *seen.seenAt, lines);

    // The new moments are gathered once and told in two passes: those that wait on the user come
    // before the analytics and result lines, the rest after them.
    QList<const VersionMoment*> newMoments;
    for (const VersionMoment& moment : in.moments) {
        // Without markers every current moment counts as seen.
        if (seen.seenMoments && !seen.seenMoments->contains(moment.id))
            newMoments.append(&moment);
    }
    for (const VersionMoment* moment : newMoments) {
        if (moment->waitsOnYou)
            lines.append(momentLine(*moment, PaletteColor::coral));
    }

    if (lookDay) {
        for (auto it = in.analyticsOff.cbegin(); it != in.analyticsOff.cend(); ++it) {
            // Compared by day, so analytics found off on the day of the look are still told.
            if (it.value() < *lookDay)
                continue;
            lines.append(appLine(QStringLiteral("analytics.") + it.key(), Symbol::barChart, PaletteColor::coral,
                                 QStringLiteral("Store analytics are off for %1. Turn them on from its Acquisition tab.")
                                     .arg(appName(in.apps, it.key())),
                                 it.key(), AppTab::acquisition));
        }
    }

    if (seen.seenResults) {
        if (std::optional<BriefLine> line = resultLine(in, *seen.seenResults, locale))
            lines.append(*line);
    }

    for (const VersionMoment* moment : newMoments) {
        if (!moment->waitsOnYou)
            lines.append(momentLine(*moment, PaletteColor::teal));
    }

    // The day is told only when data newer than the last seen day has come in. A known reason is
    // added to the sentence and changes the icon and tint.
    if (seen.seenDay && latest && *seen.seenDay < *latest) {
        if (std::optional<QString> sentence = daySentence(daily, *latest, yesterday, wholeMoney, locale)) {
            const bool explained = in.dayWhy.has_value();
            lines.append(BriefLine{QStringLiteral("day.") + *latest, explained ? Symbol::bolt : Symbol::calendarCheck,
                                   explained ? PaletteColor::teal : PaletteColor::inkSecondary,
                                   explained ? *sentence + u' ' + *in.dayWhy : *sentence, std::nullopt,
                                   std::nullopt});
        }
    }

    if (seen.seenMilestones) {
        if (std::optional<BriefLine> line = milestoneLine(in, *seen.seenMilestones, locale))
            lines.append(*line);
    }

    // Drops lines from the end: with two reviews, one money change and two moments that wait on
    // the user, the second moment is left out.
    if (lines.size() > kMaxLines)
        lines.resize(kMaxLines);
    // With nothing to tell, one quiet line keeps the result from being empty. It adds the latest
    // day's sentence even if that day was seen before.
    if (lines.isEmpty()) {
        QString text = QStringLiteral("Nothing needs you.");
        if (latest) {
            if (std::optional<QString> sentence = daySentence(daily, *latest, yesterday, wholeMoney, locale))
                text += u' ' + *sentence;
        }
        lines.append(BriefLine{QStringLiteral("quiet"), Symbol::checkCircle, PaletteColor::teal, text, std::nullopt,
                               std::nullopt});
    }
    return lines;
}

} // namespace qf
