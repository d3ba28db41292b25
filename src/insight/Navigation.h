#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace qf {

// The tabs of one app's dashboard, in tab-bar order. Each raw value is also the tab's title.
enum class AppTab
{
    lifetime,
    summary,
    acquisition,
    monetization,
    usage,
    suggestions,
    nextVersion
};

QString rawValue(AppTab tab);
// Only an exact raw value (case and spacing included) names a tab.
std::optional<AppTab> appTabFromRawValue(QStringView raw);
const QList<AppTab>& allAppTabs();
size_t qHash(AppTab tab, size_t seed = 0);

// What the sidebar selects: the portfolio overview or one app.
class SidebarItem
{
public:
    SidebarItem() = default; // the overview
    static SidebarItem overview() { return {}; }
    static SidebarItem app(QString appleID);

    bool isOverview() const { return !m_isApp; }
    // The app's identifier; empty for the overview.
    const QString& appleID() const { return m_appleID; }

    friend bool operator==(const SidebarItem&, const SidebarItem&) = default;

private:
    bool m_isApp = false;
    QString m_appleID;
};

size_t qHash(const SidebarItem& item, size_t seed = 0);

// A place the main window can show: an item and, for an app, a tab. No tab equals only no tab.
struct Destination
{
    SidebarItem item;
    std::optional<AppTab> tab;

    friend bool operator==(const Destination&, const Destination&) = default;
};

} // namespace qf
