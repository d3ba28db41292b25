#include "sync/Derived.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace qf {

namespace {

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

void Derived::applyDismissals()
{
    struct Kept
    {
        Finding finding;
        double sum = 0;
    };
    std::vector<Kept> kept;
    for (const Finding& finding : std::as_const(detected)) {
        Kept entry{{finding.appleID, {}}, 0};
        for (const Suggestion& suggestion : finding.suggestions) {
            if (dismissed.contains(suggestionKey(finding.appleID, suggestion.key)))
                continue;
            entry.finding.suggestions.append(suggestion);
            entry.sum += suggestion.score;
        }
        if (!entry.finding.suggestions.isEmpty())
            kept.push_back(std::move(entry));
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.sum > b.sum; });

    QList<Finding> shown;
    shown.reserve(qsizetype(kept.size()));
    for (Kept& entry : kept)
        shown.append(std::move(entry.finding));
    findings = std::move(shown);
}

} // namespace qf
