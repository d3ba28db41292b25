#include "app/SettingsWindow.h"

namespace qf {

SettingsWindow::SettingsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    setFixedSize(kWidth, kHeight);
}

} // namespace qf
