#pragma once

#include "insight/AnalyticsBreakdowns.h"
#include "insight/AppOrder.h"
#include "insight/ChartBuckets.h"
#include "insight/FixResults.h"
#include "insight/InsightTypes.h"
#include "insight/LifetimeTypes.h"
#include "insight/Milestones.h"
#include "insight/Navigation.h"
#include "insight/PortfolioOverview.h"
#include "insight/SubscriptionRows.h"
#include "insight/Suggestion.h"
#include "rules/KeywordStrays.h"
#include "rules/VersionDiff.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>

namespace qf {

// How a suggestion is named outside the engine: dismissals, stored subjects, progress, news.
QString suggestionKey(const QString& appleID, const QString& ruleKey);

// One piece of portfolio news. The id stays the same for the same event across recomputes.
struct NewsItem
{
    enum class Kind
    {
        review,
        version,
        crash,
        money,
        result,
        day
    };

    QString id;
    Kind kind = Kind::review;
    QString text;
    std::optional<QString> appleID;
    std::optional<AppTab> tab; // where opening the item leads

    const QString& identifier() const { return id; }
    friend bool operator==(const NewsItem&, const NewsItem&) = default;
};

QString rawValue(NewsItem::Kind kind);
std::optional<NewsItem::Kind> newsKindFromRawValue(QStringView raw);
const QList<NewsItem::Kind>& allNewsKinds();
// The setting that switches the kind's notifications: "notify." and the raw value.
QString notificationSwitch(NewsItem::Kind kind);

// A version whose review state is worth telling. id is the versionID, "|" and the state.
struct VersionMoment
{
    QString id;
    QString appleID;
    QString text;
    bool waitsOnYou = false; // the next step is the developer's

    friend bool operator==(const VersionMoment&, const VersionMoment&) = default;
};

// The stored rows the suggestion records and the news measure results from. They point at the
// computation's own lists, are set just before those steps and cleared right after them, so a
// published value holds none.
struct FixInputs
{
    std::shared_ptr<const Rows<SalesRow>> sales;
    std::shared_ptr<const Rows<SubscriptionEvent>> events;
    std::shared_ptr<const Rows<RatingSnapshot>> ratings;
    std::shared_ptr<const Rows<CustomerReview>> reviews;
    QSet<QString> monetized;
    std::shared_ptr<const Rows<DailyBreakdown>> breakdowns;

    bool isEmpty() const;
};

// An app's product sales over the last 365 days.
struct AppProducts
{
    QString since; // the first day counted
    QList<ProductSales> list;
    QStringList unconverted; // currencies without a rate
};

// How a current suggestion has moved, and since when.
struct SuggestionProgressEntry
{
    Suggestion::Progress status = Suggestion::Progress::new_;
    QDateTime since;
};

// In-app usage from a release's live day up to `to`.
struct ReleaseUsage
{
    QString to;
    std::optional<Brain::Usage> usage;
};

struct UsageComparison
{
    std::optional<Brain::Usage> before;
    std::optional<Brain::Usage> after;
};

// Deletions by download day before and after a release, and when the first week's result is due.
struct FirstWeek
{
    std::optional<BeforeAfter<double>> pair;
    std::optional<QString> firstResult;
};

// An app's version in preparation.
struct NextVersion
{
    QString version;
    QString state; // in plain words
    QString id;    // versionID
};

// Everything computed from the whole store, published whole by the controller. A
// default-constructed value is the empty one. Maps keyed by release use the release event's id.
struct Derived
{
    bool demo = false;
    QString base = QStringLiteral("USD");
    QMap<QString, QString> analyticsState;    // app → "requested", "on" or "off"
    QMap<QString, QString> analyticsOffSince; // app → day key
    QList<ReleaseEvent> events;
    QHash<QString, DayTable> downloads; // app → day → first-time downloads
    QMap<Period, PortfolioOverview> overviews;
    QHash<QString, Lifetime> lifetime;
    AppOrderValues orderValues;
    QHash<QString, AppProducts> products;
    bool productsPending = false; // some sales row has proceeds but no product yet
    Goals milestones;             // the portfolio's goals
    QHash<QString, Goals> appMilestones;
    QHash<QString, QList<Milestone>> journey;
    QHash<QString, QList<Brain::JourneyLadder>> ladders;
    QList<Finding> findings;                  // what is shown: detected less dismissed
    QList<Finding> detected;                  // every suggestion found, before dismissals
    QSet<QString> dismissed;                  // suggestion keys
    QMap<QString, SuggestionProgressEntry> progress; // suggestion key → progress
    QHash<QString, DeviceShares> deviceMix;
    QHash<QString, Referrers> referrers;
    QHash<QString, Channels> channels;
    QHash<QString, ReleaseUsage> usage;
    QHash<QString, UsageComparison> usageCompare;
    QHash<QString, FirstWeek> firstWeek;
    QHash<QString, QList<SubscriptionRow>> subscriptions;
    QList<VersionMoment> versionMoments;
    QList<NewsItem> news;
    QList<NewsItem> attention; // news not looked at yet
    std::optional<QString> dayWhy; // why the newest day's downloads moved
    QHash<QString, NextVersion> nextVersion;
    QHash<QString, Brain::VersionDiff> versionDiffs; // app → the version in preparation against the live one
    QHash<QString, QList<Brain::Stray>> strays; // in the texts of the version in preparation
    QHash<QString, Brain::VersionDiff> releaseDiffs; // release → against the version released before it
    QHash<QString, QList<Brain::FixResult>> results;
    QMap<QString, QStringList> subjects; // suggestion key → every identifier it was ever about
    Brain::CountryDaily countryDaily;
    Brain::PriceChanges priceChanges;
    FixInputs fixInputs;
    QMap<QString, QString> liveSeen; // versionID → day first seen live

    static Derived empty() { return {}; }

    // findings = detected without the dismissed suggestions, findings left empty dropped,
    // ordered by summed score, largest first; equal sums keep the order of detected.
    void applyDismissals();
};

} // namespace qf
