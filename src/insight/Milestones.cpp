/*
 * Derives milestones and goals from daily counts, converted money, ratings and reviews.
 * buildMilestones walks each kind's days in order and marks the day a running total reaches each
 * ladder level. buildGoals lists what has been reached and picks at most one money goal and one
 * trust goal to show next; moneyGoals supplies the money part from a rolling 30-day sum. Both put
 * a number or a short word at the end of each milestone id, and Milestone::number reads the number
 * back.
 */
#include "insight/Milestones.h"

#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "insight/RowGroups.h"
#include "store/DayKey.h"

#include <QMap>

#include <algorithm>
#include <array>
#include <cmath>

#include <unicode/numberformatter.h>

namespace qf {

namespace {

// The texts of one kind: raw goes into milestone ids and is parsed back by
// journeyKindFromRawValue, first is the title of level 1, and plural follows the number at other
// levels.
struct KindInfo
{
    Brain::JourneyKind kind;
    const char16_t* raw;
    const char16_t* first;
    const char16_t* plural;
};

// The rows must stand in the order of the enum's values, because info() uses the value as an
// index. Sales has no text for a first one, since its ladder starts at 10.
constexpr std::array<KindInfo, 6> kKinds{{
    {Brain::JourneyKind::downloads, u"downloads", u"First download", u"first-time downloads"},
    {Brain::JourneyKind::sales, u"sales", u"", u"sales"},
    {Brain::JourneyKind::trials, u"trials", u"First trial", u"trials started"},
    {Brain::JourneyKind::subscriptions, u"subscriptions", u"First paying subscriber", u"new paying subscribers"},
    {Brain::JourneyKind::conversions, u"conversions", u"First trial converted to paid", u"trials converted to paid"},
    {Brain::JourneyKind::reviews, u"reviews", u"First written review", u"written reviews"},
}};

const KindInfo& info(Brain::JourneyKind kind)
{
    return kKinds[static_cast<size_t>(kind)];
}

// For titles, with the locale's grouping: 25000 is "25,000" in US English. If ICU fails, the plain
// digits are used.
QString integerText(qint64 value, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto text = icu::number::NumberFormatter::withLocale(locale)
                          .precision(icu::number::Precision::integer())
                          .formatInt(value, status)
                          .toString(status);
    if (U_FAILURE(status))
        return QString::number(value);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Ids are built with this and not with integerText, so they stay the same in every locale.
QString digits(qint64 value)
{
    return QString::number(value);
}

QString zeroPlaces(const QString& code, double amount, const icu::Locale& locale)
{
    return currencyText(code, 0, amount, locale);
}

// Day keys compare as text, newest first, and a milestone without a day goes last. The stable sort
// keeps the order of insertion within a day, so money comes before trust.
void sortReachedLatestFirst(QList<Milestone>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const Milestone& a, const Milestone& b) {
        return a.reached.value_or(QString()) > b.reached.value_or(QString());
    });
}

// Step 2 to 7 of the goals: money reached in order, and the one money goal ahead.
void moneyGoals(const GoalMoney& money, const QString& prefix, const QString& base, const icu::Locale& locale,
                QList<Milestone>& reached, std::optional<Milestone>& ahead)
{
    const QHash<QString, double>& proceeds = money.proceeds;
    const QString& firstSale = money.firstSale;
    // Keys normalised by day number, so the walk visits every calendar day once.
    QMap<qint64, double> byDay;
    for (auto it = proceeds.cbegin(); it != proceeds.cend(); ++it) {
        const qint64 n = dayNumber(it.key());
        if (n != kInvalidDayNumber)
            byDay[n] += it.value();
    }
    // The first sale counts units: a sale whose money found no rate is still a sale.
    const qint64 firstSaleNumber = dayNumber(firstSale);
    // A first sale day that is missing or can't be read counts as no sale.
    const bool sold = !firstSale.isEmpty() && firstSaleNumber != kInvalidDayNumber;
    if (byDay.isEmpty() && !sold)
        return;
    if (sold) {
        Milestone first;
        first.id = prefix + QStringLiteral("first");
        first.title = QStringLiteral("First sale");
        // A day number counts from 1970-01-01, so shifting that day by it gives the key back in
        // its normal form.
        first.reached = shiftDay(u"1970-01-01", firstSaleNumber);
        // True when no converted money lies before the first sale, or when there is none at all.
        first.since = byDay.isEmpty() || firstSaleNumber <= byDay.firstKey();
        reached.append(first);
    }
    // Sales without any converted money yield the first sale and nothing more, as there is no sum
    // to measure a goal by.
    if (byDay.isEmpty())
        return;

    // Must stay ascending: the walk below moves through them once, with pointer at the lowest one
    // not yet reached.
    static constexpr std::array<qint64, 4> kThresholds{100, 1000, 5000, 10000};
    const QString firstKey = shiftDay(u"1970-01-01", byDay.firstKey());
    const qint64 span = byDay.lastKey() - byDay.firstKey();
    const auto thresholdTitle = [&](qint64 t) {
        return zeroPlaces(base, double(t), locale) + QStringLiteral(" proceeds in 30 days");
    };

    std::array<double, 30> window{}; // the last 30 days' proceeds, by index modulo 30
    double rolling = 0;
    double best = 0;
    size_t pointer = 0;
    for (qint64 i = 0; i <= span; ++i) {
        // Days without money count as 0, so the window spans 30 calendar days and not 30 days with
        // sales.
        const double amount = byDay.value(byDay.firstKey() + i, 0.0);
        rolling += amount;
        // The slot still holds the amount from 30 days ago and has to be subtracted before it is
        // overwritten. On i = 30, slot 0 gives up day 0, leaving days 1 to 30 in the sum.
        if (i >= 30)
            rolling -= window[size_t(i % 30)];
        window[size_t(i % 30)] = amount;
        if (rolling >= best)
            best = rolling;
        const QString day = shiftDay(firstKey, i);
        // A loop, because one day can pass several thresholds: a jump from 80 to 1,200 reaches
        // both 100 and 1,000. The 0.005 absorbs rounding in the sum, so 99.996 counts as 100. A
        // threshold once reached stays reached when the sum falls again.
        while (pointer < kThresholds.size() && rolling >= double(kThresholds[pointer]) - 0.005) {
            Milestone goal;
            goal.id = prefix + digits(kThresholds[pointer]);
            goal.title = thresholdTitle(kThresholds[pointer]);
            goal.reached = day;
            // Until i = 29 the window holds fewer than 30 days of the data.
            goal.since = i < 29;
            reached.append(goal);
            ++pointer;
        }
    }

    // Converted money can exist without a usable first sale day; the goal ahead is then the first
    // sale and not a threshold.
    if (!sold) {
        Milestone first;
        first.id = prefix + QStringLiteral("first");
        first.title = QStringLiteral("First sale");
        first.next = QStringLiteral("Put a price or an in-app purchase on one app.");
        ahead = first;
        return;
    }
    // The goal measures the 30 days up to the last converted day, and days after it that sold
    // count too. Sales there without a rate can only add, so the converted part is shown with what
    // it leaves out; with nothing of those days converted there is no part to show.
    QStringList leftOut;
    for (auto it = money.leftOutDays.cbegin(); it != money.leftOutDays.cend(); ++it) {
        const qint64 n = dayNumber(it.key());
        // If the last converted day is March 31, days from March 2 on count. There is no upper
        // bound, so later days whose sales all lack a rate are included.
        if (n == kInvalidDayNumber || n < byDay.lastKey() - 29)
            continue;
        for (const QString& code : it.value()) {
            if (!leftOut.contains(code))
                leftOut.append(code);
        }
    }
    std::sort(leftOut.begin(), leftOut.end());
    if (pointer >= kThresholds.size() || (!leftOut.isEmpty() && !(rolling > 0)))
        return;

    const double target = double(kThresholds[pointer]);
    // A negative sum is shown as 0, which also keeps the amount still to go from exceeding the
    // target.
    const double current = rolling > 0 ? rolling : 0;
    Milestone goal;
    goal.id = prefix + digits(kThresholds[pointer]);
    goal.title = thresholdTitle(kThresholds[pointer]);
    QString label = zeroPlaces(base, current, locale) + QStringLiteral(" of ") + zeroPlaces(base, target, locale) +
                    QStringLiteral(" in the last 30 days");
    if (!leftOut.isEmpty())
        label += QStringLiteral(" \u00b7 ") + leavesOutNote(leftOut);
    goal.progress = Milestone::Progress{current, target, label};
    // Amounts are shown without decimals, so a lead of half a unit or less is ignored. With a
    // target of 1,000 and 420 now, an earlier best of 640 is named as the one to study; without a
    // better window the text says 580 to go.
    if (best > current + 0.5) {
        goal.next = QStringLiteral("Your best 30 days so far brought ") + zeroPlaces(base, best, locale)
                    + QStringLiteral("; find what was different then.");
    } else {
        goal.next = zeroPlaces(base, target - current, locale)
                    + QStringLiteral(" to go; this is your best 30 days yet.");
    }
    ahead = goal;
}

} // namespace

// Reads the last dot-separated piece of the id: "journey.123.downloads.2500" gives 2500, while
// "money.first" gives nothing.
std::optional<qint64> Milestone::number(const Milestone& milestone)
{
    const QStringList pieces = milestone.id.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString& last = pieces.last();
    qsizetype start = 0;
    if (last.startsWith(QLatin1Char('+')) || last.startsWith(QLatin1Char('-')))
        start = 1;
    if (start >= last.size())
        return std::nullopt;
    // Only ASCII digits pass, since toLongLong on its own would also accept surrounding spaces.
    for (qsizetype i = start; i < last.size(); ++i) {
        if (last[i] < QLatin1Char('0') || last[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    // toLongLong rejects a leading "+", so read the digits and apply the sign here.
    const qint64 magnitude = last.mid(start).toLongLong(&ok);
    // Fails when the digits don't fit a qint64.
    if (!ok)
        return std::nullopt;
    return last.startsWith(QLatin1Char('-')) ? -magnitude : magnitude;
}

namespace Brain {

QString rawValue(JourneyKind kind)
{
    return QString::fromUtf16(info(kind).raw);
}

// The match is exact, including case; other text gives nothing.
std::optional<JourneyKind> journeyKindFromRawValue(QStringView text)
{
    for (const auto& entry : kKinds) {
        if (text == QStringView(entry.raw))
            return entry.kind;
    }
    return std::nullopt;
}

const QList<JourneyKind>& allJourneyKinds()
{
    // buildMilestones goes through the kinds in this order, so it is also the order of the
    // ladders.
    static const QList<JourneyKind> kinds{JourneyKind::downloads, JourneyKind::sales,
                                          JourneyKind::trials, JourneyKind::subscriptions,
                                          JourneyKind::conversions, JourneyKind::reviews};
    return kinds;
}

// Hashes the raw text, which differs for each kind, so that a kind can be the key of a QHash.
size_t qHash(JourneyKind kind, size_t seed) noexcept
{
    return ::qHash(rawValue(kind), seed);
}

} // namespace Brain

// Built once: 1, then 10, 25, 50, 100, 250, 500 and so on up to 50,000,000. Callers rely on the
// ascending order.
const QList<qint64>& ladderLevels()
{
    static const QList<qint64> levels = [] {
        QList<qint64> result{1};
        for (qint64 n = 10; n <= 10'000'000; n *= 10) {
            result.append(n);
            // Multiplying before dividing keeps this exact: 10 * 5 / 2 is 25, while 5 / 2 first
            // would give 2.
            result.append(n * 5 / 2);
            result.append(n * 5);
        }
        return result;
    }();
    return levels;
}

QString milestoneTitle(Brain::JourneyKind kind, qint64 level, const icu::Locale& locale)
{
    const KindInfo& entry = info(kind);
    if (level == 1 && kind != Brain::JourneyKind::sales)
        return QString::fromUtf16(entry.first);
    return integerText(level, locale) + QLatin1Char(' ') + QString::fromUtf16(entry.plural);
}

// Newest first, then by id. Ids within one journey are distinct, so no two milestones tie and the
// unstable sort in buildMilestones still gives one fixed order.
bool milestoneOrder(const Milestone& a, const Milestone& b)
{
    const QString dayA = a.reached.value_or(QString());
    const QString dayB = b.reached.value_or(QString());
    if (dayA != dayB)
        return dayA > dayB;
    return a.id > b.id;
}

Journey buildMilestones(const QHash<Brain::JourneyKind, DayTable>& counts, const QString& appleID,
                        const icu::Locale& locale)
{
    Journey result;
    for (const Brain::JourneyKind kind : Brain::allJourneyKinds()) {
        const auto found = counts.constFind(kind);
        if (found == counts.cend() || found->isEmpty())
            continue;
        // A copy, so that removing the first level for sales leaves the shared list alone.
        QList<qint64> levels = ladderLevels();
        if (kind == Brain::JourneyKind::sales)
            levels.removeFirst();

        QStringList days = found->keys();
        // The keys come out of a hash unordered, but a level belongs to the day the running total
        // reached it, so the days must be added oldest first.
        std::sort(days.begin(), days.end());
        Brain::JourneyLadder ladder;
        ladder.kind = kind;
        qint64 total = 0;
        qsizetype pointer = 0;
        for (const QString& day : days) {
            total += found->value(day);
            // One day can reach several levels: with 8 on the first day and 20 on the second,
            // level 1 falls on the first, 10 and 25 on the second at a total of 28, and 50 is
            // next.
            while (pointer < levels.size() && total >= levels[pointer]) {
                const qint64 level = levels[pointer];
                Milestone milestone;
                milestone.id = QStringLiteral("journey.") + appleID + QLatin1Char('.') + Brain::rawValue(kind)
                               + QLatin1Char('.') + digits(level);
                milestone.title = milestoneTitle(kind, level, locale);
                milestone.reached = day;
                result.milestones.append(milestone);
                ladder.steps.append({level, day});
                ++pointer;
            }
        }
        if (total < 1)
            continue;
        ladder.total = total;
        // Past the top level next stays unset.
        if (pointer < levels.size())
            ladder.next = levels[pointer];
        result.ladders.append(ladder);
    }
    std::sort(result.milestones.begin(), result.milestones.end(), milestoneOrder);
    return result;
}

Goals buildGoals(const GoalMoney& money, const Rows<RatingSnapshot>& ratings,
                 const Rows<CustomerReview>& reviews, const QHash<QString, QString>& names,
                 const QString& baseCurrency, const QString& today, const QString& appleID,
                 const icu::Locale& locale)
{
    QList<Milestone> reached;
    std::optional<Milestone> moneyAhead;
    // With an app the id is "money.123.1000" and without one "money.1000", so goals of one app and
    // of all apps don't share ids.
    const QString prefix = appleID.isEmpty() ? QStringLiteral("money.")
                                             : QStringLiteral("money.") + appleID + QLatin1Char('.');
    moneyGoals(money, prefix, baseCurrency, locale, reached, moneyAhead);

    auto snapshotsByApp = ratingsByApp(ratings);
    const auto reviewGroups = reviewsByApp(reviews);
    QStringList apps = snapshotsByApp.keys();
    // Adds the apps that have reviews but no rating snapshots, each once.
    for (auto it = reviewGroups.cbegin(); it != reviewGroups.cend(); ++it) {
        if (!snapshotsByApp.contains(it.key()))
            apps.append(it.key());
    }
    // The order matters for ties: offer replaces its candidate only on a higher score, so the
    // first app in this order keeps the place.
    std::sort(apps.begin(), apps.end());

    std::optional<Milestone> trustAhead;
    double keptScore = 0;
    // Keeps the candidate with the highest score across all apps. 40 of 50 ratings scores 0.8 and
    // an average of 4.0 about 0.86, while open reviews score at least 3. Unanswered reviews
    // therefore go ahead of goals like these, and the app with the most of them wins.
    const auto offer = [&](Milestone candidate, double score) {
        if (!trustAhead || score > keptScore) {
            trustAhead = std::move(candidate);
            keptScore = score;
        }
    };

    for (const QString& app : apps) {
        const QString name = names.value(app, app);
        const auto trust = [&](const QString& suffix, const QString& title) {
            Milestone m;
            m.id = QStringLiteral("trust.") + app + QLatin1Char('.') + suffix;
            m.app = name;
            m.appleID = app;
            m.title = title;
            return m;
        };

        auto snapshots = snapshotsByApp.value(app);
        if (!snapshots.empty()) {
            // Oldest first, so that back() is the latest snapshot, front() the first, and each
            // find_if below stops at the earliest day that meets its goal.
            std::stable_sort(snapshots.begin(), snapshots.end(),
                             [](const auto& a, const auto& b) { return a->day < b->day; });
            const auto& latest = *snapshots.back();
            const QString& firstDay = snapshots.front()->day;

            Milestone ratingsGoal = trust(QStringLiteral("ratings"), QStringLiteral("50 ratings"));
            const auto withCount = std::find_if(snapshots.begin(), snapshots.end(),
                                                [](const auto& s) { return s->count >= 50; });
            if (withCount != snapshots.end()) {
                ratingsGoal.reached = (*withCount)->day;
                // If the first snapshot already meets the goal, the real day may be earlier, so
                // the day is marked as since.
                ratingsGoal.since = (*withCount)->day == firstDay;
                reached.append(ratingsGoal);
            } else {
                ratingsGoal.progress = Milestone::Progress{double(latest.count), 50,
                                                           digits(latest.count) + QStringLiteral(" of 50 ratings")};
                ratingsGoal.next = QStringLiteral("Ask for a rating in the app right after something goes well.");
                offer(ratingsGoal, double(latest.count) / 50.0);
            }

            Milestone averageGoal = trust(QStringLiteral("average"), QStringLiteral("Average 4.5★"));
            // Any snapshot will do, so the goal stays reached if the average drops later. An
            // average without ratings doesn't count.
            const auto highAverage = std::find_if(snapshots.begin(), snapshots.end(), [](const auto& s) {
                return s->count >= 1 && s->average >= 4.5;
            });
            if (highAverage != snapshots.end()) {
                averageGoal.reached = (*highAverage)->day;
                averageGoal.since = (*highAverage)->day == firstDay;
                reached.append(averageGoal);
            } else {
                averageGoal.progress = Milestone::Progress{latest.average, 4.5,
                                                           oneDecimal(latest.average, locale)
                                                               + QStringLiteral("★ of 4.5★")};
                averageGoal.next =
                    QStringLiteral("Read the 1–3★ reviews for the most common complaint and fix that first.");
                // Maps averages from 1 to 4.5 onto 0 to 1; an average of 0, as with no ratings, is
                // held at 0.
                offer(averageGoal, std::max(latest.average - 1.0, 0.0) / 3.5);
            }
        }

        const auto appReviews = reviewGroups.value(app);
        if (!appReviews.empty()) {
            const qint64 total = qint64(appReviews.size());
            const qint64 open = std::count_if(appReviews.begin(), appReviews.end(),
                                              [](const auto& r) { return !r->answered; });
            Milestone answered =
                trust(QStringLiteral("answered"), QStringLiteral("Every written review answered"));
            if (open == 0) {
                // The rows here are checked only for whether they are answered, not when, so the
                // goal carries today's date and is marked as since.
                answered.reached = today;
                answered.since = true;
                reached.append(answered);
            } else {
                answered.progress = Milestone::Progress{
                    double(total - open), double(total),
                    digits(total - open) + QStringLiteral(" of ") + digits(total) + QStringLiteral(" reviews answered")};
                answered.next = QStringLiteral("Reply to ")
                                + (open == 1 ? QStringLiteral("the 1 open review")
                                             : QStringLiteral("the ") + digits(open) + QStringLiteral(" open reviews"))
                                + QStringLiteral("; Suggestions lists them.");
                // More open reviews give a higher score: 1 open scores 3, and 5 score 7.
                offer(answered, double(open) + 2.0);
            }
        }
    }

    Goals goals;
    sortReachedLatestFirst(reached);
    goals.reached = std::move(reached);
    // Money goes first when there is a goal for it, then trust; either may be absent.
    if (moneyAhead)
        goals.next.append(*moneyAhead);
    if (trustAhead)
        goals.next.append(*trustAhead);
    return goals;
}

} // namespace qf
