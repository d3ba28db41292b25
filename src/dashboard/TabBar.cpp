/*
 * Shows a row of tab buttons and keeps their labels, colours and checked state in line with the
 * dashboard state. A click writes the tab into the state, then refresh reads selection, tab and
 * detail width back and hands the same three values to each button's present. The bar doesn't
 * listen to the state: it refreshes itself after construction and after a click, and other changes
 * show once a caller calls refresh. It holds the state by reference, so the state must outlive it.
 */
#include "dashboard/TabBar.h"

#include "dashboard/DashboardState.h"
#include "sync/SyncController.h"
#include "ui/widgets/PlainText.h"

#include <QHBoxLayout>

namespace qf {
namespace {

// Used both for the layout's margins and in barHeight, which must agree.
constexpr int kInset = 3;

Symbol tabSymbol(AppTab tab)
{
    // There is no default case, so a compiler can warn when a new tab has no symbol.
    switch (tab) {
    case AppTab::lifetime:
        return Symbol::chartLineUp;
    case AppTab::summary:
        return Symbol::fourSquares;
    case AppTab::acquisition:
        return Symbol::download;
    case AppTab::monetization:
        return Symbol::handCoins;
    case AppTab::usage:
        return Symbol::pulse;
    case AppTab::suggestions:
        return Symbol::lightbulb;
    case AppTab::nextVersion:
        return Symbol::rocket;
    }
    return Symbol::chartLineUp;
}

} // namespace

int suggestionCount(const DashboardState& state, const QString& appleID)
{
    // The first entry with this ID decides; later ones are not added to it.
    for (const Finding& finding : state.sync().d().findings)
        if (finding.appleID == appleID)
            return int(finding.suggestions.size());
    return 0;
}

QString tabTitle(AppTab tab, int suggestionCount)
{
    if (tab == AppTab::suggestions && suggestionCount > 0)
        return rawValue(tab) + QStringLiteral(" (") + QString::number(suggestionCount) + QLatin1Char(')');
    return rawValue(tab);
}

TabButton::TabButton(AppTab tab, QWidget* parent)
    : ToolbarButton(tabSymbol(tab), 16, rawValue(tab), parent), m_tab(tab)
{
    setAnchor(ScaleAnchor::center);
    setPadding(QMargins(12, 5, 12, 5));
    setCheckable(true);
}

// With 3 suggestions, an unselected suggestions tab reads "3" in a compact bar and its full title
// with "(3)" in a wide one. Tooltip and accessible name keep the full title in both cases, as the
// label may be empty.
void TabButton::present(int suggestionCount, AppTab currentTab, bool compact)
{
    const bool selected = m_tab == currentTab;
    m_title = tabTitle(m_tab, suggestionCount);
    QString label = m_title;
    bool tabular = false;
    if (!selected && compact) {
        label.clear();
        if (m_tab == AppTab::suggestions && suggestionCount > 0) {
            label = QString::number(suggestionCount);
            tabular = true;
        }
    }
    setLabelFont(tabular ? Fonts::tabular(FontRole::text) : Fonts::text());
    setText(label);
    setChecked(selected);
    setInk(selected ? PaletteColor::ink : PaletteColor::inkSecondary);
    setFill(selected ? std::optional<ColorRef>(PaletteColor::surface) : std::nullopt);
    setToolTip(plainToolTip(m_title));
    setAccessibleName(m_title);
    updateGeometry();
}

int TabBar::barHeight()
{
    // Measures a temporary button, so the height is known without a bar. Label font and padding
    // don't depend on the tab.
    const TabButton probe(AppTab::lifetime);
    return probe.sizeHint().height() + 2 * kInset;
}

TabBar::TabBar(DashboardState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("tabBar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(2);
    // Makes the bar follow its size hint as labels appear and vanish.
    row->setSizeConstraint(QLayout::SetFixedSize);
    for (AppTab tab : allAppTabs()) {
        auto* button = new TabButton(tab, this);
        button->setObjectName(QStringLiteral("tab.") + rawValue(tab));
        // A click on the selected tab changes no state, yet it toggled the button off: the bar
        // is presented again either way.
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            m_state.setTab(tab);
            refresh();
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.push_back(button);
    }
    refresh();
}

void TabBar::refresh()
{
    const std::optional<SidebarItem>& selection = m_state.selection();
    // The overview belongs to no app, so its count is 0 and its ID isn't asked for.
    const int count = selection && !selection->isOverview() ? suggestionCount(m_state, selection->appleID()) : 0;
    const bool compact = m_state.detailWidth() < compactDetailWidth;
    for (TabButton* button : m_buttons)
        button->present(count, m_state.tab(), compact);
}

} // namespace qf
