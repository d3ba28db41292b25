/*
 * Compares an app's subscriptions before and after a release, totals them by day, and words the
 * effect of a price increase. buildSubscriptionRows sorts day rows, events and downloads into two
 * adjoining windows, derives each table line from both, and finally drops the lines that are 0 on
 * both sides. The event tests rest on exact prefixes of the stored event text, and
 * subscriptionTotals shares the cancellation test with the table. priceIncreaseExplanation reads
 * the finished table and finds its lines by name, so a renamed title or reason there silently
 * changes or removes the sentence.
 */
#include "insight/SubscriptionRows.h"

#include "insight/DaySeries.h"
#include "insight/Formatters.h"
#include "store/DayKey.h"

#include <algorithm>
#include <array>

namespace qf {

namespace {

// rawValue indexes this table by the enum's numeric value, so the entries must stay in the
// declaration order of Group.
constexpr std::array<std::pair<SubscriptionRow::Group, QStringView>, 3> kGroups{{
    {SubscriptionRow::Group::get, u"Get them"},
    {SubscriptionRow::Group::keep, u"Keep them"},
    {SubscriptionRow::Group::result, u"Result"},
}};

// Compared whole and case-sensitively with an event's offer type.
const QString kFreeTrial = QStringLiteral("Free Trial");
constexpr double kDaysPerMonth = 30;

// A half-open span of days, start included and end excluded, with the rows that fall in it. Days
// are compared as text, which works because day keys sort in calendar order.
struct Window
{
    QString start;
    QString end; // the first day after it
    int days = 0;
    Rows<SubscriptionDay> dayRows;
    Rows<SubscriptionEvent> events;

    bool contains(const QString& day) const { return !(day < start) && day < end; }
    // Divides by the window's full length, not by the days that have data: 6 events in a 30-day
    // window are 0.2 a day even if they all fell on one day. A window of no days gives 0.
    double perDay(double count) const { return days > 0 ? count / days : 0; }
};

Window makeWindow(const QString& start, int days)
{
    Window window;
    window.start = start;
    window.end = shiftDay(start, days);
    window.days = days;
    return window;
}

bool isTrialStart(const SubscriptionEvent& event)
{
    return event.offerType == kFreeTrial && hasEventPrefix(event, u"Start");
}

bool isTrialConversion(const SubscriptionEvent& event)
{
    return event.offerType == kFreeTrial && hasEventPrefix(event, u"Paid Subscription from Introductory");
}

// Sums quantities, not rows: two matching events with quantities 3 and 2 count 5.
template <class Test> qint64 windowEventCount(const Window& window, Test test)
{
    qint64 total = 0;
    for (const auto& event : window.events) {
        if (test(*event))
            total += event->quantity;
    }
    return total;
}

// Paying subscribers on the window's first (or last) day with data.
qint64 payingSubscribers(const Window& window, bool lastDay)
{
    if (window.dayRows.empty())
        return 0;
    // Several rows can share a day, so one pass finds the earliest or latest day and a second adds
    // up all its rows. That day can lie inside the window when its edge has no data.
    QString day = window.dayRows.front()->day;
    for (const auto& row : window.dayRows)
        day = lastDay ? std::max(day, row->day) : std::min(day, row->day);
    qint64 total = 0;
    for (const auto& row : window.dayRows) {
        if (row->day == day)
            total += row->active + row->paidOffers;
    }
    return total;
}

// Conversions of the trials that started in the window, whenever they paid.
qint64 trialConversions(const Window& window, const Rows<SubscriptionEvent>& allEvents)
{
    qint64 total = 0;
    for (const auto& event : allEvents) {
        // Tests the day the trial began, not the day of the event. A trial begun in the before
        // window and paid in the after window therefore counts for the before side, which is why
        // all events are scanned and not just the window's own.
        if (isTrialConversion(*event) && window.contains(event->originalStart))
            total += event->quantity;
    }
    return total;
}

// `unconverted` gains the codes of the amounts that found no rate.
double mrrAtWindowEnd(const Window& window, const FX::RateTable& table, QSet<QString>& unconverted)
{
    if (window.dayRows.empty())
        return 0;
    // Monthly proceeds are a level, not a flow, so only the latest day with data counts; adding up
    // days would multiply the figure.
    QString last = window.dayRows.front()->day;
    for (const auto& row : window.dayRows)
        last = std::max(last, row->day);
    double total = 0;
    for (const auto& row : window.dayRows) {
        if (row->day != last)
            continue;
        // The rate is looked up for the day the amounts belong to. An amount without one is left
        // out of the total and reported by its currency code.
        if (const auto amount = FX::convert(row->monthlyProceeds, row->currency, last, table))
            total += *amount;
        else
            unconverted.insert(row->currency.trimmed().toUpper());
    }
    return total;
}

// A denominator that is 0, negative or NaN gives 0, so a side without a base shows 0 and not
// infinity.
double ratio(double numerator, double denominator)
{
    return denominator > 0 ? numerator / denominator : 0;
}

} // namespace

QString rawValue(SubscriptionRow::Group group)
{
    return kGroups[static_cast<std::size_t>(group)].second.toString();
}

// The match is exact, case included; other text gives nullopt.
std::optional<SubscriptionRow::Group> subscriptionGroupFromRawValue(QStringView text)
{
    for (const auto& [group, raw] : kGroups) {
        if (text == raw)
            return group;
    }
    return std::nullopt;
}

const QList<SubscriptionRow::Group>& allSubscriptionGroups()
{
    static const QList<SubscriptionRow::Group> all{SubscriptionRow::Group::get, SubscriptionRow::Group::keep,
                                                   SubscriptionRow::Group::result};
    return all;
}

// Hashes the display text. The leading :: is needed because the qHash overloads of this namespace
// hide Qt's global ones.
size_t qHash(SubscriptionRow::Group group, size_t seed) noexcept
{
    return ::qHash(rawValue(group), seed);
}

size_t qHash(SubscriptionRow::Format format, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(format), seed);
}

bool hasEventPrefix(const SubscriptionEvent& event, QStringView prefix)
{
    return event.event.startsWith(prefix);
}

// The second prefix also covers "Paid Subscription from Introductory", so a converted free trial
// counts here as well as in the trial conversion line.
bool isNewPaidEvent(const SubscriptionEvent& event)
{
    return hasEventPrefix(event, u"Subscribe") || hasEventPrefix(event, u"Paid Subscription from");
}

bool isCancelEvent(const SubscriptionEvent& event)
{
    return hasEventPrefix(event, u"Cancel");
}

// The reason must match in full, while the event text needs only its prefix.
bool isCancelForReason(const SubscriptionEvent& event, const QString& reason)
{
    return isCancelEvent(event) && event.reason == reason;
}

// Splits the input into windows first and then adds lines in display order: get, keep, result. The
// two ratios per trial, the churn and the MRR line are added only when there is a base or a rate
// table for them.
QList<SubscriptionRow> buildSubscriptionRows(const Rows<SubscriptionDay>& days,
                                             const Rows<SubscriptionEvent>& events, const QString& liveDay,
                                             int beforeDays, int afterDays, const DayTable& downloads,
                                             const FX::RateTable* table)
{
    if (afterDays <= 0)
        return {};
    // The windows meet at liveDay, which belongs to the after window. With beforeDays 7 and
    // afterDays 3 they hold the seven days up to the eve of liveDay, then liveDay and the two days
    // following. With beforeDays 0 the before window holds no day and its rates are 0.
    Window before = makeWindow(shiftDay(liveDay, -beforeDays), beforeDays);
    Window after = makeWindow(liveDay, afterDays);
    // A live day that is not a day key gives windows no day lies in.
    if (before.start.isEmpty() || after.start.isEmpty())
        return {};

    for (const auto& row : days) {
        if (before.contains(row->day))
            before.dayRows.push_back(row);
        else if (after.contains(row->day))
            after.dayRows.push_back(row);
    }
    for (const auto& event : events) {
        if (before.contains(event->day))
            before.events.push_back(event);
        else if (after.contains(event->day))
            after.events.push_back(event);
    }
    // Downloads don't count here: an app with downloads but no subscription data gets no table.
    if (before.dayRows.empty() && after.dayRows.empty() && before.events.empty() && after.events.empty())
        return {};

    double downloadsBefore = 0;
    double downloadsAfter = 0;
    for (auto it = downloads.cbegin(); it != downloads.cend(); ++it) {
        if (before.contains(it.key()))
            downloadsBefore += static_cast<double>(it.value());
        else if (after.contains(it.key()))
            downloadsAfter += static_cast<double>(it.value());
    }

    using Format = SubscriptionRow::Format;
    using Group = SubscriptionRow::Group;
    QList<SubscriptionRow> rows;
    const auto add = [&rows](QString name, double b, double a, Format format, Group group, bool goodWhenUp,
                             bool indent = false) {
        rows.append(SubscriptionRow{std::move(name), b, a, format, indent, group, goodWhenUp});
    };
    // Runs the same test over both windows and scales each by its own length, so windows of
    // different lengths stay comparable.
    const auto perDayRow = [&](const QString& name, Group group, bool goodWhenUp, auto test,
                               bool indent = false) {
        add(name, before.perDay(double(windowEventCount(before, test))),
            after.perDay(double(windowEventCount(after, test))), Format::number, group, goodWhenUp, indent);
    };

    add(QStringLiteral("Downloads a day"), before.perDay(downloadsBefore), after.perDay(downloadsAfter),
        Format::number, Group::get, true);
    perDayRow(QStringLiteral("Trial starts a day"), Group::get, true, isTrialStart);

    // Totals rather than daily rates: in the ratios below both terms come from the same window, so
    // its length cancels out.
    const double trialsBefore = double(windowEventCount(before, isTrialStart));
    const double trialsAfter = double(windowEventCount(after, isTrialStart));
    // One side with trials is enough for these lines; the other side then shows 0 through ratio.
    if (trialsBefore > 0 || trialsAfter > 0) {
        if (downloadsBefore > 0 || downloadsAfter > 0) {
            add(QStringLiteral("Trial starts per download"), ratio(trialsBefore, downloadsBefore),
                ratio(trialsAfter, downloadsAfter), Format::percent, Group::get, true);
        }
        // Takes the full event list, so conversions outside both windows still reach the window
        // their trial started in. A recent after window can read low because its trials may not
        // have ended yet.
        add(QStringLiteral("Trial → paid"), ratio(double(trialConversions(before, events)), trialsBefore),
            ratio(double(trialConversions(after, events)), trialsAfter), Format::percent, Group::get, true);
    }
    perDayRow(QStringLiteral("New paid subscriptions a day"), Group::get, true, isNewPaidEvent);

    const double cancelsBefore = before.perDay(double(windowEventCount(before, isCancelEvent)));
    const double cancelsAfter = after.perDay(double(windowEventCount(after, isCancelEvent)));
    add(QStringLiteral("Cancellations a day"), cancelsBefore, cancelsAfter, Format::number, Group::keep,
        false);

    // Reasons are gathered from all events, also those outside both windows. A reason seen only
    // outside gives 0 on both sides and goes with the other empty lines at the end.
    QStringList reasons;
    for (const auto& event : events) {
        if (isCancelEvent(*event) && !event->reason.isEmpty() && !reasons.contains(event->reason))
            reasons.append(event->reason);
    }
    // Sorting makes the order of the indented lines independent of the order of the events.
    std::sort(reasons.begin(), reasons.end(),
              [](const QString& a, const QString& b) { return plainTextLess(a, b); });
    for (const QString& reason : reasons) {
        // The test holds a reference to reason, which is enough because perDayRow uses it up
        // before the loop moves on.
        perDayRow(
            reason, Group::keep, false,
            [&reason](const SubscriptionEvent& e) { return isCancelForReason(e, reason); }, true);
    }

    // Churn is measured against the subscribers at the start of each window, before its
    // cancellations wear them down. With 2 cancellations a day and 300 paying at first, it is 30 *
    // 2 / 300 = 0.2, or 20%.
    const double payingFirstBefore = double(payingSubscribers(before, false));
    const double payingFirstAfter = double(payingSubscribers(after, false));
    if (payingFirstBefore > 0 || payingFirstAfter > 0) {
        add(QStringLiteral("Monthly churn"), ratio(kDaysPerMonth * cancelsBefore, payingFirstBefore),
            ratio(kDaysPerMonth * cancelsAfter, payingFirstAfter), Format::percent, Group::keep, false);
    }

    perDayRow(QStringLiteral("Billing retry entries a day"), Group::keep, false,
              [](const SubscriptionEvent& e) { return hasEventPrefix(e, u"Billing Retry from"); });
    perDayRow(QStringLiteral("Grace period entries a day"), Group::keep, false,
              [](const SubscriptionEvent& e) { return hasEventPrefix(e, u"Grace Period from"); });
    perDayRow(QStringLiteral("Refunds a day"), Group::keep, false,
              [](const SubscriptionEvent& e) { return hasEventPrefix(e, u"Refund"); });

    add(QStringLiteral("Paying subscribers at the end"), double(payingSubscribers(before, true)),
        double(payingSubscribers(after, true)), Format::number, Group::result, true);
    if (table) {
        // Both sides add to one set, so the line names a currency that lacked a rate in either
        // window.
        QSet<QString> leftOut;
        add(QStringLiteral("MRR at the end"), mrrAtWindowEnd(before, *table, leftOut),
            mrrAtWindowEnd(after, *table, leftOut), Format::money, Group::result, true);
        // rows.last() is the MRR line only while nothing is added after it. The set has no fixed
        // order, hence the sort.
        rows.last().unconverted = QStringList(leftOut.cbegin(), leftOut.cend());
        std::sort(rows.last().unconverted.begin(), rows.last().unconverted.end());
    }

    // A NaN is not 0, so such a row stays.
    rows.removeIf([](const SubscriptionRow& row) { return row.before == 0 && row.after == 0; });
    return rows;
}

// Accumulates with +=, so several rows for one app and day add up. Only cancellations are taken
// from the events.
QHash<QString, SubscriptionSeries> subscriptionTotals(const Rows<SubscriptionDay>& days,
                                                      const Rows<SubscriptionEvent>& events)
{
    QHash<QString, SubscriptionSeries> result;
    // Many rows share a day, so each key is parsed once. A failed parse is remembered too, as
    // nullopt.
    QHash<QString, std::optional<QDateTime>> dates;
    const auto dateOf = [&dates](const QString& key) {
        auto it = dates.find(key);
        if (it == dates.end())
            it = dates.insert(key, dayFormatter().parse(key));
        return it.value();
    };
    for (const auto& row : days) {
        if (const std::optional<QDateTime> date = dateOf(row->day))
            result[row->appleID][*date].paying += row->active + row->paidOffers;
    }
    for (const auto& event : events) {
        if (!isCancelEvent(*event))
            continue;
        if (const std::optional<QDateTime> date = dateOf(event->day))
            result[event->appleID][*date].cancellations += event->quantity;
    }
    return result;
}

std::optional<QString> priceIncreaseExplanation(const QList<SubscriptionRow>& rows,
                                                const std::optional<BeforeAfter<double>>& proceeds,
                                                const std::function<QString(double)>& money,
                                                const icu::Locale& locale)
{
    // Written as negated comparisons so that a NaN also ends here. A before value of 0 is refused
    // because the rise is divided by it.
    if (!proceeds || !(proceeds->before > 0) || !(proceeds->before < proceeds->after))
        return std::nullopt;
    const auto reason = std::find_if(rows.cbegin(), rows.cend(), [](const SubscriptionRow& row) {
        // The indent flag marks a cancellation reason, so a fixed title with the same text would
        // not match. A reason that was 0 on both sides has no line, and then there is no sentence.
        return row.indent && row.name == u"Price increase";
    });
    if (reason == rows.cend() || !(reason->after > reason->before))
        return std::nullopt;

    // Proceeds going from 40 to 50 a day give (50 - 40) / 40 = 0.25, a rise of 25%.
    const QString rise = wholePercent((proceeds->after - proceeds->before) / proceeds->before, locale);
    const auto [before, after] = decimalPair(reason->before, reason->after, locale);
    const QString clause =
        QStringLiteral("cancellations over the price went from ") + before + QStringLiteral(" to ") + after +
        QStringLiteral(" a day");

    const auto mrr = std::find_if(rows.cbegin(), rows.cend(),
                                  [](const SubscriptionRow& row) { return row.name == u"MRR at the end"; });
    // MRR that leaves subscriptions without a rate out is no measure of the base.
    if (mrr != rows.cend() && mrr->unconverted.isEmpty() && mrr->after < mrr->before && mrr->before > 0 && money) {
        // The fall is stated as a positive share: MRR going from 200 to 150 gives 0.25. The table
        // may have no MRR line at all, in which case the plainer sentence below is used.
        return QStringLiteral("Proceeds a day rose ") + rise + QStringLiteral(", but MRR fell ") +
               wholePercent((mrr->before - mrr->after) / mrr->before, locale) + QStringLiteral(" (") +
               money(mrr->before) + QStringLiteral(" → ") + money(mrr->after) + QStringLiteral(") as ") +
               clause + QStringLiteral(": today's cash hides a shrinking base.");
    }
    return QStringLiteral("Proceeds a day rose ") + rise + QStringLiteral(" while ") + clause +
           QStringLiteral(": fewer subscribers now pay more.");
}

} // namespace qf
