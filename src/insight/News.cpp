#include "insight/News.h"

#include "platform/Settings.h"
#include "platform/SettingsWriteQueue.h"
#include "platform/VariantShapes.h"
#include "store/DayKey.h"

#include <algorithm>

namespace qf::News {

namespace {

const QString kSeenAtKey = QStringLiteral("appSeenAt");
const QString kSeenReviewsKey = QStringLiteral("appSeenReviews");

std::optional<QDateTime> dateOf(const QVariant& value)
{
    if (value.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return value.toDateTime();
}

} // namespace

void AppSeen::markSeen(const QString& appleID, const QDateTime& moment, const Rows<CustomerReview>& given)
{
    at.insert(appleID, moment);
    for (const auto& review : given) {
        if (review->appleID == appleID)
            reviews.insert(review->reviewID);
    }
}

namespace {

QVariantMap seenDates(const QMap<QString, QDateTime>& at)
{
    QVariantMap dates;
    for (auto it = at.cbegin(); it != at.cend(); ++it)
        dates.insert(it.key(), it.value());
    return dates;
}

// Sorted, so that the file only changes when the set does.
QStringList seenIds(const QSet<QString>& reviews)
{
    QStringList ids(reviews.cbegin(), reviews.cend());
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

void AppSeen::save(Settings& settings) const
{
    settings.setValue(kSeenReviewsKey, seenIds(reviews));
    settings.setValue(kSeenAtKey, seenDates(at));
}

void AppSeen::queueSave(const QString& settingsFile) const
{
    // Sorting every review id seen takes tens of milliseconds on a large account: the worker does
    // it, on copies (shared until this side changes). The reviews go first: whoever finds the
    // moment of a look also finds the reviews seen then.
    SettingsWriteQueue::storeTogether(settingsFile, {{kSeenReviewsKey, [ids = reviews] { return QVariant(seenIds(ids)); }},
                                                     {kSeenAtKey, [dates = at] { return QVariant(seenDates(dates)); }}});
}

AppSeen AppSeen::load(const Settings& settings)
{
    AppSeen seen;
    if (const auto dates = shapes::map(settings.value(kSeenAtKey), dateOf))
        seen.at = *dates;
    if (const auto ids = shapes::strings(settings.value(kSeenReviewsKey)))
        seen.reviews = QSet<QString>(ids->cbegin(), ids->cend());
    return seen;
}

int newReviewCount(const QString& appleID, const Rows<CustomerReview>& reviews, const QMap<QString, QDateTime>& at,
                   const QSet<QString>& seenReviews)
{
    if (!at.contains(appleID))
        return 0;
    return int(std::count_if(reviews.cbegin(), reviews.cend(), [&](const auto& review) {
        return review->appleID == appleID && !seenReviews.contains(review->reviewID);
    }));
}

int newResultCount(const QString& appleID, const QList<Brain::FixResult>& results, const QMap<QString, QDateTime>& at)
{
    const auto look = at.constFind(appleID);
    if (look == at.cend())
        return 0;
    const QString lastDay = todayKey(look.value());
    return int(std::count_if(results.cbegin(), results.cend(), [&](const Brain::FixResult& result) {
        return result.line && lastDay < shiftDay(result.day, 7);
    }));
}

} // namespace qf::News
