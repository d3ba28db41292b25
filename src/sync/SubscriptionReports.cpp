/*
 * Downloads two reports per day, one of subscription events and one of subscriber counts, and
 * folds their lines into grouped rows that are saved day by day. The fetch function picks the day
 * to resume from, then requests each report, hands its text to the matching parser and inserts the
 * rows that come back. Both parsers work alike: they check the required columns, build a key from
 * cleaned-up fields and add a line's numbers to the row already made for that key. They take plain
 * text and touch no store, so inserting and saving stay with the fetch function.
 */
#include "sync/SubscriptionReports.h"

#include "connect/ASCClient.h"
#include "connect/ASCError.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"
#include "sync/ReportDays.h"
#include "sync/ReportTable.h"
#include "sync/SyncText.h"

#include <limits>
#include <optional>

namespace qf {

namespace {

const QString kAppAppleID = QStringLiteral("App Apple ID");
const QString kSubscriptionAppleID = QStringLiteral("Subscription Apple ID");
const QString kSubscriptionName = QStringLiteral("Subscription Name");
const QString kCountry = QStringLiteral("Country");

// Runs of white space become one space; none is left at either end.
QString inWords(const QString& text)
{
    return text.simplified();
}

// A known prefix in its canonical spelling, the rest of the event as written.
QString canonicalEvent(const QString& event)
{
    // The first match wins, so a longer prefix has to stand before one it begins with. With "Paid
    // Subscription from" first, "paid subscription from introductory price" would keep its
    // lower-case "introductory" and form a group of its own.
    static const QStringList prefixes = {
        QStringLiteral("Paid Subscription from Introductory"),
        QStringLiteral("Paid Subscription from"),
        QStringLiteral("Grace Period from"),
        QStringLiteral("Billing Retry from"),
        QStringLiteral("Subscribe"),
        QStringLiteral("Cancel"),
        QStringLiteral("Start"),
    };
    const QString lower = event.toLower();
    for (const QString& prefix : prefixes) {
        // The matched part is as long as the prefix, so mid() leaves just the tail: "CANCEL now"
        // gives "Cancel now".
        if (lower.startsWith(prefix.toLower()))
            return prefix + event.mid(prefix.size());
    }
    return event;
}

// Unlike an event, a reason has to match as a whole, ignoring case: "price INCREASE" becomes
// "Price increase", while an unknown or empty reason comes back as written. White space has to be
// collapsed beforehand, since a doubled space would prevent the match.
QString canonicalReason(const QString& reason)
{
    static const QStringList reasons = {
        QStringLiteral("Billing issue"), QStringLiteral("Price increase"), QStringLiteral("Canceled"),
        QStringLiteral("Removed from Sale"), QStringLiteral("Other"),
    };
    const QString lower = reason.toLower();
    for (const QString& known : reasons) {
        if (lower == known.toLower())
            return known;
    }
    return reason;
}

QString canonicalOfferType(const QString& offerType)
{
    static const QString freeTrial = QStringLiteral("Free Trial");
    return offerType.toLower() == freeTrial.toLower() ? freeTrial : offerType;
}

// Lines that agree in all these fields are added into one row. The fields hold normalised values,
// so lines that differ only in the letter case of a known event or in the padding of the start
// date still meet in one group.
struct EventKey
{
    QString appleID, subscription, event, reason, offerType, originalStart, country;
    friend bool operator==(const EventKey&, const EventKey&) = default;
};

// Covers the same fields as the equality above. Hashing something equality ignores would let equal
// keys miss each other and split a group.
size_t qHash(const EventKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.appleID, k.subscription, k.event, k.reason, k.offerType, k.originalStart, k.country);
}

// Price and duration are not part of the key, so lines that differ in them can share a row. The
// currency is, because proceeds in two currencies cannot be added.
struct SubscriberKey
{
    QString appleID, subscription, country, currency;
    friend bool operator==(const SubscriberKey&, const SubscriberKey&) = default;
};

size_t qHash(const SubscriberKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.appleID, k.subscription, k.country, k.currency);
}

bool hasColumns(const ReportColumns& table, std::initializer_list<QString> names)
{
    for (const QString& name : names) {
        if (!table.columnIndex.contains(name))
            return false;
    }
    return true;
}

// Stops at the nearest limit, as signed overflow is undefined in C++. A sum can only overflow when
// both values have the same sign, so the sign of b alone tells which limit was passed: the maximum
// plus 1 stays the maximum.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// Compares with '0' to '9' directly because QChar::isDigit also accepts the digits of other
// scripts. Empty text does not count as digits.
bool isAsciiDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !text.isEmpty();
}

// App Store Connect's answer for an account that has never sold a subscription.
bool isNoSubscriptionsRefusal(const ASCError& error)
{
    // Both the status and the wording have to match; a 400 with another message is an ordinary
    // failure, which fetchSubscriptionReports throws on.
    return error.code == 400 && error.message.contains(QStringLiteral("vendor number"));
}

} // namespace

// Built on first use and returned by reference, like the four lists below, so that summing a line
// does not rebuild them.
const QStringList& standardColumns()
{
    static const QStringList names = {QStringLiteral("Active Standard Price Subscriptions")};
    return names;
}

const QStringList& freeTrialColumns()
{
    static const QStringList names = {
        QStringLiteral("Active Free Trial Introductory Offer Subscriptions"),
        QStringLiteral("Free Trial Promotional Offer Subscriptions"),
        QStringLiteral("Free Trial Offer Code Subscriptions"),
        QStringLiteral("Free Trial Win-Back Offers"),
    };
    return names;
}

// These counts join the standard ones in the paying total of parseSubscriptionDays, so moving a
// name between this list and the free trial list changes the monthly proceeds.
const QStringList& paidOfferColumns()
{
    // The second name really has a lower-case "as".
    static const QStringList names = {
        QStringLiteral("Active Pay Up Front Introductory Offer Subscriptions"),
        QStringLiteral("Active Pay as You Go Introductory Offer Subscriptions"),
        QStringLiteral("Pay Up Front Promotional Offer Subscriptions"),
        QStringLiteral("Pay As You Go Promotional Offer Subscriptions"),
        QStringLiteral("Pay Up Front Offer Code Subscriptions"),
        QStringLiteral("Pay As You Go Offer Code Subscriptions"),
        QStringLiteral("Pay Up Front Win-Back Offers"),
        QStringLiteral("Pay As You Go Win-Back Offers"),
    };
    return names;
}

const QStringList& billingRetryColumns()
{
    static const QStringList names = {QStringLiteral("Billing Retry")};
    return names;
}

const QStringList& gracePeriodColumns()
{
    static const QStringList names = {QStringLiteral("Grace Period")};
    return names;
}

qint64 sumReportColumns(const QStringList& row, const QStringList& names,
                        const QHash<QString, qsizetype>& columnIndex)
{
    qint64 sum = 0;
    for (const QString& name : names)
        sum = saturatingAdd(sum, readWholeNumber(reportField(row, name, columnIndex)).value_or(0));
    return sum;
}

// Takes the number from the first piece and the unit from the last, matching only the start of the
// unit so that singular and plural both fit. "7 Days" gives 7 * 12 / 365, about 0.23, "1 Year"
// gives 12, and "3 Months" falls through to 3. Empty text counts as one month, and a first piece
// that is not a number counts as 1 of its unit.
double durationInMonths(const QString& text)
{
    const QStringList pieces = text.split(u' ', Qt::SkipEmptyParts);
    const double n = pieces.isEmpty() ? 1 : readDecimalNumber(pieces.first()).value_or(1);
    const QString unit = pieces.isEmpty() ? QString() : pieces.last().toLower();
    if (unit.startsWith(u"day"))
        return n * 12 / 365;
    if (unit.startsWith(u"week"))
        return n * 12 / 52;
    if (unit.startsWith(u"year"))
        return n * 12;
    return n;
}

// For example, "3/7/2024" gives "2024-03-07".
QString slashDateToDayKey(const QString& text)
{
    const QStringList pieces = text.split(u'/', Qt::SkipEmptyParts);
    // Empty pieces were dropped before this count, so "3//2024" has two pieces and comes back as
    // it is.
    if (pieces.size() != 3)
        return text;
    const QString& month = pieces[0];
    const QString& day = pieces[1];
    const QString& year = pieces[2];
    // Padded, the key sorts and compares like every other day key.
    if (isAsciiDigits(month) && isAsciiDigits(day) && isAsciiDigits(year))
        return year + u'-' + month.rightJustified(2, u'0') + u'-' + day.rightJustified(2, u'0');
    return year + u'-' + month + u'-' + day;
}

std::vector<std::shared_ptr<SubscriptionEvent>> parseSubscriptionEvents(QStringView text, const QString& day)
{
    std::vector<std::shared_ptr<SubscriptionEvent>> rows;
    const ReportColumns table = readReportColumns(text);
    // Only these four columns are required; a report that lacks the reason, offer type, start
    // date, name or country column is still parsed.
    if (!hasColumns(table, {kAppAppleID, kSubscriptionAppleID, QStringLiteral("Event"), QStringLiteral("Quantity")}))
        return rows;
    const auto& index = table.columnIndex;

    QHash<EventKey, std::size_t> groups;
    for (const QStringList& row : table.rows) {
        EventKey key{
            reportField(row, kAppAppleID, index),
            reportField(row, kSubscriptionAppleID, index),
            canonicalEvent(inWords(reportField(row, QStringLiteral("Event"), index))),
            canonicalReason(inWords(reportField(row, QStringLiteral("Cancellation Reason"), index))),
            canonicalOfferType(inWords(reportField(row, QStringLiteral("Subscription Offer Type"), index))),
            slashDateToDayKey(reportField(row, QStringLiteral("Original Start Date"), index)),
            reportField(row, kCountry, index),
        };
        // A quantity that cannot be read counts as 0, but its line still opens a group, so a row
        // with quantity 0 is possible.
        const qint64 quantity = readWholeNumber(reportField(row, QStringLiteral("Quantity"), index)).value_or(0);

        const auto found = groups.constFind(key);
        if (found != groups.cend()) {
            SubscriptionEvent& group = *rows[*found];
            group.quantity = saturatingAdd(group.quantity, quantity);
            continue;
        }
        // The size before push_back is the index the new row will get, so this insert has to come
        // first. The subscription name is not in the key; the first line of a group supplies it.
        groups.insert(key, rows.size());
        rows.push_back(std::make_shared<SubscriptionEvent>(
            key.appleID, day, key.subscription, reportField(row, kSubscriptionName, index), key.event, key.reason,
            key.offerType, key.originalStart, key.country, quantity));
    }
    return rows;
}

std::vector<std::shared_ptr<SubscriptionDay>> parseSubscriptionDays(QStringView text, const QString& day)
{
    std::vector<std::shared_ptr<SubscriptionDay>> rows;
    const ReportColumns table = readReportColumns(text);
    if (!hasColumns(table, {kAppAppleID, kSubscriptionAppleID}))
        return rows;
    const auto& index = table.columnIndex;

    QHash<SubscriberKey, std::size_t> groups;
    for (const QStringList& row : table.rows) {
        // The currency is trimmed and upper-cased so that "usd " and "USD" fall into one group.
        const SubscriberKey key{
            reportField(row, kAppAppleID, index),
            reportField(row, kSubscriptionAppleID, index),
            reportField(row, kCountry, index),
            reportField(row, QStringLiteral("Proceeds Currency"), index).trimmed().toUpper(),
        };
        const qint64 active = sumReportColumns(row, standardColumns(), index);
        const qint64 trials = sumReportColumns(row, freeTrialColumns(), index);
        const qint64 paidOffers = sumReportColumns(row, paidOfferColumns(), index);
        // Converted before adding, so two huge counts cannot overflow. Trials are left out and
        // therefore add nothing to the proceeds.
        const double paying = double(active) + double(paidOffers);
        const double price = readDecimalNumber(reportField(row, QStringLiteral("Developer Proceeds"), index)).value_or(0);
        const double months = durationInMonths(reportField(row, QStringLiteral("Standard Subscription Duration"), index));

        auto found = groups.constFind(key);
        // A new row starts at zero and then takes the same additions as a known one, so the first
        // line of a group needs no separate path.
        if (found == groups.cend()) {
            found = groups.insert(key, rows.size());
            rows.push_back(std::make_shared<SubscriptionDay>(key.appleID, day, key.subscription,
                                                             reportField(row, kSubscriptionName, index), key.country,
                                                             key.currency, 0, 0, 0, 0, 0, 0.0));
        }
        SubscriptionDay& group = *rows[*found];
        group.active = saturatingAdd(group.active, active);
        group.trials = saturatingAdd(group.trials, trials);
        group.paidOffers = saturatingAdd(group.paidOffers, paidOffers);
        group.billingRetry = saturatingAdd(group.billingRetry, sumReportColumns(row, billingRetryColumns(), index));
        group.gracePeriod = saturatingAdd(group.gracePeriod, sumReportColumns(row, gracePeriodColumns(), index));
        // Spreads one line's proceeds over its duration: a price of 30 with 2 active and 1 paid
        // offer at "1 Year" adds 30 * 3 / 12 = 7.5. This is worked out per line because price and
        // duration may differ within the group.
        group.monthlyProceeds += price * paying / months;
    }
    return rows;
}

bool fetchSubscriptionReports(const ASCClient& client, ModelContext& context, const ProgressCallback& progress)
{
    const std::optional<QString> latest =
        laterDay(latestDay(&SubscriptionEvent::day, context), latestDay(&SubscriptionDay::day, context));

    return walkReportDays(latest, [&](const QString& day, double fraction) {
        if (progress)
            progress(3, QStringLiteral("Subscriptions · ") + dayLabel(day), fraction);
        try {
            // A result without a value adds no rows, and the day still goes on to the second
            // request and the save.
            const std::optional<QString> events = client.salesReport(
                QStringLiteral("SUBSCRIPTION_EVENT"), QStringLiteral("SUMMARY"), QStringLiteral("DAILY"),
                QStringLiteral("1_3"), day);
            if (events) {
                for (auto& row : parseSubscriptionEvents(*events, day))
                    context.insert(std::move(row));
            }
            const std::optional<QString> subscribers = client.salesReport(
                QStringLiteral("SUBSCRIPTION"), QStringLiteral("SUMMARY"), QStringLiteral("DAILY"),
                QStringLiteral("1_3"), day);
            if (subscribers) {
                for (auto& row : parseSubscriptionDays(*subscribers, day))
                    context.insert(std::move(row));
            }
        } catch (const ASCError& error) {
            if (isNoSubscriptionsRefusal(error))
                return false;
            throw;
        }
        // Reached only when both requests went through, so a day is not saved here with its events
        // alone. It stands outside the try block, so an error from saving is never taken for the
        // refusal above.
        context.save();
        return true;
    });
}

} // namespace qf
