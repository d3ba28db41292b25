/*
 * Collects news items from reviews, version moments, analytics state, crashes, money suggestions,
 * release results and the day's explanation, then picks the unseen ones as attention. The helpers
 * append to one list, so the order of the calls in buildNews is the order of the items. An item's
 * id is what the settings remember as seen; changing how an id is put together makes items already
 * seen count as new. The other fields of the derived value must be filled before buildNews runs,
 * because the items are read from them.
 */
#include "derived/NewsBuilder.h"

#include "insight/Formatters.h"
#include "insight/PortfolioMove.h"
#include "platform/Locale.h"
#include "platform/RegionCodes.h"
#include "platform/Settings.h"
#include "platform/VariantShapes.h"
#include "store/DayKey.h"

#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace qf {

namespace {

// Settings key of the list of seen news ids. Whether the key exists matters too: its absence tells
// takeAttention that no baseline was taken.
const QString kAttentionSeen = QStringLiteral("attentionSeen");

// Looks up an app's name for a sentence, with "An app" standing in where no name is stored, so
// that the text still reads well.
class Names
{
public:
    explicit Names(const QMap<QString, QString>& names) : m_names(names) {}
    QString operator()(const QString& appleID) const
    {
        const auto found = m_names.constFind(appleID);
        return found == m_names.cend() ? QStringLiteral("An app") : *found;
    }

private:
    // A reference, not a copy: the map must outlive this object. buildNews meets that by making it
    // from its own parameter.
    const QMap<QString, QString>& m_names;
};

// `appleID` and `tab` stay empty for an item that belongs to no single app, as with the day's
// explanation.
NewsItem item(QString id, NewsItem::Kind kind, QString text, std::optional<QString> appleID,
              std::optional<AppTab> tab)
{
    return NewsItem{std::move(id), kind, std::move(text), std::move(appleID), tab};
}

// The region's name in the user's language; the stored territory when there is none.
QString countryOf(const QString& territory)
{
    const QString code = twoLetterRegionCode(territory);
    const QString name = regionName(code);
    // A name equal to the code is taken to mean that no name was found, and the territory is then
    // shown as stored, not in its two-letter form.
    return name == code ? territory : name;
}

void reviewItems(QList<NewsItem>& news, const Rows<CustomerReview>& reviews, const Names& name,
                 const QString& recent)
{
    for (const auto& review : reviews) {
        // Ratings of 1 to 3 are news, from the day `recent` on, that day included.
        if (review->rating > 3 || review->day < recent)
            continue;
        news.append(item(QStringLiteral("review.") + review->reviewID, NewsItem::Kind::review,
                         QStringLiteral("A ") + QString::number(review->rating) + QStringLiteral("★ review on ") +
                             name(review->appleID) + QStringLiteral(": “") + review->title + QStringLiteral("”, ") +
                             countryOf(review->territory) + QLatin1Char('.'),
                         review->appleID, AppTab::lifetime));
    }
}

void crashItems(QList<NewsItem>& news, const Rows<DailyBreakdown>& breakdowns, const Names& name,
                const QString& recent, const QDateTime& now)
{
    struct AppRows
    {
        QString latest; // of the sessions rows
        QList<DailyEntry> crashes;
    };
    // Ordered by app id, which also fixes the order of the crash items. An app with crash rows but
    // no sessions rows keeps an empty `latest` and is skipped below.
    QMap<QString, AppRows> byApp;
    for (const auto& row : breakdowns) {
        if (row->metric == u"sessions.version") {
            QString& latest = byApp[row->appleID].latest;
            if (row->day > latest)
                latest = row->day;
        } else if (row->metric == u"crashes.version") {
            byApp[row->appleID].crashes.append(DailyEntry{row->day, row->key, row->count});
        }
    }
    for (auto it = byApp.cbegin(); it != byApp.cend(); ++it) {
        // Without recent sessions the crash counts are stale, not news.
        if (it->latest.isEmpty() || it->latest < recent)
            continue;
        // The reference day is the app's own latest sessions day, not today.
        const std::optional<DailySummary> summary = dailySummary(it->crashes, it->latest);
        if (!summary)
            continue;
        // The limit of 0.5 matches the rounding, so the text does not say "about 0": 0.4 reads
        // "usually none", 0.5 reads "usually about 1 a day" and 2.5 gives 3.
        const QString usual = summary->usual < 0.5
                                  ? QStringLiteral("usually none")
                                  : QStringLiteral("usually about ") +
                                        QString::number(qint64(roundHalfAway(summary->usual))) +
                                        QStringLiteral(" a day");
        // The day in the id makes crashes on another day a new item, while a rebuild for the same
        // day yields the id that may already be marked as seen.
        news.append(item(QStringLiteral("crash.") + it.key() + QLatin1Char('.') + summary->day, NewsItem::Kind::crash,
                         name(it.key()) + QLatin1Char(' ') + summary->top + QStringLiteral(": ") +
                             QString::number(summary->count) + QStringLiteral(" crashes on ") +
                             screenDate(summary->day, now) + QStringLiteral(", ") + usual + QLatin1Char('.'),
                         it.key(), AppTab::usage));
    }
}

void moneyItems(QList<NewsItem>& news, const Derived& d, const Names& name)
{
    for (const Finding& finding : d.findings) {
        for (const Suggestion& suggestion : finding.suggestions) {
            if (suggestion.kind != Suggestion::Kind::money)
                continue;
            // The same key finds the suggestion's progress; without progress the id simply ends
            // after the bar.
            const QString key = suggestionKey(finding.appleID, suggestion.key);
            // The since day is part of the id, so a suggestion that comes back is news again.
            QString since;
            if (const auto progress = d.progress.constFind(key); progress != d.progress.cend())
                since = dayFormatter().format(progress->since);
            news.append(item(QStringLiteral("money.") + key + QLatin1Char('|') + since, NewsItem::Kind::money,
                             name(finding.appleID) + QStringLiteral(": ") + suggestion.title + QLatin1Char('.'),
                             finding.appleID, AppTab::suggestions));
        }
    }
}

void resultItems(QList<NewsItem>& news, const Derived& d, const Names& name, const QDateTime& now)
{
    QStringList apps = d.results.keys();
    // Fixes the order of the apps by id, whatever order the container gives its keys in.
    apps.sort();
    for (const QString& app : std::as_const(apps)) {
        for (const Brain::FixResult& result : d.results.value(app)) {
            if (!result.shortText)
                continue;
            // Names the version if the result has one, otherwise the day it counts from.
            const QString ending = result.version
                                       ? QStringLiteral("after ") + *result.version + QLatin1Char('.')
                                       : QStringLiteral("since ") + screenDate(result.day, now) + QLatin1Char('.');
            news.append(item(QStringLiteral("result.") + app + QLatin1Char('|') + result.title + QLatin1Char('|') +
                                 result.day,
                             NewsItem::Kind::result,
                             QStringLiteral("Result for ") + name(app) + QStringLiteral(": ") + *result.shortText +
                                 QLatin1Char(' ') + ending,
                             app, AppTab::suggestions));
        }
    }
}

// Looks through the days of each country table, as the newest day may sit in any of them. Day keys
// compare as text. With no days at all there is no result, and buildNews then adds no day item.
std::optional<QString> latestDay(const Brain::CountryDaily& countryDaily)
{
    std::optional<QString> latest;
    for (const auto& countries : countryDaily) {
        for (const DayTable& days : countries) {
            for (auto it = days.cbegin(); it != days.cend(); ++it) {
                if (!latest || it.key() > *latest)
                    latest = it.key();
            }
        }
    }
    return latest;
}

// Copies to `attention` the news whose ids are not stored as seen. A demo returns before the
// settings are touched.
void takeAttention(Derived& d, bool anyApps, Settings& settings, bool mayWrite)
{
    if (d.demo) {
        d.attention = d.news;
        return;
    }
    // The baseline waits for stored apps: taken over an empty store (before the first sync,
    // after a wipe) it would leave every item of the first real sync new.
    if (mayWrite && anyApps && !settings.contains(kAttentionSeen)) {
        QVariantList ids;
        for (const NewsItem& news : std::as_const(d.news))
            ids.append(news.id);
        // The stored value is looked at again inside the update, since marks may have been saved
        // after the contains() test above.
        settings.update(kAttentionSeen, [&ids](const QVariant& stored) {
            return stored.isValid() ? stored : QVariant(ids); // the user's own marks win
        });
    }
    // Read after the baseline is written, so the run that writes it finds its own ids here and
    // reports nothing new. A missing or unreadable value counts as an empty list, which makes all
    // news unseen.
    const QStringList seenList = shapes::strings(settings.value(kAttentionSeen)).value_or(QStringList{});
    const QSet<QString> seen(seenList.cbegin(), seenList.cend());
    d.attention.clear();
    for (const NewsItem& news : std::as_const(d.news)) {
        if (!seen.contains(news.id))
            d.attention.append(news);
    }
}

} // namespace

void buildNews(Derived& d, const Rows<CustomerReview>& reviews, const QMap<QString, QString>& appNames,
               const Rows<DailyBreakdown>& breakdowns, Settings& settings, const QDateTime& now, bool mayWrite)
{
    const Names name(appNames);
    // Fourteen days back: on 15 June this is 1 June. The tests drop only days before it, so 15
    // calendar days count, today included.
    const QString recent = shiftDay(todayKey(now), -14);
    QList<NewsItem> news;

    reviewItems(news, reviews, name, recent);

    for (const VersionMoment& moment : std::as_const(d.versionMoments)) {
        if (moment.waitsOnYou)
            news.append(item(QStringLiteral("moment.") + moment.id, NewsItem::Kind::version, moment.text,
                             moment.appleID, AppTab::summary));
    }

    for (auto it = d.analyticsOffSince.cbegin(); it != d.analyticsOffSince.cend(); ++it) {
        // Both must hold: the switch-off is recent and the state is still "off". The day is part
        // of the id, so analytics turned off again on a later day is news again.
        if (it.value() < recent || d.analyticsState.value(it.key()) != QLatin1String("off"))
            continue;
        news.append(item(QStringLiteral("analytics.") + it.key() + QLatin1Char('.') + it.value(),
                         NewsItem::Kind::version,
                         QStringLiteral("Store analytics are off for ") + name(it.key()) +
                             QStringLiteral(". Turn them on from its Acquisition tab."),
                         it.key(), AppTab::acquisition));
    }

    crashItems(news, breakdowns, name, recent, now);
    moneyItems(news, d, name);
    resultItems(news, d, name, now);

    if (d.dayWhy) {
        if (const std::optional<QString> day = latestDay(d.countryDaily))
            news.append(item(QStringLiteral("day.") + *day, NewsItem::Kind::day,
                             screenDate(*day, now) + QStringLiteral(": ") + *d.dayWhy, std::nullopt, std::nullopt));
    }

    d.news = std::move(news);
    // Must come after the list is stored, because takeAttention reads `d.news`. The stored app
    // names tell it whether there are apps yet.
    takeAttention(d, !appNames.isEmpty(), settings, mayWrite);
}

} // namespace qf
