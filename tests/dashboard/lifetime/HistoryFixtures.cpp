/*
 * Builds app lives for tests out of day keys and a few numbers. Day keys are turned into dates by
 * one helper, so that daily figures are keyed alike everywhere, and the totals are summed in the
 * same loop that fills the days, which keeps the two in agreement. The larger builder reuses the
 * small release and milestone builders and draws its variation from a fixed seed, so equal
 * arguments give equal lives.
 */
#include "HistoryFixtures.h"

#include "insight/Formatters.h"
#include "store/DayKey.h"

#include <cmath>

namespace qf::test {

const icu::Locale& usEnglish()
{
    static const icu::Locale locale("en_US");
    return locale;
}

QDateTime dayAt(const QString& key)
{
    // A key that can't be parsed gives an invalid date instead of an error.
    return dayFormatter().parse(key).value_or(QDateTime());
}

QDateTime noonAt(const QString& key)
{
    return dayAt(key).addSecs(12 * 3600);
}

std::unique_ptr<icu::Calendar> weeksFrom(UCalendarDaysOfWeek first)
{
    // Works on a clone, so the calendar the rest of the program uses keeps its own first weekday.
    // The caller owns the copy.
    std::unique_ptr<icu::Calendar> calendar(pacificCalendar().clone());
    calendar->setFirstDayOfWeek(first);
    return calendar;
}

Lifetime steadyLifetime(const QString& firstDay, const QString& lastDay, qint64 downloads, double proceeds)
{
    Lifetime lifetime;
    lifetime.firstDay = firstDay;
    // Day keys are year, month, day with leading zeros, so comparing them as text follows the
    // calendar. A last day before the first gives a life without days.
    for (QString day = firstDay; day <= lastDay; day = shiftDay(day, 1)) {
        lifetime.daily.insert(dayAt(day), DayTotals{downloads, proceeds});
        lifetime.downloads += downloads;
        lifetime.proceeds += proceeds;
    }
    return lifetime;
}

ReleaseEvent releaseOn(const QString& version, const QString& liveDay, Verdict verdict)
{
    ReleaseEvent event;
    // The day is part of the id, as in "2.0@2026-03-05", so one version released on two days gives
    // two different ids.
    event.id = version + QLatin1Char('@') + liveDay;
    event.version = version;
    event.liveDay = liveDay;
    event.verdict = verdict;
    return event;
}

Milestone reachedOn(const QString& id, const QString& title, const QString& day)
{
    Milestone milestone;
    milestone.id = id;
    milestone.title = title;
    milestone.reached = day;
    return milestone;
}

HistoryApp historyApp(const QString& appleID, const QString& firstDay, const QString& today, bool subscriptions,
                      int releaseEvery, int milestones)
{
    HistoryApp app;
    app.lifetime.firstDay = firstDay;
    // `today` itself is left out: from 2026-01-01 to 2026-01-04 there are 3 days of figures.
    const qint64 days = dayNumber(today) - dayNumber(firstDay);
    qint64 paying = 0;
    quint32 noise = 12345;
    for (qint64 i = 0; i < days; ++i) {
        // Unsigned arithmetic wraps around by definition, so the sequence is the same on every
        // platform.
        noise = noise * 1103515245u + 12345u;
        const double wobble = double((noise >> 16) % 100) / 100.0;
        // Two waves, about 364 and 57 days long. The factor stays between 0.35 and 1.65, so
        // downloads can't turn negative.
        const double season = 1.0 + 0.45 * std::sin(double(i) / 58.0) + 0.2 * std::sin(double(i) / 9.0);
        const double growth = 1.0 + double(i) / 700.0;
        const qint64 downloads = qint64(std::llround(40.0 * season * growth * (0.8 + 0.4 * wobble)));
        const double proceeds = std::round(double(downloads) * (0.9 + wobble) * 100.0) / 100.0;
        const QString day = shiftDay(firstDay, i);
        app.lifetime.daily.insert(dayAt(day), DayTotals{downloads, proceeds});
        app.lifetime.downloads += downloads;
        app.lifetime.installs += downloads + downloads / 3;
        app.lifetime.proceeds += proceeds;
        if (subscriptions) {
            const qint64 cancellations = (noise >> 8) % 3;
            // New subscribers are a twelfth of the downloads, rounded down, so 40 downloads bring
            // 3. The floor at zero keeps cancellations from making the count negative.
            paying = std::max<qint64>(0, paying + downloads / 12 - cancellations);
            app.lifetime.subscriptions.insert(dayAt(day), SubscriptionTotals{paying, cancellations});
        }
    }
    const QList<Verdict> verdicts{Verdict::improved, Verdict::noClearChange, Verdict::worse, Verdict::tooEarly};
    if (releaseEvery > 0) {
        int minor = 0;
        // Starts half an interval in: with a release every 30 days they fall on days 15, 45, 75.
        // Versions count 1.0 to 1.9, then 2.0.
        for (qint64 i = releaseEvery / 2; i < days; i += releaseEvery, ++minor) {
            const QString version = QStringLiteral("%1.%2").arg(1 + minor / 10).arg(minor % 10);
            app.events.prepend(releaseOn(version, shiftDay(firstDay, i), verdicts[minor % verdicts.size()]));
            // The event just prepended is the first one; `releaseOn` leaves the app's id unset.
            app.events.first().appleID = appleID;
        }
    }
    const QList<Brain::JourneyKind> kinds{Brain::JourneyKind::downloads, Brain::JourneyKind::sales,
                                          Brain::JourneyKind::reviews};
    const QList<qint64> ladder{10, 25, 50, 100, 250, 500, 1000, 2500, 5000, 10000,
                               25000, 50000, 100000, 250000, 500000, 1000000, 2500000, 5000000,
                               10000000, 25000000};
    for (int i = 0; i < milestones; ++i) {
        const Brain::JourneyKind kind = kinds[i % kinds.size()];
        // The level rises once all three kinds have had their turn: steps 0 to 2 are at 10, steps
        // 3 to 5 at 25. Ids repeat from the 61st step on.
        const qint64 level = ladder[(i / int(kinds.size())) % ladder.size()];
        // Spread over the life, later steps later, a few of them in the same period.
        const qint64 at = days > 1 ? (qint64(i) * (days - 1)) / std::max(1, milestones) : 0;
        // Steps are made oldest first and prepended, so the newest ends up in front. With 101 days
        // and 4 steps they fall on days 0, 25, 50 and 75.
        app.journey.prepend(reachedOn(QStringLiteral("journey.") + appleID + QLatin1Char('.') +
                                          Brain::rawValue(kind) + QLatin1Char('.') + QString::number(level),
                                      milestoneTitle(kind, level, usEnglish()), shiftDay(firstDay, at)));
    }
    return app;
}

MoneyFormat dollars()
{
    return [](double amount) { return moneyText(amount, QStringLiteral("USD"), usEnglish()); };
}

} // namespace qf::test
