/*
 * Answers from the synced reviews in the local store and returns counts beside a capped list of
 * rows. The app, rating and territory filters go into the query, so they shape both the counts and
 * the list. The unanswered_only filter, the newest-first order and the limit come afterwards and
 * shape only the list, so the counts can cover many more reviews than the rows show.
 */
#include "assistant/LiveFrame.h"
#include "assistant/StoreReads.h"
#include "assistant/StoreTools.h"
#include "assistant/ToolResults.h"
#include "store/Entities.h"

#include <QJsonArray>

#include <algorithm>

namespace qf::MCP {

namespace {

constexpr qsizetype textLimit = 800;

const QString reviewsNote = QStringLiteral(
    "Reviews Quillfen has synced (the newest 200 per app on each sync). Older ones: asc_get "
    "/v1/apps/{id}/customerReviews.");

// Its first 800 user-perceived characters and "…", or the whole text when it has no more.
QString cutText(const QString& text)
{
    const QString first = firstCharacters(text, textLimit);
    // Both sizes are in UTF-16 units, so a smaller prefix means that something was cut. A text of
    // exactly 800 characters comes back unchanged, without the ellipsis.
    return first.size() < text.size() ? first + QStringLiteral("…") : text;
}

// A review without a reply gets a JSON null, which keeps it apart from one whose reply is an empty
// text.
QJsonObject reviewRow(const CustomerReview& review, const QMap<QString, QString>& names)
{
    return QJsonObject{
        {QStringLiteral("app"), appLabel(names, review.appleID)},
        {QStringLiteral("day"), review.day},
        {QStringLiteral("rating"), review.rating},
        {QStringLiteral("territory"), review.territory},
        {QStringLiteral("title"), review.title},
        {QStringLiteral("body"), cutText(review.body)},
        {QStringLiteral("answered"), review.answered},
        {QStringLiteral("reply"), review.reply ? QJsonValue(cutText(*review.reply)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("reply_pending"), review.replyPending},
    };
}

} // namespace

QJsonObject reviewsTool(const std::optional<QString>& appleID, const QJsonObject& arguments,
                        SyncController& controller)
{
    const QMap<QString, QString> names = controller.appNames();

    // The filters go to SQLite as bound values; they keep what comparing in memory would.
    Query<CustomerReview> query;
    if (appleID)
        query.where(&CustomerReview::appleID, *appleID);
    if (const auto rating = integerArgument(arguments, QStringLiteral("rating")))
        query.where(&CustomerReview::rating, *rating);
    if (const auto maxRating = integerArgument(arguments, QStringLiteral("max_rating")))
        query.where(&CustomerReview::rating, Compare::LessOrEqual, *maxRating);
    if (const auto territory = stringArgument(arguments, QStringLiteral("territory"))) {
        // Upper-casing lets "us" match rows stored as "US". An empty territory sets no filter,
        // rather than asking for reviews whose territory is empty.
        const QString upper = territory->toUpper();
        if (!upper.isEmpty())
            query.where(&CustomerReview::territory, upper);
    }
    std::vector<std::shared_ptr<CustomerReview>> reviews = fetchRows(controller, query);

    // Ratings 5, 2 and 1 with only the 5 answered give a sum of 8, an average of 8 / 3, two
    // unanswered and two unanswered low ones.
    qint64 ratingSum = 0;
    qint64 unanswered = 0;
    qint64 unansweredLow = 0;
    for (const auto& review : reviews) {
        ratingSum += review->rating;
        if (!review->answered) {
            ++unanswered;
            if (review->rating < 3)
                ++unansweredLow;
        }
    }
    // Built before unanswered_only removes rows, so the average still covers answered reviews.
    // With no reviews the average is null, which also avoids dividing by zero.
    const QJsonObject counts{
        {QStringLiteral("reviews"), qint64(reviews.size())},
        {QStringLiteral("average"), reviews.empty() ? QJsonValue(QJsonValue::Null)
                                                    : money(double(ratingSum) / double(reviews.size()))},
        {QStringLiteral("unanswered"), unanswered},
        {QStringLiteral("unanswered_1_2_star"), unansweredLow},
    };

    if (booleanArgument(arguments, QStringLiteral("unanswered_only")).value_or(false))
        std::erase_if(reviews, [](const auto& review) { return review->answered; });
    // Stable, so reviews of the same day keep the order in which they were fetched.
    std::stable_sort(reviews.begin(), reviews.end(), [](const auto& a, const auto& b) { return a->day > b->day; });

    // No limit gives 50 rows; 0 or a negative one gives 1, and 500 gives 200.
    const qint64 limit = std::clamp<qint64>(integerArgument(arguments, QStringLiteral("limit")).value_or(50), 1, 200);
    QJsonArray rows;
    for (const auto& review : reviews) {
        if (rows.size() >= limit)
            break;
        rows.append(reviewRow(*review, names));
    }
    return jsonResult(QJsonObject{
        {QStringLiteral("counts"), counts},
        {QStringLiteral("reviews"), rows},
        {QStringLiteral("note"), reviewsNote},
    });
}

} // namespace qf::MCP
