/*
 * Builds what the lifetime page shows for one app from the derived data: totals, money formatters
 * and a headline in two sentences. lifetimeModel is the entry point; it looks up the app's totals,
 * decides whether money is shown and feeds the smaller functions, which hold no state of their
 * own. The current time comes in as an argument, so the same input gives the same launch wording.
 */
#include "dashboard/lifetime/LifetimeModel.h"

#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "insight/LanguageTexts.h"
#include "store/DayKey.h"

#include <algorithm>

namespace qf {

namespace {

// An app shown as new keeps "launch on" for a little under a year.
constexpr qint64 kLaunchDays = 358;

// Keeps the order of the events, which becomes the order of versions in the headline. A version
// with two matching events is listed twice.
QStringList versionsJudged(const QList<ReleaseEvent>& events, Verdict verdict)
{
    QStringList versions;
    for (const ReleaseEvent& event : events) {
        if (event.verdict == verdict)
            versions.append(event.version);
    }
    return versions;
}

} // namespace

// Recorded proceeds or unconverted sales outweigh the app's own setting. Without either, the first
// app with this ID decides, and an unset flag or an unlisted app counts as monetized.
bool showsMoney(const Lifetime& lifetime, const Rows<TrackedApp>& apps, const QString& appleID)
{
    // NaN compares unequal to zero, so a proceeds figure that is not a number shows money.
    if (lifetime.proceeds != 0 || !lifetime.unconverted.isEmpty())
        return true;
    for (const auto& app : apps) {
        if (app->appleID == appleID)
            return app->monetized.value_or(true);
    }
    return true;
}

QString launchText(const QString& firstDay, const QString& today, const icu::Locale& locale)
{
    // If today's key can't be parsed, the date is formatted without reference to the current day.
    const std::optional<QDateTime> now = dayFormatter().parse(today);
    const QString date = now ? screenDate(firstDay, *now, locale) : shortDate(firstDay, locale);
    // Compares day keys as text, so it relies on their sorting in date order. A first day 357 days
    // ago still gets "launch on"; one exactly 358 days ago doesn't.
    if (shiftDay(today, -kLaunchDays) < firstDay)
        return QStringLiteral("launch on ") + date;
    return date;
}

QStringList raisedVersions(const QList<ReleaseEvent>& events)
{
    return versionsJudged(events, Verdict::improved);
}

QStringList loweredVersions(const QList<ReleaseEvent>& events)
{
    return versionsJudged(events, Verdict::worse);
}

LifetimeHeadline lifetimeHeadline(const QString& launchText, const Lifetime& lifetime, bool showsMoney,
                                  const QStringList& raisedVersions, const QStringList& loweredVersions,
                                  const QString& baseCurrency, const icu::Locale& locale)
{
    LifetimeHeadline headline;
    headline.first = QStringLiteral("Since ") + launchText + QStringLiteral(": ") +
                     groupedWholeNumber(lifetime.downloads, locale) + QStringLiteral(" first-time downloads");
    // Proceeds that leave unconverted sales out say so; with nothing converted there is no amount.
    QStringList unconverted(lifetime.unconverted.cbegin(), lifetime.unconverted.cend());
    std::sort(unconverted.begin(), unconverted.end());
    const QString leftOut = QStringLiteral(" (") + leavesOutNote(unconverted) + u')';
    // The order of these cases matters: zero proceeds are an amount when nothing is unconverted,
    // and "no proceeds converted" only when something is. Each branch adds its own full stop.
    if (!showsMoney)
        headline.first += u'.';
    else if (unconverted.isEmpty())
        headline.first += QStringLiteral(" and ") + moneyText(lifetime.proceeds, baseCurrency, locale) +
                          QStringLiteral(" in proceeds.");
    else if (lifetime.proceeds == 0)
        headline.first += QStringLiteral("; no proceeds converted") + leftOut + u'.';
    else
        headline.first += QStringLiteral(" and ") + moneyText(lifetime.proceeds, baseCurrency, locale) +
                          QStringLiteral(" in proceeds") + leftOut + u'.';

    if (raisedVersions.isEmpty() && loweredVersions.isEmpty()) {
        headline.effect = QStringLiteral("No release has clearly moved downloads yet.");
        return headline;
    }
    // Raised versions come first, and a semicolon joins the clauses when both exist. "Lowered
    // them" refers back to downloads, named in the first sentence even when no version raised
    // them.
    QStringList clauses;
    if (!raisedVersions.isEmpty())
        clauses.append(andListText(raisedVersions, locale) + QStringLiteral(" raised downloads"));
    if (!loweredVersions.isEmpty())
        clauses.append(andListText(loweredVersions, locale) + QStringLiteral(" lowered them"));
    headline.effect = clauses.join(QStringLiteral("; ")) + u'.';
    return headline;
}

MoneyFormat moneyFormatter(const QString& currency, const icu::Locale& locale)
{
    // Captures copies, so the formatter stays valid after the caller's currency and locale are
    // gone.
    return [currency, locale](double amount) { return moneyText(amount, currency, locale); };
}

LifetimeModel lifetimeModel(const Derived& d, const Rows<TrackedApp>& apps, const QString& appleID,
                            const QList<ReleaseEvent>& events, const QDateTime& now, const icu::Locale& locale)
{
    LifetimeModel model;
    model.appleID = appleID;
    model.events = events;
    model.base = d.base;
    const auto lifetime = d.lifetime.constFind(appleID);
    // Without totals for the app the model carries just its ID, events and base currency; the
    // other fields keep their defaults, so a caller must expect no headline text or formatter.
    if (lifetime == d.lifetime.cend())
        return model;
    model.lifetime = *lifetime;
    model.showsMoney = showsMoney(*lifetime, apps, appleID);
    model.headline = lifetimeHeadline(launchText(lifetime->firstDay, todayKey(now), locale), *lifetime,
                                      model.showsMoney, raisedVersions(events), loweredVersions(events), d.base, locale);
    model.money = moneyFormatter(d.base, locale);
    // The plain formatter is set whenever there are totals, this one only when money is shown.
    if (model.showsMoney)
        model.formatMoney = model.money;
    return model;
}

} // namespace qf
