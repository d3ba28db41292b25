/*
 * Turns dashboard tabs into their text and back, and builds and hashes sidebar selections. Both
 * conversions scan one table, which also supplies the tab order, so the three agree; a value or
 * text without a match gives an empty string or no tab.
 */
#include "insight/Navigation.h"

#include <QHashFunctions>
#include <array>
#include <utility>

namespace qf {

namespace {

// The array size is spelled out, so a new tab needs its entry here and a larger count.
constexpr std::array<std::pair<AppTab, const char*>, 7> kTabs{{
    {AppTab::lifetime, "Lifetime"},
    {AppTab::summary, "Summary"},
    {AppTab::acquisition, "Acquisition"},
    {AppTab::monetization, "Monetization"},
    {AppTab::usage, "Usage"},
    {AppTab::suggestions, "Suggestions"},
    {AppTab::nextVersion, "Next version"},
}};

} // namespace

QString rawValue(AppTab tab)
{
    for (const auto& [value, raw] : kTabs) {
        if (value == tab)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<AppTab> appTabFromRawValue(QStringView raw)
{
    for (const auto& [value, text] : kTabs) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

const QList<AppTab>& allAppTabs()
{
    static const QList<AppTab> tabs = [] {
        QList<AppTab> all;
        for (const auto& entry : kTabs)
            all.append(entry.first);
        return all;
    }();
    return tabs;
}

size_t qHash(AppTab tab, size_t seed)
{
    return ::qHash(rawValue(tab), seed);
}

SidebarItem SidebarItem::app(QString appleID)
{
    SidebarItem item;
    item.m_isApp = true;
    item.m_appleID = std::move(appleID);
    return item;
}

size_t qHash(const SidebarItem& item, size_t seed)
{
    // Mixes in the two fields that equality compares.
    return qHashMulti(seed, item.isOverview(), item.appleID());
}

} // namespace qf
