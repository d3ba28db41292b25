#include "app/SettingsWindow.h"

#include "app/settings/SettingsView.h"

#include <QVBoxLayout>

namespace qf {

SettingsWindow::SettingsWindow(SyncController& sync, QWidget* parent)
    : QWidget(parent, Qt::Window), m_view(new SettingsView(sync, this))
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(rawValue(m_view->pane()));
    setAttribute(Qt::WA_DeleteOnClose);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &SettingsView::titleChanged, this, &QWidget::setWindowTitle);
}

} // namespace qf
