/*
 * Fetches the reviews of an app together with their replies and turns each usable one into a
 * CustomerReview row in the caller's context. Replies come as separate included resources, so they
 * are indexed by id first and each review finds its own through its relationship link. Dates rest
 * on isoDate(), with fractional seconds split off beforehand and added back afterwards. A review
 * without a readable date or an integral rating gets no row but still counts in the result.
 */
#include "sync/CustomerReviews.h"

#include "connect/ASCClient.h"
#include "connect/JsonReaders.h"
#include "store/DayKey.h"
#include "store/Entities.h"
#include "store/ModelContext.h"
#include "platform/RegionCodes.h"

#include <QHash>
#include <QJsonObject>
#include <QUrl>

#include <cmath>
#include <exception>

namespace qf {

namespace {

constexpr qsizetype kSecondsEnd = 19; // length of yyyy-MM-ddTHH:mm:ss

// "rating" must be an integral JSON number; 4.5 or "4" is no rating.
std::optional<qint64> integralNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The upper bound is exclusive because 2^63 is one more than the largest qint64, while -2^63
    // still fits. Converting a double outside this range would be undefined behaviour. NaN is
    // turned away too, since it never equals its own truncation.
    if (number != std::trunc(number) || number < -limit || number >= limit)
        return std::nullopt;
    return qint64(number);
}

std::optional<QDateTime> creationInstant(const QJsonValue& createdDate)
{
    // The second reading only adds the form with fractional seconds; other text goes back to
    // isoDate() and fails again.
    if (auto strict = isoDate(createdDate))
        return strict;
    return lenientIsoDate(createdDate);
}

// Reply attributes by reply id; of two replies with one id the first is kept.
QHash<QString, QJsonObject> replyTable(const QList<QJsonObject>& included)
{
    QHash<QString, QJsonObject> replies;
    for (const QJsonObject& resource : included) {
        if (jsonString(resource.value(QLatin1String("type"))) != u"customerReviewResponses")
            continue;
        const QString id = jsonString(resource.value(QLatin1String("id")));
        if (!replies.contains(id))
            replies.insert(id, jsonAttributes(resource));
    }
    return replies;
}

// The review's reply link: the id of relationships.response.data (or "") when data is an
// object; nothing when any level is absent or of another kind.
std::optional<QString> replyLink(const QJsonObject& review)
{
    const QJsonValue relationships = review.value(QLatin1String("relationships"));
    if (!relationships.isObject())
        return std::nullopt;
    const QJsonValue response = relationships.toObject().value(QLatin1String("response"));
    if (!response.isObject())
        return std::nullopt;
    const QJsonValue data = response.toObject().value(QLatin1String("data"));
    if (!data.isObject())
        return std::nullopt;
    return jsonString(data.toObject().value(QLatin1String("id")));
}

} // namespace

std::optional<QDateTime> lenientIsoDate(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // Index 19 is the place right after the seconds. Without a "." there, the text has no fraction
    // to split off and isoDate() decides alone.
    if (text.size() <= kSecondsEnd || text[kSecondsEnd] != u'.')
        return isoDate(value);

    // For "2024-05-08T01:00:00.123Z" `end` stops at 23, the "Z". The fraction is then "123", and
    // isoDate() gets "2024-05-08T01:00:00Z".
    qsizetype end = kSecondsEnd + 1;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
        ++end;
    const QStringView fraction = QStringView(text).mid(kSecondsEnd + 1, end - kSecondsEnd - 1);
    // A bare "." as in "01:00:00.Z" is refused here; once the dot was cut out, the rest would read
    // as a valid time.
    if (fraction.isEmpty())
        return std::nullopt;
    // Whatever follows the fraction must be the zone isoDate() reads.
    const auto whole = isoDate(QJsonValue(text.left(kSecondsEnd) + text.mid(end)));
    if (!whole)
        return std::nullopt;
    // Padding on the right gives a short fraction its true value: "5" becomes "500", half a
    // second. Digits after the third are cut, not rounded, so "1239" gives 123.
    const int milliseconds = fraction.left(3).toString().leftJustified(3, u'0').toInt();
    return whole->addMSecs(milliseconds);
}

std::optional<qint64> fetchCustomerReviews(const QString& appleID, const ASCClient& client, ModelContext& context,
                                           bool firstPageOnly)
{
    ASCClient::Documents documents;
    try {
        documents = client.getAll(QStringLiteral("/v1/apps/") + QString::fromLatin1(QUrl::toPercentEncoding(appleID))
                                      + QStringLiteral("/customerReviews?limit=200&sort=-createdDate&include=response"),
                                  !firstPageOnly);
    } catch (const std::exception&) {
        // Reviews are one part of a sync: the caller notes the missing count and goes on.
        return std::nullopt;
    }

    const QHash<QString, QJsonObject> replies = replyTable(documents.included);
    for (const QJsonObject& review : documents.data) {
        const QJsonObject attributes = jsonAttributes(review);
        const std::optional<QDateTime> created = creationInstant(attributes.value(QLatin1String("createdDate")));
        if (!created)
            continue;
        const std::optional<qint64> rating = integralNumber(attributes.value(QLatin1String("rating")));
        if (!rating)
            continue;

        const std::optional<QString> link = replyLink(review);
        // The end iterator stands for both a review without a link and a link whose reply was not
        // among the included resources.
        const auto reply = link ? replies.constFind(*link) : replies.constEnd();
        const bool found = reply != replies.constEnd();

        auto row = std::make_shared<CustomerReview>(
            jsonString(review.value(QLatin1String("id"))), appleID, dayFormatter().format(*created), *rating,
            twoLetterRegionCode(jsonString(attributes.value(QLatin1String("territory")))),
            jsonString(attributes.value(QLatin1String("title"))), jsonString(attributes.value(QLatin1String("body"))));
        // Answered depends on the link alone, so a review whose linked reply was not delivered
        // counts as answered but has no reply text.
        row->answered = link.has_value();
        row->reply = found ? std::optional<QString>(jsonString(reply->value(QLatin1String("responseBody"))))
                           : std::nullopt;
        if (found) {
            // An unreadable modification date leaves only replyDay unset; the reply text and the
            // pending flag are still filled in.
            if (auto modified = lenientIsoDate(reply->value(QLatin1String("lastModifiedDate"))))
                row->replyDay = dayFormatter().format(*modified);
        }
        row->replyPending = found && jsonString(reply->value(QLatin1String("state"))) == u"PENDING_PUBLISH";
        context.insert(std::move(row));
    }
    // With 200 reviews received and 3 skipped this is 200. An app without reviews gives 0, which
    // callers can tell from a failed read.
    return documents.data.size();
}

} // namespace qf
