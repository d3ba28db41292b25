/*
 * Builds two kinds of advice from download counts, one for apps that sell nothing and one for apps
 * with few ratings, and words a short summary of review stars. Both rules go app by app, drop
 * those outside their thresholds, and fill one suggestion per remaining app, with ready-made
 * choices from a helper. They measure downloads differently: the first over a 30-day window, the
 * second over the whole table.
 */
#include "rules/FreeAndRatings.h"

#include "insight/Formatters.h"
#include "insight/RowGroups.h"
#include "store/DayKey.h"

#include <algorithm>

namespace qf {

QString reviewSummaryLine(const QList<qint64>& stars, const icu::Locale& locale)
{
    // This check has to come first, because reading the first star needs a non-empty list.
    if (stars.isEmpty())
        return QStringLiteral("No written reviews");
    const qint64 first = stars.first();
    if (stars.size() == 1)
        return QStringLiteral("1 review, ") + QString::number(first) + QStringLiteral("★");
    const QString count = QString::number(stars.size());
    // Equal stars are given as a whole number, so 5, 5, 5 reads "3 reviews, all 5★", while 5, 4, 4
    // goes on to the average.
    if (std::all_of(stars.cbegin(), stars.cend(), [first](qint64 s) { return s == first; }))
        return count + QStringLiteral(" reviews, all ") + QString::number(first) + QStringLiteral("★");
    qint64 sum = 0;
    for (const qint64 s : stars)
        sum += s;
    // Both numbers become doubles before the division; whole-number division would turn 13 / 3
    // into 4 and lose the 4.3.
    return count + QStringLiteral(" reviews, average ") + oneDecimal(double(sum) / double(stars.size()), locale)
           + QStringLiteral("★");
}

namespace Brain {

namespace {

// The total is the one the caller has already summed, so the number above the choices agrees with
// the suggestion's title. The choices themselves are the same for every app.
Options freeOptions(qint64 total, const icu::Locale& locale)
{
    Options options;
    options.number = groupedWholeNumber(total, locale);
    options.caption = QStringLiteral("downloads in the last 30 days · nothing earned");
    options.options = {
        {QStringLiteral("unlock"), QStringLiteral("One-time unlock"),
         QStringLiteral("Often fits apps people open now and then for a task."),
         QStringLiteral("In-App Purchases, type Non-Consumable.")},
        {QStringLiteral("subscription"), QStringLiteral("Subscription"),
         QStringLiteral("Often fits apps people use every week, or that keep adding content."),
         QStringLiteral("Subscriptions: a group with a monthly and a yearly plan.")},
        {QStringLiteral("tip"), QStringLiteral("Tip jar"),
         QStringLiteral("Keeps everything free; some people pay to say thanks."),
         QStringLiteral("In-App Purchases, type Consumable, a few price levels.")},
        {QStringLiteral("free"), QStringLiteral("Leave it free"),
         QStringLiteral("Fine if the app is there to build your name or support something else."),
         QStringLiteral("Choose Not for this app.")},
    };
    return options;
}

// Unlike freeOptions, this leaves number and caption unset; the rating and download counts travel
// in the suggestion's title and ratingGap.
Options ratingOptions()
{
    Options options;
    options.options = {
        {QStringLiteral("prompt"), QStringLiteral("Ask in the app"),
         QStringLiteral("Right after something goes well: a task done, a goal reached. Apple's prompt, two taps."),
         QStringLiteral("In code: SwiftUI's requestReview action. Apple shows it at most 3 times a year per person.")},
        {QStringLiteral("whatsNew"), QStringLiteral("Ask in What's New"),
         QStringLiteral("People who read release notes are often your fans."),
         QStringLiteral("One line in your next release notes: “Enjoying it? A quick rating helps others find it.”")},
    };
    return options;
}

} // namespace

QMap<QString, Suggestion> suggestMonetizeFree(const Rows<TrackedApp>& apps, const QHash<QString, DayTable>& downloads,
                                              const icu::Locale& locale)
{
    QMap<QString, Suggestion> result;
    for (const auto& app : apps) {
        // An unset flag skips the app just as true does, so only apps known to have nothing on
        // sale go on.
        if (!app->monetized.has_value() || *app->monetized)
            continue;
        const auto table = downloads.constFind(app->appleID);
        if (table == downloads.cend() || table->isEmpty())
            continue;
        // The window ends on the latest day in the app's own table rather than today, so late
        // reports don't shrink it. The largest key is taken as the latest day, which relies on day
        // keys sorting in date order. The table must not be empty here, as the check above
        // ensures.
        const QString latest = *std::max_element(table->keyBegin(), table->keyEnd());
        qint64 total = 0;
        // Going from 29 days back to 0 covers 30 days, both ends included: with 30 March as the
        // latest, 1 to 30 March. A day without an entry adds 0, so gaps lower the total and don't
        // stretch the window.
        for (int back = 29; back >= 0; --back)
            total += table->value(shiftDay(latest, -back), 0);
        if (total < 50)
            continue;

        const QString& name = app->name;
        Suggestion suggestion;
        suggestion.kind = Suggestion::Kind::monetize;
        suggestion.key = QStringLiteral("monetize.free");
        suggestion.bestPractice = true;
        suggestion.title = groupedWholeNumber(total, locale) + QStringLiteral(" people downloaded ") + name
                           + QStringLiteral(" in 30 days, and nothing is on sale");
        suggestion.detail = QStringLiteral(
            "The app is free with no in-app purchase or subscription, so these downloads earn nothing. That's fine if "
            "it's on purpose. If not, here are the usual ways to earn from a free app; which one fits depends on how "
            "people use it.");
        suggestion.next = QStringLiteral(
            "Choose a way to earn from the app, or choose Not for this app if it's free on purpose.");
        suggestion.steps = QStringList{
            QStringLiteral("Choose one of the ways above, and set it up in App Store Connect › ") + name
                + QStringLiteral(" › Monetization."),
            QStringLiteral("Add it to the app with StoreKit, and ship an update."),
            QStringLiteral("Quillfen shows what each download earns after the update goes live."),
        };
        suggestion.options = freeOptions(total, locale);
        // The score grows with downloads: the minimum of 50 gives 1.05, and 2,000 give 3.
        suggestion.score = double(total) / 1000 + 1;
        result.insert(app->appleID, suggestion);
    }
    return result;
}

QMap<QString, Suggestion> suggestRatings(const Rows<RatingSnapshot>& ratings, const QHash<QString, DayTable>& downloads,
                                         const QMap<QString, QString>& appNames, const icu::Locale& locale)
{
    QMap<QString, Suggestion> result;
    const QHash<QString, Rows<RatingSnapshot>> byApp = ratingsByApp(ratings);
    for (auto app = byApp.cbegin(); app != byApp.cend(); ++app) {
        if (app->empty())
            continue;
        // Rows may come in any order, so the newest is searched for; on equal days the row met
        // first stays. The pointer borrows from the rows in byApp, which outlive this pass.
        const RatingSnapshot* latest = app->front().get();
        for (const auto& snapshot : *app) {
            if (snapshot->day > latest->day)
                latest = snapshot.get();
        }
        if (latest->count >= 50)
            continue;
        // Adds up every day in the table, with no window. An app without a table yields an empty
        // one, so its total stays 0 and the next check drops it.
        qint64 total = 0;
        for (const qint64 count : downloads.value(app.key()))
            total += count;
        if (total < 1000)
            continue;

        const QString name = appNames.value(app.key(), QStringLiteral("your app"));
        Suggestion suggestion;
        suggestion.kind = Suggestion::Kind::reviews;
        suggestion.key = QStringLiteral("reviews.ratings");
        suggestion.bestPractice = true;
        // Only a count of exactly 1 takes the singular; an app with no ratings reads "0 ratings".
        suggestion.title = groupedWholeNumber(latest->count, locale)
                           + (latest->count == 1 ? QStringLiteral(" rating") : QStringLiteral(" ratings"))
                           + QStringLiteral(" from ") + groupedWholeNumber(total, locale) + QStringLiteral(" downloads");
        suggestion.detail = QStringLiteral(
            "People look at the star rating and how many ratings there are before they download. Most people never "
            "rate on their own; Apple's built-in prompt lets them rate in two taps without leaving the app.");
        suggestion.next = QStringLiteral("Ask for a rating in the app after a success moment, or in What's New.");
        suggestion.steps = QStringList{
            QStringLiteral("Do one or both of the above."),
            QStringLiteral("Quillfen counts ratings every day, so you'll see whether it changes."),
        };
        suggestion.alternative = QStringLiteral("If ") + name + QStringLiteral(" already asks for ratings, choose Not for this app.");
        suggestion.options = ratingOptions();
        suggestion.ratingGap = RatingGap{total, latest->count, latest->average};
        // This fixed score is below the lowest one monetize.free can have, 1.05, so this advice
        // comes after it when an app's suggestions are sorted by score.
        suggestion.score = 0.8;
        result.insert(app.key(), suggestion);
    }
    return result;
}

} // namespace Brain
} // namespace qf
