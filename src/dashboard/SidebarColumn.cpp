#include "dashboard/SidebarColumn.h"

#include "dashboard/DashboardState.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr int appRole = Qt::UserRole + 1; // the app's id; empty for the portfolio

} // namespace

SidebarColumn::SidebarColumn(DashboardState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("sidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 12, 8, 12);
    m_list = new QListWidget(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSpacing(3);
    // The column's own colour shows through the list.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setFont(Fonts::text());
    m_list->setTextElideMode(Qt::ElideRight);
    column->addWidget(m_list);
    setMinimumWidth(200);

    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QString appleID = item->data(appRole).toString();
        m_state.setSelection(appleID.isEmpty() ? SidebarItem::overview() : SidebarItem::app(appleID));
    });
    connect(&state, &DashboardState::appsChanged, this, &SidebarColumn::rebuild);
    connect(&state, &DashboardState::selectionChanged, this, &SidebarColumn::showSelection);
    rebuild();
}

void SidebarColumn::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::sidebar());
}

void SidebarColumn::rebuild()
{
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    auto* portfolio = new QListWidgetItem(QStringLiteral("Portfolio"), m_list);
    portfolio->setData(appRole, QString());
    for (const std::shared_ptr<TrackedApp>& app : m_state.apps()) {
        // Names are outside text; a list item never reads markup.
        auto* item = new QListWidgetItem(app->name, m_list);
        item->setData(appRole, app->appleID);
    }
    showSelection();
}

void SidebarColumn::showSelection()
{
    const QSignalBlocker blocker(m_list);
    const std::optional<SidebarItem>& selection = m_state.selection();
    const QString wanted = selection && !selection->isOverview() ? selection->appleID() : QString();
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        if (selection && item->data(appRole).toString() == wanted) {
            m_list->setCurrentItem(item);
            return;
        }
    }
    m_list->clearSelection();
}

} // namespace qf
