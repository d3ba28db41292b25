/*
 * Fills a Derived value piece by piece for tests: each call writes one part of m_value and returns
 * the builder, so calls chain. Events, findings and news pile up in call order, while lifetimes
 * are kept by app ID. The finished value goes out as a reference, which lives only as long as the
 * builder.
 */
#include "DerivedBuilder.h"

namespace qf::test {

DerivedBuilder& DerivedBuilder::release(const QString& appleID, const QString& id, const QString& version,
                                        const QString& liveDay)
{
    ReleaseEvent event;
    event.id = id;
    event.appleID = appleID;
    event.version = version;
    event.liveDay = liveDay;
    m_value.events.append(event);
    return *this;
}

DerivedBuilder& DerivedBuilder::finding(const QString& appleID, const QStringList& ruleKeys)
{
    Finding finding{appleID, {}};
    for (const QString& key : ruleKeys) {
        Suggestion suggestion;
        suggestion.key = key;
        suggestion.title = QStringLiteral("Suggestion ") + key;
        finding.suggestions.append(suggestion);
    }
    // Appended, not merged: a second call for the same app adds a second finding, so pass all its
    // keys at once.
    m_value.findings.append(finding);
    m_value.detected.append(finding);
    return *this;
}

DerivedBuilder& DerivedBuilder::progress(const QString& appleID, const QString& ruleKey, const QDateTime& since)
{
    m_value.progress.insert(suggestionKey(appleID, ruleKey), SuggestionProgressEntry{Suggestion::Progress::new_, since});
    return *this;
}

DerivedBuilder& DerivedBuilder::markets(const QString& appleID, const QStringList& products)
{
    Markets markets;
    for (const QString& name : products)
        markets.products.append(Markets::Product{name, {}});
    // Only the prices change; operator[] makes an empty lifetime when the app has none yet.
    m_value.lifetime[appleID].markets = markets;
    return *this;
}

DerivedBuilder& DerivedBuilder::attention(const QString& id, const QString& text)
{
    NewsItem item;
    item.id = id;
    item.text = text;
    m_value.news.append(item);
    m_value.attention.append(item);
    return *this;
}

DerivedBuilder& DerivedBuilder::event(const ReleaseEvent& event)
{
    m_value.events.append(event);
    return *this;
}

DerivedBuilder& DerivedBuilder::lifetime(const QString& appleID, const Lifetime& lifetime)
{
    Lifetime& entry = m_value.lifetime[appleID];
    // A copy, since the assignment below overwrites the entry. Prices inside the given lifetime
    // win; otherwise those from an earlier markets() call return.
    const std::optional<Markets> markets = entry.markets;
    entry = lifetime;
    if (!entry.markets)
        entry.markets = markets;
    return *this;
}

DerivedBuilder& DerivedBuilder::milestones(const QString& appleID, const Goals& goals)
{
    m_value.appMilestones.insert(appleID, goals);
    return *this;
}

DerivedBuilder& DerivedBuilder::base(const QString& currency)
{
    m_value.base = currency;
    return *this;
}

} // namespace qf::test
