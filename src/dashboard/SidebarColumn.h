#pragma once

#include "dashboard/SidebarApps.h"
#include "insight/AppOrder.h"
#include "ui/widgets/HoverButton.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QMenu;
class QScrollArea;

namespace qf {

class DashboardState;
class SidebarRow;
class SyncFooter;

// The count of new things at the end of an app's row; hidden at 0.
class CountBadge : public QWidget
{
    Q_OBJECT

public:
    explicit CountBadge(QWidget* parent = nullptr);
    int count() const { return m_count; }
    void setCount(int count);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count = 0;
};

// The app rows, placed by hand so that a new order can slide them to their places.
class AppRowList : public QWidget
{
    Q_OBJECT

public:
    explicit AppRowList(QWidget* parent = nullptr);

    // Rows in their new order; `animate` slides the ones that move.
    void setRows(const QList<SidebarRow*>& rows, bool animate);
    const QList<SidebarRow*>& rows() const { return m_rows; }
    // Where each row will rest, whatever is moving now.
    int restingY(int index) const;
    static constexpr int rowPadding = 4;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int slotHeight() const;
    QList<SidebarRow*> m_rows;
};

// The button at the end of the "Apps" header: the up-and-down arrows, opening the list of orders.
class SortMenuButton : public HoverButton
{
    Q_OBJECT

public:
    explicit SortMenuButton(DashboardState& state, QWidget* parent = nullptr);
    QMenu* menu() const { return m_menu; }

protected:
    bool event(QEvent* event) override;

private:
    void showOrder();

    // The dashboard's screen lets its state go before its widgets, which still see the pointer leave.
    QPointer<DashboardState> m_state;
    QMenu* m_menu;
};

// The gear over "Settings": opens the Settings window through the window's own command.
class SettingsLink : public HoverButton
{
    Q_OBJECT

public:
    explicit SettingsLink(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {64, 44}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void settingsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The dashboard's left column: "Portfolio", the apps in the chosen order with their new-things
// badges, and at the bottom the sync footer and the way to Settings.
class SidebarColumn : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarColumn(DashboardState& state, QWidget* parent = nullptr);

    // Numbers, money and dates are written for this locale; the user's unless a test sets one.
    void setTextLocale(const icu::Locale& locale);

    SidebarRow* portfolioRow() const { return m_portfolio; }
    // The app rows in the order shown.
    QList<SidebarRow*> appRows() const { return m_list->rows(); }
    SidebarRow* appRow(const QString& appleID) const { return m_rows.value(appleID); }
    CountBadge* badge(const QString& appleID) const;
    SortMenuButton* sortButton() const { return m_sort; }
    SyncFooter* footer() const { return m_footer; }
    SettingsLink* settingsLink() const { return m_settings; }
    AppRowList* list() const { return m_list; }

    // The apps in the current order, their counts of new things and tooltips' figures.
    Rows<TrackedApp> sortedApps() const;
    int needsALookCount(const QString& appleID) const;
    QString appSubtitle(const QString& appleID) const;

    QSize sizeHint() const override { return {260, 560}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildRows();
    void regroupReviews();
    // The counts and order once more, in a turn of their own.
    void queueRefresh();
    void refresh(bool animate);
    void showSelection();
    void countAll();

    DashboardState& m_state;
    icu::Locale m_locale;
    ReviewsByApp m_reviewsByApp;
    bool m_regroupPending = false;
    bool m_refreshPending = false;
    QHash<QString, int> m_counts;
    QScrollArea* m_scroll;
    SidebarRow* m_portfolio;
    SortMenuButton* m_sort;
    AppRowList* m_list;
    QHash<QString, SidebarRow*> m_rows;
    SyncFooter* m_footer;
    SettingsLink* m_settings;
};

} // namespace qf
