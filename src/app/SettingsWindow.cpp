/*
 * Builds the settings window around one SettingsView and places it relative to the main window.
 * The view supplies the title, at first through its pane and later through its signal. Linking and
 * centring are separate calls, and neither makes the main window this one's parent.
 */
#include "app/SettingsWindow.h"

#include "app/settings/SettingsView.h"
#include "ui/widgets/CloseShortcuts.h"

#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace qf {

SettingsWindow::SettingsWindow(SyncController& sync, QWidget* parent)
    : QWidget(parent, Qt::Window), m_view(new SettingsView(sync, this))
{
    setObjectName(QStringLiteral("settings"));
    // The signal below reports only later changes, so the first title is read from the view
    // directly.
    setWindowTitle(rawValue(m_view->pane()));
    setAttribute(Qt::WA_DeleteOnClose);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &SettingsView::titleChanged, this, &QWidget::setWindowTitle);
    addCloseShortcuts(this);
}

void SettingsWindow::setOwner(QWidget& mainWindow)
{
    // Not a child widget, which would go with the main window: only the windows are linked.
    winId();
    // winId() forces the native window into being; without it windowHandle() could still be null
    // for a window not yet shown.
    mainWindow.winId();
    windowHandle()->setTransientParent(mainWindow.windowHandle());
}

void SettingsWindow::centreOver(const QWidget& other)
{
    const QRect frame = other.frameGeometry();
    // Not shown yet, this window has no frame: the other's stands in for it.
    const QSize decoration = isVisible() ? frameGeometry().size() - size() : frame.size() - other.size();
    QRect placed(QPoint(), size() + decoration);
    placed.moveCenter(frame.center());
    if (const QScreen* s = other.screen()) {
        const QRect area = s->availableGeometry();
        // std::max keeps clamp's bounds in order when the window is larger than the area, which
        // then pins it to the left edge. With an area from 0 to 1919 and a frame 740 wide, the
        // left edge stays within 0 and 1180.
        placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - placed.width() + 1)));
        placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - placed.height() + 1)));
    }
    move(placed.topLeft());
}

} // namespace qf
