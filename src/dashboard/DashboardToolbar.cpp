/*
 * Builds the bar above the dashboard: back and forward buttons on the left, a tab bar in the
 * middle and the check button on the right. The constructor wires signals of the state, the sync
 * controller and the theme to small update methods, then runs those once for the starting state.
 * The tab bar exists only while an app is selected, so m_tabBar may be null and is tested before
 * each use. Clicks on the history buttons go to the state, whose signals bring the result back
 * here.
 */
#include "dashboard/DashboardToolbar.h"

#include "dashboard/CheckButton.h"
#include "dashboard/DashboardState.h"
#include "dashboard/TabBar.h"
#include "sync/SyncController.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainText.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>

namespace qf {

DashboardToolbar::DashboardToolbar(DashboardState& state, QWidget* parent)
    : QToolBar(parent), m_state(state)
{
    setObjectName(QStringLiteral("dashboardToolbar"));
    setMovable(false);
    setFloatable(false);
    // The bar is meant to stay visible. This takes its show/hide entry out of the window's menu,
    // and PreventContextMenu below keeps a right click from being passed on to the parent.
    toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setBackgroundRole(QPalette::Window);
    // The fill comes from the palette's Window colour and is drawn before the paint event, so it
    // remains although event() swallows painting.
    setAutoFillBackground(true);

    // Equal outer columns keep the tab bar in the middle of the window whatever stands beside it.
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("toolbarRow"));
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setHorizontalSpacing(8);

    auto* leading = new QWidget(row);
    auto* history = new QHBoxLayout(leading);
    history->setContentsMargins(0, 0, 0, 0);
    history->setSpacing(2);
    m_back = new ToolbarButton(Symbol::chevronLeft, 14, QStringLiteral("Back"), leading);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setPadding(QMargins(8, 4, 8, 4));
    m_forward = new ToolbarButton(Symbol::chevronRight, 14, QStringLiteral("Forward"), leading);
    m_forward->setObjectName(QStringLiteral("forwardButton"));
    m_forward->setPadding(QMargins(8, 4, 8, 4));
    history->addWidget(m_back);
    history->addWidget(m_forward);
    connect(m_back, &QAbstractButton::clicked, this, [this] { m_state.navigate(true); });
    connect(m_forward, &QAbstractButton::clicked, this, [this] { m_state.navigate(false); });

    m_middle = new QWidget(row);
    // Reserves the tab bar's height even while there is none, so moving between the overview and
    // an app does not change the height of this column.
    m_middle->setMinimumHeight(TabBar::barHeight());
    auto* middle = new QHBoxLayout(m_middle);
    middle->setContentsMargins(0, 0, 0, 0);

    m_check = new CheckButton(state, row);

    grid->addWidget(leading, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_middle, 0, 1, Qt::AlignCenter);
    grid->addWidget(m_check, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    // The outer columns share the spare width equally. In a row 1012 wide, margins take 12 and the
    // two gaps 16, leaving 984; a tab bar of 400 leaves 292 for each side. This holds while
    // neither side needs more than its share.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    addWidget(row);

    connect(&state, &DashboardState::historyChanged, this, &DashboardToolbar::updateHistory);
    // The tooltips contain destination labels, so they are built again when the app rows change.
    connect(&state, &DashboardState::appsChanged, this, &DashboardToolbar::updateHistory);
    connect(&state, &DashboardState::selectionChanged, this, &DashboardToolbar::updateTabBar);
    for (auto changed : {&DashboardState::tabChanged, &DashboardState::detailWidthChanged})
        connect(&state, changed, this, [this] {
            if (m_tabBar)
                m_tabBar->refresh();
        });
    SyncController& sync = state.sync();
    connect(&sync, &SyncController::dChanged, this, [this] {
        if (m_tabBar)
            m_tabBar->refresh();
    });
    for (auto changed : {&SyncController::syncingChanged, &SyncController::quickSyncingChanged,
                         &SyncController::checkingAppChanged, &SyncController::checkFailedChanged,
                         &SyncController::checkedAtChanged, &SyncController::lastQuickChanged,
                         &SyncController::lastSyncedAtChanged})
        connect(&sync, changed, m_check, &CheckButton::refresh);
    for (auto changed : {&DashboardState::selectionChanged, &DashboardState::appsChanged})
        connect(&state, changed, m_check, &CheckButton::refresh);
    connect(&Theme::instance(), &Theme::darkChanged, this, &DashboardToolbar::updateBackground);

    // Signals report only later changes, so the present state is applied once by hand.
    updateBackground();
    updateHistory();
    updateTabBar();
}

bool DashboardToolbar::event(QEvent* event)
{
    // Qt's toolbar would draw its own handle and frame; the bar is plain background.
    if (event->type() == QEvent::Paint)
        return true;
    return QToolBar::event(event);
}

// The last entry of either list is the nearest step. With two places behind, the tooltip names the
// second, the one left most recently. last() must not be called on an empty list, hence the plain
// text in that case.
void DashboardToolbar::updateHistory()
{
    const History& history = m_state.history();
    m_back->setEnabled(!history.back.isEmpty());
    m_forward->setEnabled(!history.forward.isEmpty());
    m_back->setToolTip(plainToolTip(history.back.isEmpty() ? QStringLiteral("Back")
                                                           : QStringLiteral("Back to ") +
                                                                 m_state.destinationLabel(history.back.last()) +
                                                                 QStringLiteral(" (Ctrl+[)")));
    m_forward->setToolTip(plainToolTip(history.forward.isEmpty()
                                           ? QStringLiteral("Forward")
                                           : QStringLiteral("Forward to ") +
                                                 m_state.destinationLabel(history.forward.last()) +
                                                 QStringLiteral(" (Ctrl+])")));
}

// Going from one app to another keeps the tab bar and refreshes it. The overview, or no selection
// at all, removes it.
void DashboardToolbar::updateTabBar()
{
    const std::optional<SidebarItem>& selection = m_state.selection();
    const bool app = selection && !selection->isOverview();
    if (app && !m_tabBar) {
        m_tabBar = new TabBar(m_state, m_middle);
        m_middle->layout()->addWidget(m_tabBar);
    } else if (!app && m_tabBar) {
        retireWidget(m_tabBar);
        // Cleared at once, so that the guarded refreshes skip the retired bar and the next app
        // gets a new one.
        m_tabBar = nullptr;
    }
    if (m_tabBar)
        m_tabBar->refresh();
}

void DashboardToolbar::updateBackground()
{
    // Works on a copy of the current palette, so the other colour roles keep their values.
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Palette::background());
    setPalette(colors);
}

} // namespace qf
