/*
 * Fills the store with generated activity for three fixed demo apps. DailyLoop walks the days from
 * oldest to newest; each app's method writes its sales rows through addDemoSalesRows, and Habit
 * Garden also carries subscriber balances from one day into the next. The last 60 days of two apps
 * get engagement and breakdown rows derived from that day's downloads. Random draws share one
 * state number passed by reference, so adding, removing or reordering a draw changes the values
 * after it.
 */
#include "demo/DemoActivity.h"

#include "demo/DemoData.h"
#include "demo/DemoTables.h"
#include "store/DayKey.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qf {

namespace {

const QString kHabitGarden = QStringLiteral("900000001");
const QString kPhotoFix = QStringLiteral("900000002");
const QString kTipSplit = QStringLiteral("900000003");

const QString& appName(const QString& appleID)
{
    for (const DemoApp& app : demoApps())
        if (app.appleID == appleID)
            return app.name;
    // Static because the function returns a reference, which must outlive the call when no app
    // matches.
    static const QString none;
    return none;
}

// Rounds half away from zero, as the whole counts of the loop need.
qint64 nearest(double value)
{
    return static_cast<qint64>(std::round(value));
}

// Habit Garden's subscription state, carried from one day to the next.
struct Subscribers
{
    qint64 active = 375;
    qint64 retry = 0;
    qint64 yearly = 100;
    // Gets one entry per day, in order, so an entry's position equals its day's index; the
    // seven-day lookback depends on that.
    QList<qint64> trialHistory;
};

// The index counts up from the oldest day and daysAgo counts down to 1, not 0. Over 90 days the
// first has index 0 and daysAgo 90, the last index 89 and daysAgo 1.
struct DemoDay
{
    qint64 index = 0;
    qint64 daysAgo = 0;
    // Refers into the list of days given to run, so a DemoDay must not outlive that list.
    const QString& key;
};

class DailyLoop
{
public:
    DailyLoop(ModelContext& context, const QList<DemoVersion>& versions, quint64& state)
        : m_context(context), m_versions(versions), m_state(state)
    {
    }

    void run(const QStringList& days)
    {
        for (qsizetype i = 0; i < days.size(); ++i) {
            const DemoDay day{i, days.size() - i, days[i]};
            // Habit Garden has to come first, as it sets m_appRefundPeriod, which photoFix reads
            // for the same day.
            const qint64 downloads1 = habitGarden(day, days);
            const qint64 downloads2 = photoFix(day);
            tipSplit(day);
            // Tip Split gets no analytics at all, and older days of the other two have sales rows
            // only.
            if (day.daysAgo <= 60) {
                analytics(day, kHabitGarden, downloads1);
                analytics(day, kPhotoFix, downloads2);
            }
        }
    }

private:
    // Passes the shared random state along, so a call isn't free to repeat: store the result when
    // the same figure is needed twice.
    qint64 J(double value) { return demoJitter(value, m_state); }

    DemoProduct downloadsOf(const QString& appleID, const char* productType, const char* currency) const
    {
        // For a download the app is its own product, so its ID and name fill the product fields
        // too.
        return {appleID, QLatin1String(productType), QLatin1String(currency), appleID, appName(appleID)};
    }

    void event(const DemoDay& day, const char* subscription, const char* name, const char* event,
               const char* reason, const char* offerType, const QString& originalStart, const char* country,
               qint64 quantity)
    {
        // Callers pass their counts unchecked; a day on which nothing happened leaves no event
        // row.
        if (quantity <= 0)
            return;
        m_context.insert(std::make_shared<SubscriptionEvent>(
            kHabitGarden, day.key, QLatin1String(subscription), QLatin1String(name), QLatin1String(event),
            QLatin1String(reason), QLatin1String(offerType), originalStart, QLatin1String(country), quantity));
    }

    qint64 habitGarden(const DemoDay& day, const QStringList& days)
    {
        const qint64 i = day.index;
        const qint64 d = day.daysAgo;
        const QString version = demoVersionAt(kHabitGarden, d, m_versions);

        // The base is 62.5 times the day's demand factor, raised by 1.6 in the last 70 days. At a
        // factor of 1 that is 100 before jitter.
        const qint64 downloads1 = J(demoDemandFactor(day.key, d, true) * 62.5 * (d <= 70 ? 1.6 : 1.0));
        addDemoSalesRows(m_context, downloadsOf(kHabitGarden, "1F", "USD"), day.key, version, 0, downloads1, 0,
                         m_state);
        const qint64 updates = J(10);
        addDemoSalesRows(m_context, downloadsOf(kHabitGarden, "3F", "USD"), day.key, version, 0, updates, 0,
                         m_state);

        const qint64 trialsToday = J(double(downloads1) * 0.12);
        // Appended before the lookback and every day, even when zero; a skipped day would shift
        // all later lookups.
        m_subs.trialHistory.append(trialsToday);
        // Trials convert after seven days, so the first seven days have none. 20 trials a week
        // earlier give 20 * 0.45 = 9. This is plain rounding and draws nothing.
        const qint64 conversions = i < 7 ? 0 : nearest(double(m_subs.trialHistory[i - 7]) * 0.45);
        const qint64 cancels = J(double(m_subs.active) / 70);
        // Covers the same 21 days as the higher monthly price below; move both together. Outside
        // them nothing is drawn.
        const qint64 priceCancels = d <= 21 ? J(double(m_subs.active) / 45) : 0;

        const bool lateMonth = d <= 28;
        // In the last 28 days 1 in 30 active subscribers enters billing retry instead of 1 in 120:
        // with 375 active, 12.5 a day against about 3.1, before jitter.
        const double retryDivisor = lateMonth ? 30 : 120;
        // Retries also end in cancellation faster then, a third of them a day instead of a
        // twelfth.
        const double retryExitDivisor = lateMonth ? 3 : 12;
        const qint64 downgrade = lateMonth ? 1 : (i % 13 == 0 ? 1 : 0);
        m_appRefundPeriod = lateMonth;

        const qint64 retryIn = J(double(m_subs.active) / retryDivisor);
        const qint64 retryRenew = J(double(m_subs.retry) / 6);
        const qint64 retryCancel = J(double(m_subs.retry) / retryExitDivisor);

        // From 21 to 8 days ago the value alternates between 1 and 2; on other days it is 1 once
        // in nine days. Times 2.5 and rounded half up, that makes 3 or 5 refunds.
        const qint64 refundDays = (d >= 8 && d <= 21) ? (i % 2) + 1 : (i % 9 == 4 ? 1 : 0);
        const qint64 monthlyRefunds = nearest(double(refundDays) * 2.5);

        const qint64 renewals = J(double(m_subs.active) / 30);
        // Units charged at the monthly price: renewals, trials turning paid and payments recovered
        // from retry.
        const qint64 monthlyGross = renewals + conversions + retryRenew;
        const double monthlyPrice = d <= 21 ? 6.99 : 5.59;
        addDemoSalesRows(m_context,
                         {kHabitGarden, QStringLiteral("IAY"), QStringLiteral("USD"), QStringLiteral("910000001"),
                          QStringLiteral("Premium Monthly")},
                         day.key, QString(), monthlyPrice, monthlyGross, monthlyRefunds, m_state);

        const qint64 yearlyNew = J(double(downloads1) * 0.015);
        // The extra unit every fifth day goes into the sales rows only; the Subscribe event and
        // the active count use yearlyNew.
        const qint64 yearlyGross = yearlyNew + (i % 5 == 0 ? 1 : 0);
        const qint64 yearlyRefund = i % 40 == 20 ? 1 : 0;
        addDemoSalesRows(m_context,
                         {kHabitGarden, QStringLiteral("IAY"), QStringLiteral("EUR"), QStringLiteral("910000002"),
                          QStringLiteral("Premium Yearly")},
                         day.key, QString(), 24.49, yearlyGross, yearlyRefund, m_state);

        // Looks back the same seven days as the conversions, so their event names the day those
        // trials began. It is empty in the first week, when there are no conversions to record.
        const QString originalStart = i >= 7 ? days[i - 7] : QString();
        event(day, "910000001", "Premium Monthly", "Start Introductory Offer", "", "Free Trial", {}, "US",
              trialsToday);
        event(day, "910000001", "Premium Monthly", "Paid Subscription from Introductory Offer", "", "Free Trial",
              originalStart, "US", conversions);
        event(day, "910000001", "Premium Monthly", "Cancel", "Canceled", "", {}, "US", cancels);
        event(day, "910000001", "Premium Monthly", "Cancel", "Price increase", "", {}, "US", priceCancels);
        event(day, "910000001", "Premium Monthly", "Billing Retry from Paid Subscription", "", "", {}, "US",
              retryIn);
        event(day, "910000001", "Premium Monthly", "Renewal from Billing Retry", "", "", {}, "US", retryRenew);
        event(day, "910000001", "Premium Monthly", "Canceled from Billing Retry", "Billing issue", "", {}, "US",
              retryCancel);
        event(day, "910000001", "Premium Monthly", "Refund", "", "", {}, "US", monthlyRefunds);
        event(day, "910000002", "Premium Yearly", "Subscribe", "", "", {}, "DE", yearlyNew);
        event(day, "910000002", "Premium Yearly", "Downgrade", "", "", {}, "DE", downgrade);

        // Balances change only here, after the day's flows were all worked out from the previous
        // day's. Renewals leave the count alone. 375 + 9 - 5 - 8 - 4 - 3 gives 364, and the floor
        // stops the balance going negative.
        m_subs.active =
            std::max<qint64>(0, m_subs.active + conversions - cancels - priceCancels - retryCancel - monthlyRefunds);
        // Retries leave by renewal or by cancellation; the cancelled ones were taken off the
        // active count above as well.
        m_subs.retry = std::max<qint64>(0, m_subs.retry + retryIn - retryRenew - retryCancel);
        m_subs.yearly = m_subs.yearly + yearlyNew - downgrade;
        qint64 trials = 0;
        // Adds the last seven entries, today's included, or fewer in the first days. The trials
        // converting today are one entry older, so they aren't counted as running too.
        for (qsizetype k = std::max<qsizetype>(0, m_subs.trialHistory.size() - 7); k < m_subs.trialHistory.size(); ++k)
            trials += m_subs.trialHistory[k];

        m_context.insert(std::make_shared<SubscriptionDay>(
            kHabitGarden, day.key, QStringLiteral("910000001"), QStringLiteral("Premium Monthly"),
            QStringLiteral("US"), QStringLiteral("USD"), m_subs.active, trials, 0, m_subs.retry, 0,
            monthlyPrice * double(m_subs.active)));
        // A twelfth of the yearly price per subscriber puts this amount on the same monthly
        // footing as the row above.
        m_context.insert(std::make_shared<SubscriptionDay>(
            kHabitGarden, day.key, QStringLiteral("910000002"), QStringLiteral("Premium Yearly"),
            QStringLiteral("DE"), QStringLiteral("EUR"), m_subs.yearly, 0, 0, 0, 0,
            double(m_subs.yearly) * 24.49 / 12));
        return downloads1;
    }

    qint64 photoFix(const DemoDay& day)
    {
        const qint64 i = day.index;
        const qint64 d = day.daysAgo;
        const qint64 downloads2 = J(demoDemandFactor(day.key, d, false) * 100 * (d <= 45 ? 1.3 : 1.0));
        // Every second day in Habit Garden's refund period, otherwise one day in eleven.
        const qint64 refundFlag = m_appRefundPeriod ? (i % 2 == 0 ? 1 : 0) : (i % 11 == 3 ? 1 : 0);
        addDemoSalesRows(m_context, downloadsOf(kPhotoFix, "1F", "EUR"), day.key,
                         demoVersionAt(kPhotoFix, d, m_versions), 0, downloads2, 0, m_state);

        // The rate halves just as downloads rise by 1.3: 100 downloads give 5 unlocks, 130 give
        // 3.25, so sales fall while downloads grow.
        const qint64 unlocks = J(double(downloads2) * (d <= 45 ? 0.025 : 0.05));
        const bool refundOnly = i % 17 == 8;
        // A refunded unit is added to the gross as well, so the net stays at the unlocks: 4
        // unlocks and one refund go in as 5 and 1. On a refund-only day gross is 0 and refunds 1,
        // which makes a row with negative units.
        addDemoSalesRows(m_context,
                         {kPhotoFix, QStringLiteral("IA1"), QStringLiteral("EUR"), QStringLiteral("910000003"),
                          QStringLiteral("Pro Unlock")},
                         day.key, QString(), 3.49, refundOnly ? 0 : unlocks + refundFlag, refundOnly ? 1 : refundFlag,
                         m_state);
        return downloads2;
    }

    void tipSplit(const DemoDay& day)
    {
        const qint64 downloads3 = J(demoDemandFactor(day.key, day.daysAgo, false) * 37.5);
        addDemoSalesRows(m_context, downloadsOf(kTipSplit, "1F", "USD"), day.key,
                         demoVersionAt(kTipSplit, day.daysAgo, m_versions), 0, downloads3, 0, m_state);
    }

    void breakdown(const DemoDay& day, const QString& appleID, const char* metric, const QString& key, qint64 count)
    {
        m_context.insert(std::make_shared<DailyBreakdown>(appleID, day.key, QLatin1String(metric), key, count));
    }

    // Works from the download count already drawn for the day's sales rows, so both kinds of data
    // rise and fall together.
    void analytics(const DemoDay& day, const QString& appleID, qint64 dl)
    {
        const double downloads = double(dl);
        const qint64 impressions = J(downloads * 30);
        const qint64 searchImpressions = J(downloads * 18);
        const qint64 pageViews = J(downloads * 3);
        m_context.insert(std::make_shared<DailyEngagement>(appleID, day.key, impressions, searchImpressions, pageViews));

        breakdown(day, appleID, "downloads.productPage", QString(), J(downloads * 0.6));
        for (const auto& [source, weight] : {std::pair{"App Store search", 0.6}, std::pair{"App Store browse", 0.3},
                                             std::pair{"Web referrer", 0.1}})
            breakdown(day, appleID, "downloads.source", QLatin1String(source), J(weight * downloads));
        // These amounts are flat and don't scale with downloads, unlike the figures around them.
        for (const auto& [source, amount] : {std::pair{"App Store search", 120.0}, std::pair{"App referrer", 260.0},
                                             std::pair{"Web referrer", 40.0}})
            breakdown(day, appleID, "proceeds.source", QLatin1String(source), J(amount));
        const QString version = demoVersionAt(appleID, day.daysAgo, m_versions);
        for (const auto& [metric, factor] :
             {std::pair{"sessions.version", 1.6}, std::pair{"sessionSeconds.version", 190.0},
              std::pair{"installs.version", 0.9}, std::pair{"deletions.version", 0.15}})
            breakdown(day, appleID, metric, version, J(factor * downloads));
        // The key is itself a day, shifted from this one by 0 to 8 as the index advances.
        breakdown(day, appleID, "deletions.downloadDay", shiftDay(day.key, day.index % 9), J(downloads * 0.12));
        for (const auto& [territory, weight] :
             {std::pair{"US", 0.5}, std::pair{"DE", 0.3}, std::pair{"JP", 0.2}})
            breakdown(day, appleID, "downloads.territory", QLatin1String(territory), J(weight * downloads));
        // Views per download differ by territory: 1.5 / 0.5 and 0.9 / 0.3 make 3 for US and DE,
        // but 2.0 / 0.2 makes 10 for JP, so JP converts far worse.
        if (appleID == kPhotoFix) {
            for (const auto& [territory, weight] :
                 {std::pair{"US", 1.5}, std::pair{"DE", 0.9}, std::pair{"JP", 2.0}})
                breakdown(day, appleID, "pageViews.territory", QLatin1String(territory), J(weight * downloads));
        }
    }

    ModelContext& m_context;
    const QList<DemoVersion>& m_versions;
    quint64& m_state;
    Subscribers m_subs;
    bool m_appRefundPeriod = false; // the last four weeks, when refunds come thick and fast
};

} // namespace

void addDemoSalesRows(ModelContext& context, const DemoProduct& product, const QString& day,
                      const QString& version, double price, qint64 gross, qint64 refunds, quint64& state)
{
    // Refunds alone are enough to go on. Leaving before the draw below means an empty call doesn't
    // advance the random state.
    if (gross <= 0 && refunds <= 0)
        return;
    const TerritoryWeights& weights =
        product.productType == QLatin1String("IA1") ? demoIAPTerritories() : demoTerritories();
    // One offset serves both splits, so refunds are spread over the territories the same way as
    // the gross.
    const double offset = demoUniform(state);
    const QList<qint64> grossParts = splitByWeights(gross, weights, offset);
    const QList<qint64> refundParts = splitByWeights(refunds, weights, offset);
    // Both splits are read by the position of the territory in the weights, so all three lists
    // must line up.
    for (qsizetype t = 0; t < weights.size(); ++t) {
        if (grossParts[t] <= 0 && refundParts[t] <= 0)
            continue;
        // Units and proceeds are net of refunds, and the refund fields repeat that part on its
        // own. 5 sold and 1 refunded at 3.49 give 4 units, 13.96 in proceeds and -3.49 in refund
        // proceeds; adding the two would count the refund twice.
        const qint64 units = grossParts[t] - refundParts[t];
        auto row = std::make_shared<SalesRow>(product.appleID, day, version, product.productType, product.currency,
                                              units, double(units) * price);
        row->product = product.product;
        row->productName = product.productName;
        row->refundUnits = refundParts[t];
        row->refundProceeds = -double(refundParts[t]) * price;
        row->country = weights[t].territory;
        context.insert(std::move(row));
    }
}

// The days must run from oldest to newest, as the last is taken as one day ago. The caller's
// random state is moved on, so what it generates afterwards depends on this call.
void addDemoActivity(ModelContext& context, const QStringList& days, const QList<DemoVersion>& versions,
                     quint64& state)
{
    DailyLoop(context, versions, state).run(days);
}

} // namespace qf
