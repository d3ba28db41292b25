/*
 * Ranks the dashboard's apps, either by a number drawn from their data or by name. appOrderValues
 * builds one table of numbers per order from sales, engagement and releases; a caller passes one
 * of those tables to sortApps, which falls back to names for ties and gaps. The name and
 * needsALook orders get no table here. The text forms of the orders live in one array that serves
 * both directions of the conversion.
 */
#include "insight/AppOrder.h"

#include "store/DayKey.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <unicode/coll.h>

namespace qf {

namespace {

// rawValue indexes this array by the enum's value, so the entries must stay in declaration order.
// The texts are also the remembered form of a choice: after a change, an old one no longer parses.
constexpr std::array<std::pair<AppOrder, QStringView>, 6> kOrders{{
    {AppOrder::name, u"Name"},
    {AppOrder::needsALook, u"Needs a look"},
    {AppOrder::proceeds, u"Proceeds"},
    {AppOrder::downloads, u"Downloads"},
    {AppOrder::impressions, u"Impressions"},
    {AppOrder::release, u"Latest release"},
}};

constexpr int kWindowDays = 30;

// Case-insensitive, accents still counting, digit runs compared as numbers.
class NameOrder
{
public:
    explicit NameOrder(const icu::Locale& locale)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_collator.reset(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status)) {
            // A null collator tells less() to use Qt's comparison, so sorting still works for a
            // locale ICU cannot serve, though digit runs are then compared character by character.
            m_collator.reset();
            return;
        }
        m_collator->setStrength(icu::Collator::SECONDARY);
        m_collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }

    bool less(const QString& a, const QString& b) const
    {
        if (!m_collator)
            return a.compare(b, Qt::CaseInsensitive) < 0;
        UErrorCode status = U_ZERO_ERROR;
        // A QString already holds UTF-16, so ICU can read its buffer in place; the lengths are
        // passed explicitly.
        const UCollationResult result = m_collator->compare(
            reinterpret_cast<const char16_t*>(a.utf16()), static_cast<int32_t>(a.size()),
            reinterpret_cast<const char16_t*>(b.utf16()), static_cast<int32_t>(b.size()), status);
        // A failed comparison counts as "not less", which leaves the two names tied.
        return U_SUCCESS(status) && result == UCOL_LESS;
    }

private:
    std::unique_ptr<icu::Collator> m_collator;
};

} // namespace

QString rawValue(AppOrder order)
{
    return kOrders[static_cast<std::size_t>(order)].second.toString();
}

std::optional<AppOrder> appOrderFromRawValue(QStringView text)
{
    for (const auto& [order, raw] : kOrders) {
        if (text == raw)
            return order;
    }
    return std::nullopt;
}

const QList<AppOrder>& allAppOrders()
{
    static const QList<AppOrder> all{AppOrder::name,      AppOrder::needsALook,  AppOrder::proceeds,
                                     AppOrder::downloads, AppOrder::impressions, AppOrder::release};
    return all;
}

// Lets AppOrder be the key of AppOrderValues. Equal orders have equal texts, and therefore equal
// hashes.
size_t qHash(AppOrder order, size_t seed) noexcept
{
    return ::qHash(rawValue(order), seed);
}

AppOrderValues appOrderValues(const QHash<QString, Lifetime>& lifetime,
                              const Rows<DailyEngagement>& engagement, const QList<ReleaseEvent>& events)
{
    AppOrderValues result;

    std::optional<QDateTime> latest;
    // The latest day is taken across all apps, so every app is measured over the same window. An
    // app that stopped selling does not get an older window of its own.
    for (const Lifetime& entry : lifetime) {
        if (!entry.daily.isEmpty() && (!latest || entry.daily.lastKey() > *latest))
            latest = entry.daily.lastKey();
    }
    if (latest) {
        // Cloned because setTime and add change the calendar.
        std::unique_ptr<icu::Calendar> calendar(pacificCalendar().clone());
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(static_cast<UDate>(latest->toMSecsSinceEpoch()), status);
        // Steps back 29 calendar days, which with the latest day makes 30: from June 30 to June 1.
        // Subtracting 29 times 24 hours would miss the day boundary by an hour across a clock
        // change.
        calendar->add(UCAL_DATE, -(kWindowDays - 1), status);
        const QDateTime cutoff =
            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(calendar->getTime(status)), Qt::UTC);
        QHash<QString, double>& proceeds = result[AppOrder::proceeds];
        QHash<QString, double>& downloads = result[AppOrder::downloads];
        for (auto app = lifetime.cbegin(); app != lifetime.cend(); ++app) {
            double proceedsSum = 0;
            qint64 downloadsSum = 0;
            for (auto day = app->daily.lowerBound(cutoff); day != app->daily.cend(); ++day) {
                proceedsSum += day->proceeds;
                downloadsSum += day->downloads;
            }
            // Inserted even when the sum is 0, so an app without recent sales ranks as zero, ahead
            // of apps that have no value. Impressions differ: an app without a row in the window
            // gets no entry.
            proceeds.insert(app.key(), proceedsSum);
            downloads.insert(app.key(), static_cast<double>(downloadsSum));
        }
    }

    if (!engagement.empty()) {
        // This window ends on the latest engagement day, which may differ from the latest sales
        // day.
        QString last;
        for (const auto& row : engagement)
            last = std::max(last, row->day);
        const QString first = shiftDay(last, -(kWindowDays - 1));
        QHash<QString, double>& impressions = result[AppOrder::impressions];
        for (const auto& row : engagement) {
            if (!(row->day < first))
                impressions[row->appleID] += static_cast<double>(row->impressions);
        }
    }

    QHash<QString, double> releases;
    for (const ReleaseEvent& event : events) {
        const std::optional<QDateTime> live = dayFormatter().parse(event.liveDay);
        if (!live)
            continue;
        const double seconds = static_cast<double>(live->toSecsSinceEpoch());
        const auto it = releases.find(event.appleID);
        if (it == releases.end())
            releases.insert(event.appleID, seconds);
        else
            *it = std::max(*it, seconds);
    }
    // An empty table is not stored, so the presence of the entry tells whether there is any
    // release data.
    if (!releases.isEmpty())
        result.insert(AppOrder::release, releases);
    return result;
}

QStringList sortApps(const QList<QPair<QString, QString>>& apps,
                     const std::optional<QHash<QString, double>>& values, const icu::Locale& locale)
{
    const NameOrder names(locale);
    QList<QPair<QString, QString>> sorted = apps;
    const bool byValue = values && !values->isEmpty();
    // Stable, so apps whose values and names both tie keep the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
        if (byValue) {
            const auto va = values->constFind(a.first);
            const auto vb = values->constFind(b.first);
            // A NaN ranks like no value, which keeps the order a strict weak one.
            const bool hasA = va != values->cend() && !std::isnan(*va);
            const bool hasB = vb != values->cend() && !std::isnan(*vb);
            // Equal values fall through to the names. Zeta with 5, Alpha with NaN and Beta with 5
            // come out as Beta, Zeta, Alpha.
            if (hasA && hasB && *va != *vb)
                return *va > *vb;
            if (hasA != hasB)
                return hasA;
        }
        return names.less(a.second, b.second);
    });
    QStringList ids;
    ids.reserve(sorted.size());
    for (const auto& app : sorted)
        ids.append(app.first);
    return ids;
}

} // namespace qf
