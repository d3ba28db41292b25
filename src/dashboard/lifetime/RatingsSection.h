#pragma once

#include "insight/InsightTypes.h"
#include "platform/Locale.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <unicode/locid.h>

class QWidget;

namespace qf {

class DashboardState;

// One country of the ratings grid, on the app's latest rating day.
struct CountryRating
{
    QString key;     // the territory code as stored
    QString country; // flag and region name
    QString average; // "<stars ÷ ratings>★"
    QString count;   // with grouping
    qint64 written = 0;

    friend bool operator==(const CountryRating&, const CountryRating&) = default;
};

// What the ratings section shows of one app's stored ratings and reviews.
struct RatingsModel
{
    QString line;                  // the App Store's average and count, or the reviews' summary
    std::optional<QString> growth; // "· +<n> since <day>"
    // Null without any country rating row; the grid's header shows even when no row qualifies.
    std::optional<QList<CountryRating>> countries;
    Rows<CustomerReview> newest;            // the five newest reviews
    QList<std::optional<QString>> versions; // the version live on each of their days
    qint64 reviewCount = 0;
    std::optional<QString> allReviews; // "All <n> reviews…" from six on
};

// Nothing when the app has no review and no rating counted. The rows are the dashboard's, of
// every app: reviews newest first, snapshots oldest first, the country ratings of each app's
// latest day only. releases: (live day, version) of the app.
std::optional<RatingsModel> ratingsModel(const QString& appleID, const Rows<CustomerReview>& reviews,
                                         const Rows<RatingSnapshot>& snapshots,
                                         const Rows<DailyBreakdown>& countryRatings,
                                         const QList<QPair<QString, QString>>& releases,
                                         const icu::Locale& locale = userLocale());

// The caption and the panel, or nothing; its buttons open the review sheet.
QWidget* ratingsSection(DashboardState& state, const QString& appleID,
                        const icu::Locale& locale = userLocale());

} // namespace qf
