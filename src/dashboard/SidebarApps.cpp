/*
 * Works out the order, the news count and the subtitle of the sidebar's apps. Reviews are grouped
 * by app first, needsALookCount turns a group and the derived value into one number, and
 * sortedApps and appSubtitle take such numbers from the caller for the needsALook order. For
 * proceeds, downloads, impressions and release both read orderValues, so an app's place and its
 * text rest on the same figure.
 */
#include "dashboard/SidebarApps.h"

#include "derived/Derived.h"
#include "insight/Formatters.h"
#include "store/DayKey.h"

#include <QDateTime>

#include <cmath>

namespace qf {

namespace {

const QString kSeparator = QStringLiteral(" · ");

} // namespace

ReviewsByApp groupReviewsByApp(const Rows<CustomerReview>& reviews)
{
    ReviewsByApp grouped;
    // Reviews keep their order within an app, and an app without any gets no key, so a lookup has
    // to allow for a missing group.
    for (const std::shared_ptr<CustomerReview>& review : reviews)
        grouped[review->appleID].push_back(review);
    return grouped;
}

int needsALookCount(const QString& appleID, const ReviewsByApp& reviews, const Derived& d, const News::AppSeen& seen)
{
    int count = 0;
    const auto own = reviews.constFind(appleID);
    if (own != reviews.cend())
        count += News::newReviewCount(appleID, own.value(), seen.at, seen.reviews);
    for (const Finding& finding : d.findings) {
        // The first finding of the app is the one counted; the break leaves any later one out.
        // With 2 from the reviews, 1 from this finding and 1 from the results, the count is 4.
        if (finding.appleID == appleID) {
            count += News::newProgressCount(appleID, finding.suggestions, d.progress, seen.at);
            break;
        }
    }
    count += News::newResultCount(appleID, d.results.value(appleID), seen.at);
    return count;
}

Rows<TrackedApp> sortedApps(const Rows<TrackedApp>& apps, AppOrder order, const Derived& d,
                            const QHash<QString, int>& needsALook, const icu::Locale& locale)
{
    // Left without a value for the name order alone. An order missing from orderValues gives an
    // empty hash instead, so sortApps can tell the two apart.
    std::optional<QHash<QString, double>> values;
    if (order == AppOrder::needsALook) {
        values.emplace();
        for (const std::shared_ptr<TrackedApp>& app : apps)
            values->insert(app->appleID, needsALook.value(app->appleID));
    } else if (order != AppOrder::name) {
        values = d.orderValues.value(order);
    }

    QList<QPair<QString, QString>> pairs;
    pairs.reserve(qsizetype(apps.size()));
    QHash<QString, std::shared_ptr<TrackedApp>> byID;
    for (const std::shared_ptr<TrackedApp>& app : apps) {
        pairs.append({app->appleID, app->name});
        byID.insert(app->appleID, app); // the first record of an id, as the list shows it
    }
    Rows<TrackedApp> sorted;
    sorted.reserve(apps.size());
    for (const QString& appleID : sortApps(pairs, values, locale)) {
        const auto app = byID.constFind(appleID);
        if (app != byID.cend())
            sorted.push_back(app.value());
    }
    return sorted;
}

QString appSubtitle(const QString& appleID, AppOrder order, const Derived& d, int needsALook,
                    const icu::Locale& locale)
{
    if (order == AppOrder::name)
        return {};
    if (order == AppOrder::needsALook)
        return needsALook == 0 ? kSeparator + QStringLiteral("nothing new")
                               : kSeparator + QString::number(needsALook) + QStringLiteral(" new");

    // Stays empty for an app without a figure, which is not the same as 0: a stored 0 for
    // downloads reads "0 first-time downloads", a missing one "no sales data".
    std::optional<double> value;
    const auto values = d.orderValues.constFind(order);
    if (values != d.orderValues.cend()) {
        const auto entry = values->constFind(appleID);
        if (entry != values->cend())
            value = entry.value();
    }
    switch (order) {
    case AppOrder::proceeds:
        // The figures are in the currency of the computation that made them.
        return value ? kSeparator + moneyText(*value, d.base, locale) + QStringLiteral(" in the last 30 days")
                     : kSeparator + QStringLiteral("no sales data");
    case AppOrder::downloads:
        return value ? kSeparator + groupedWholeNumber(qint64(*value), locale) +
                           QStringLiteral(" first-time downloads in the last 30 days")
                     : kSeparator + QStringLiteral("no sales data");
    case AppOrder::impressions:
        return value ? kSeparator + groupedWholeNumber(qint64(*value), locale) +
                           QStringLiteral(" impressions in the last 30 days")
                     : kSeparator + QStringLiteral("no analytics");
    case AppOrder::release: {
        if (!value)
            return kSeparator + QStringLiteral("no release in the sales data");
        const auto dayOf = [](double seconds) {
            // Seconds become milliseconds, rounded so that a product a hair under a whole number
            // does not slip into the day before: 86400 gives 86,400,000 ms, the start of 2 January
            // 1970 in UTC.
            return dayFormatter().format(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), Qt::UTC));
        };
        // The list's release dates read together: each with its year once one lies in another year.
        QStringList days;
        // The iterator is valid here, since value could only be found through it.
        for (const double seconds : *values)
            days.append(dayOf(seconds));
        const QString day = dayOf(*value);
        return kSeparator + QStringLiteral("latest release ") +
               (yearNeeded(days, currentTime(), locale) ? shortDateWithYear(day, locale) : shortDate(day, locale));
    }
    case AppOrder::name:
    case AppOrder::needsALook:
        break;
    }
    return {};
}

} // namespace qf
