#pragma once

#include "insight/Navigation.h"
#include "insight/Suggestion.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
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

// Everything computed from the whole store, published whole by the controller. A
// default-constructed value is the empty one.
struct Derived
{
    bool demo = false;
    QString base = QStringLiteral("USD");
    QMap<QString, QString> analyticsState;    // app → "requested", "on" or "off"
    QMap<QString, QString> analyticsOffSince; // app → day key
    QList<Finding> detected;                  // every suggestion found, before dismissals
    QList<Finding> findings;                  // what is shown: detected less dismissed
    QSet<QString> dismissed;                  // suggestion keys
    QMap<QString, QStringList> subjects;      // suggestion key → every identifier it was ever about
    QMap<QString, QString> liveSeen;          // versionID → day first seen live
    QList<NewsItem> news;
    QList<NewsItem> attention; // news not looked at yet
    QList<VersionMoment> versionMoments;

    static Derived empty() { return {}; }

    // findings = detected without the dismissed suggestions, findings left empty dropped,
    // ordered by summed score, largest first; equal sums keep the order of detected.
    void applyDismissals();
};

} // namespace qf
