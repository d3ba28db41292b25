/*
 * Keeps the dashboard's detail in step with the state and the sync. Selection and sync signals
 * lead to updateDetail, which asks chooseDetail what belongs there and swaps the page only when
 * the kind or the app differs. An overview already on display is fed new inputs by
 * overviewInputsMoved instead, several changes at a time. The first showEvent refreshes the
 * queries and applies a pending open request. Pages hold references to the state owned here, so
 * they have to go before it.
 */
#include "dashboard/DashboardView.h"

#include "dashboard/AppPage.h"
#include "dashboard/BusySpinner.h"
#include "dashboard/DashboardSheets.h"
#include "dashboard/DashboardState.h"
#include "dashboard/FirstSyncView.h"
#include "dashboard/PortfolioPage.h"
#include "dashboard/SidebarColumn.h"
#include "demo/DemoBanner.h"
#include "demo/DemoSession.h"
#include "demo/OpeningSheet.h"
#include "overview/OverviewView.h"
#include "sync/SyncController.h"
#include "ui/widgets/PageLifecycle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qf {

// m_queries takes *m_state, so m_state has to stay declared before it in the class: members are
// built in declaration order, whatever this list says.
DashboardView::DashboardView(SyncController& sync, QWidget* parent)
    : QWidget(parent), m_state(std::make_unique<DashboardState>(sync)), m_queries(*m_state), m_sync(sync)
{
    setObjectName(QStringLiteral("dashboard"));
    setMinimumSize(1000, 560);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);

    m_sidebar = new SidebarColumn(*m_state, m_splitter);
    m_detailColumn = new QWidget(m_splitter);
    m_detailColumn->setObjectName(QStringLiteral("detailColumn"));
    m_detailColumn->setAutoFillBackground(true);
    m_detailColumn->installEventFilter(this);
    m_detailLayout = new QVBoxLayout(m_detailColumn);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    m_detailLayout->setSpacing(0);
    // Only a demo entered from a normal instance has a way back to show.
    if (isDemoInstance()) {
        m_banner = new DemoBanner(m_detailColumn);
        m_detailLayout->addWidget(m_banner);
    }
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_detailColumn);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({260, 740});

    m_sheets = new DashboardSheets(*m_state, this);

    DashboardState& state = *m_state;
    connect(&state, &DashboardState::selectionChanged, this, &DashboardView::selectionMoved);
    connect(&state, &DashboardState::appsChanged, this, &DashboardView::appsMoved);
    connect(&state, &DashboardState::savedThroughContext, this, [this] { m_queries.refreshInBackground(); });
    connect(&sync, &SyncController::openRequestChanged, this,
            [this] { m_state->applyOpenRequest(m_sync.openRequest()); });
    // Slots run in the order they are connected, so on dChanged derivedPublished drops the kept
    // pages first, updateDetail then settles which page shows, and overviewInputsMoved below looks
    // for the overview last.
    connect(&sync, &SyncController::dChanged, this, &DashboardView::derivedPublished);
    connect(&sync, &SyncController::syncingChanged, this, &DashboardView::updateDetail);
    connect(&sync, &SyncController::lastSyncedAtChanged, this, &DashboardView::updateDetail);
    connect(&sync, &SyncController::loadedChanged, this, &DashboardView::updateDetail);
    connect(&sync, &SyncController::dChanged, this, &DashboardView::updateDetail);
    for (auto changed : {&DashboardState::appsChanged, &DashboardState::reviewsChanged, &DashboardState::appSeenChanged,
                         &DashboardState::rowsRead})
        connect(&state, changed, this, &DashboardView::overviewInputsMoved);
    for (auto changed : {&SyncController::dChanged, &SyncController::analyticsStateChanged,
                         &SyncController::analyticsOffSinceChanged})
        connect(&sync, changed, this, &DashboardView::overviewInputsMoved);
    updateDetail();
    showTitle();
}

DashboardView::~DashboardView()
{
    // The pages reach into the state while they go away, a replaced one still waiting for its
    // deferred delete included.
    delete m_sheets;
    // As a child it would otherwise be deleted by the QWidget base, whose destructor runs after
    // the members, m_state among them, are gone.
    delete m_detailColumn;
}

AppPage* DashboardView::appPage() const
{
    return qobject_cast<AppPage*>(m_detailWidget.data());
}

QString DashboardView::title() const
{
    const std::optional<SidebarItem>& selection = m_state->selection();
    return selection ? m_state->itemTitle(*selection) : QStringLiteral("Portfolio");
}

void DashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce)
        m_queries.refresh();
    m_state->seedSeenMarkers();
    m_state->installBackMonitor();
    if (m_shownOnce)
        return;
    // Set before the request is applied, so that selectionMoved already counts the view as shown
    // if the request changes the selection. The selection is read only afterwards: a request that
    // lands on an app leaves the attention unmarked here.
    m_shownOnce = true;
    m_state->applyOpenRequest(m_sync.openRequest());
    const std::optional<SidebarItem>& selection = m_state->selection();
    if (!selection || selection->isOverview())
        markAttentionSeen();
}

void DashboardView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_state->removeBackMonitor();
}

bool DashboardView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_detailColumn && event->type() == QEvent::Resize)
        m_state->setDetailWidth(m_detailColumn->width());
    return QWidget::eventFilter(watched, event);
}

namespace {

// The portfolio has no figures to show yet: its page would say "No sales data yet".
bool noFiguresYet(const Derived& d)
{
    // none_of is true for an empty list, so having no overviews counts as no figures, the same as
    // overviews that each lack apps.
    return std::none_of(d.overviews.cbegin(), d.overviews.cend(),
                        [](const PortfolioOverview& overview) { return !overview.apps.isEmpty(); });
}

} // namespace

// The order of the checks decides: progress beats the busy indicator, which beats a page. With a
// sync running, lastSyncedAt set and the overviews still empty, the portfolio yields firstSync,
// while a selected app yields its page once loaded. A demo never gets firstSync.
DashboardView::Detail DashboardView::chooseDetail() const
{
    const std::optional<SidebarItem>& selection = m_state->selection();
    const bool portfolio = !selection || selection->isOverview();
    // The first sync records its end before its figures are computed; until they are, the
    // portfolio goes on showing the sync's progress rather than saying there is nothing.
    if (m_sync.syncing() && !m_sync.demo() && (!m_sync.lastSyncedAt() || (portfolio && noFiguresYet(m_sync.d()))))
        return Detail::firstSync;
    if (!m_sync.loaded())
        return Detail::busy;
    if (!portfolio)
        return Detail::app;
    return Detail::overview;
}

void DashboardView::updateDetail()
{
    const Detail detail = chooseDetail();
    const std::optional<SidebarItem>& selection = m_state->selection();
    // Detail::app comes only with a selection that is not the overview, so the dereference holds.
    // For the other kinds the id stays empty, and going from no selection to the overview item
    // finds the same pair and keeps the page.
    const QString app = detail == Detail::app ? selection->appleID() : QString();
    if (m_detailWidget && detail == m_detail && app == m_detailApp)
        return;
    m_sheets->setActive(false);
    // Often the old page's own click asked for the new one (see retireWidget); until it goes it
    // hears nothing more from the state.
    if (QWidget* leaving = m_detailWidget.data()) {
        m_state->disconnect(leaving);
        m_sync.disconnect(leaving);
        retireWidget(leaving);
    }
    m_detail = detail;
    m_detailApp = app;
    QWidget* widget = nullptr;
    switch (detail) {
    case Detail::firstSync:
        widget = new FirstSyncView(m_sync);
        break;
    case Detail::busy: {
        widget = new QWidget;
        auto* centre = new QVBoxLayout(widget);
        centre->addWidget(new BusySpinner, 0, Qt::AlignCenter);
        break;
    }
    case Detail::app:
        widget = new AppPage(*m_state, app);
        break;
    case Detail::overview:
        widget = makePortfolioPage(*m_state);
        break;
    }
    m_detailWidget = widget;
    m_detailLayout->addWidget(widget, 1);
    m_sheets->setActive(detail == Detail::app);
}

OverviewView* DashboardView::overview() const
{
    return qobject_cast<OverviewView*>(m_detailWidget.data());
}

void DashboardView::overviewInputsMoved()
{
    // A refresh changes several inputs in a row; the page takes them once.
    if (m_overviewPending || !overview())
        return;
    // The flag holds until the timer runs on return to the event loop: appsChanged, reviewsChanged
    // and rowsRead in one go lead to one setInputs. The page is looked up again then, as it may
    // have been replaced meanwhile.
    m_overviewPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the early return below, or a later rowsRead could not schedule the update
        // that is put off here.
        m_overviewPending = false;
        // The rows read for a new value come after it: the page is built once, with both.
        if (m_state->readingRows())
            return;
        if (OverviewView* page = overview())
            page->setInputs(overviewInputs(*m_state));
    });
}

void DashboardView::showTitle()
{
    const QString text = title();
    setWindowTitle(text);
    if (window() != this)
        window()->setWindowTitle(text);
}

void DashboardView::selectionMoved()
{
    const std::optional<SidebarItem>& selection = m_state->selection();
    // Before the first show the portfolio has not been on screen; showEvent makes up for that once
    // the view appears.
    if (m_shownOnce && (!selection || selection->isOverview()))
        markAttentionSeen();
    m_state->markSelectedAppSeen();
    updateDetail();
    showTitle();
}

void DashboardView::markAttentionSeen()
{
    // The flag covers a dChanged emitted during the call and holds back derivedPublished alone;
    // updateDetail and overviewInputsMoved still answer it. Without it, marking would start
    // another background refresh.
    m_markingAttention = true;
    m_sync.markAttentionSeen();
    m_markingAttention = false;
}

void DashboardView::appsMoved()
{
    // Seeding follows a change in the number of apps: going from 0 to 3 seeds, a rename among the
    // 3 just updates the title.
    if (m_state->apps().size() != m_appCount) {
        m_appCount = m_state->apps().size();
        m_state->seedSeenMarkers();
    }
    showTitle();
}

void DashboardView::derivedPublished()
{
    if (m_markingAttention)
        return;
    // The app page's hidden tab pages go before the stored rows they would rebuild for are read.
    if (AppPage* page = appPage())
        page->dropKeptPages();
    m_queries.refreshInBackground();
}

} // namespace qf
