/*
 * Converts news kinds to and from their stored text, builds suggestion keys, and works out which
 * findings are shown. One table serves both conversions, the list of kinds and the notification
 * switches, so they agree on spelling. Dismissals are matched by the same key text that
 * suggestionKey builds.
 */
#include "derived/Derived.h"

#include "rules/Findings.h"

#include <array>
#include <utility>

namespace qf {

namespace {

// The order here is the order allNewsKinds returns. A kind left out would get an empty raw value,
// and its switch would be just "notify.".
constexpr std::array<std::pair<NewsItem::Kind, const char*>, 6> kNewsKinds{{
    {NewsItem::Kind::review, "review"},
    {NewsItem::Kind::version, "version"},
    {NewsItem::Kind::crash, "crash"},
    {NewsItem::Kind::money, "money"},
    {NewsItem::Kind::result, "result"},
    {NewsItem::Kind::day, "day"},
}};

} // namespace

QString suggestionKey(const QString& appleID, const QString& ruleKey)
{
    return appleID + QLatin1Char('|') + ruleKey;
}

QString rawValue(NewsItem::Kind kind)
{
    for (const auto& [value, raw] : kNewsKinds) {
        if (value == kind)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<NewsItem::Kind> newsKindFromRawValue(QStringView raw)
{
    for (const auto& [value, text] : kNewsKinds) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

const QList<NewsItem::Kind>& allNewsKinds()
{
    static const QList<NewsItem::Kind> kinds = [] {
        QList<NewsItem::Kind> all;
        for (const auto& entry : kNewsKinds)
            all.append(entry.first);
        return all;
    }();
    return kinds;
}

QString notificationSwitch(NewsItem::Kind kind)
{
    return QStringLiteral("notify.") + rawValue(kind);
}

bool FixInputs::isEmpty() const
{
    // A null list counts as empty, so cleared inputs and lists without rows give the same answer.
    const auto none = [](const auto& rows) { return !rows || rows->empty(); };
    return none(sales) && none(events) && none(ratings) && none(reviews) && monetized.isEmpty() && none(breakdowns);
}

// Starts from detected, not from the current findings, so a suggestion whose key leaves dismissed
// comes back on the next call. Call it again after either input changes.
void Derived::applyDismissals()
{
    QList<Finding> shown;
    for (const Finding& finding : std::as_const(detected)) {
        Finding kept{finding.appleID, {}};
        for (const Suggestion& suggestion : finding.suggestions) {
            // The key includes the app: with "1|a" dismissed, app 1 loses rule a but app 2 keeps
            // it.
            if (!dismissed.contains(suggestionKey(finding.appleID, suggestion.key)))
                kept.suggestions.append(suggestion);
        }
        if (!kept.suggestions.isEmpty())
            shown.append(std::move(kept));
    }
    sortFindingsBySummedScore(shown);
    findings = std::move(shown);
}

} // namespace qf
