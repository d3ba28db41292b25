#pragma once

#include "dashboard/DashboardQueries.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QSplitter;
class QVBoxLayout;

namespace qf {

class AppPage;
class DashboardSheets;
class DashboardState;
class OverviewView;
class SidebarColumn;
class SyncController;

// The main window's screen while an account is connected: the sidebar beside the detail, which
// shows the first sync, a busy indicator, one app's page or the portfolio overview.
class DashboardView : public QWidget
{
    Q_OBJECT

public:
    enum class Detail { firstSync, busy, app, overview };

    explicit DashboardView(SyncController& sync, QWidget* parent = nullptr);
    ~DashboardView() override;

    DashboardState& state() const { return *m_state; }
    DashboardQueries& queries() { return m_queries; }
    DashboardSheets& sheets() const { return *m_sheets; }
    SidebarColumn* sidebar() const { return m_sidebar; }

    // What the detail shows now, and its widget.
    Detail detail() const { return m_detail; }
    QWidget* detailWidget() const { return m_detailWidget; }
    AppPage* appPage() const;
    OverviewView* overview() const;
    // The window's title: "Portfolio" without a selection, else the selected item's title.
    QString title() const;
    // The banner above the detail, or null.
    QWidget* banner() const { return m_banner; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Detail chooseDetail() const;
    void updateDetail();
    void showTitle();
    void selectionMoved();
    void markAttentionSeen();
    void appsMoved();
    void derivedPublished();
    void overviewInputsMoved();

    std::unique_ptr<DashboardState> m_state;
    DashboardQueries m_queries;
    SyncController& m_sync;
    QSplitter* m_splitter;
    SidebarColumn* m_sidebar;
    QWidget* m_detailColumn;
    QVBoxLayout* m_detailLayout;
    QPointer<QWidget> m_banner;
    QPointer<QWidget> m_detailWidget;
    Detail m_detail = Detail::busy;
    QString m_detailApp;
    DashboardSheets* m_sheets;
    bool m_shownOnce = false;
    bool m_overviewPending = false;
    size_t m_appCount = 0;
    // markAttentionSeen republishes the derived value; that is no new data to read.
    bool m_markingAttention = false;
};

} // namespace qf
