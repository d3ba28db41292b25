#include "app/MainWindow.h"

#include "dashboard/DashboardState.h"
#include "dashboard/DashboardToolbar.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace qf {

MainWindow::MainWindow(QWidget* content, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quillfen"));
    setAttribute(Qt::WA_DeleteOnClose);

    QMenu* menu = menuBar()->addMenu(QStringLiteral("Quillfen"));
    menu->setObjectName(QStringLiteral("appMenu"));
    QAction* settings = menu->addAction(QStringLiteral("Settings…"));
    settings->setObjectName(QStringLiteral("settingsAction"));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, &MainWindow::settingsRequested);
    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("Quit Quillfen"));
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, [] { QCoreApplication::quit(); });

    QMenu* go = menuBar()->addMenu(QStringLiteral("Go"));
    go->setObjectName(QStringLiteral("goMenu"));
    m_back = go->addAction(QStringLiteral("Back"));
    m_back->setObjectName(QStringLiteral("backAction"));
    m_back->setShortcut(QKeySequence(QStringLiteral("Ctrl+[")));
    connect(m_back, &QAction::triggered, this, [this] {
        if (m_navigation)
            m_navigation->navigate(true);
    });
    m_forward = go->addAction(QStringLiteral("Forward"));
    m_forward->setObjectName(QStringLiteral("forwardAction"));
    m_forward->setShortcut(QKeySequence(QStringLiteral("Ctrl+]")));
    connect(m_forward, &QAction::triggered, this, [this] {
        if (m_navigation)
            m_navigation->navigate(false);
    });
    updateGoMenu();

    setCentralWidget(content);
}

void MainWindow::setNavigation(DashboardState* dashboard)
{
    if (m_navigation)
        disconnect(m_navigation, nullptr, this, nullptr);
    m_navigation = dashboard;
    delete m_toolbar.data();
    if (dashboard) {
        connect(dashboard, &DashboardState::historyChanged, this, &MainWindow::updateGoMenu);
        connect(dashboard, &QObject::destroyed, this, &MainWindow::updateGoMenu, Qt::QueuedConnection);
        // The toolbar reads the dashboard's state, so it goes with it.
        m_toolbar = new DashboardToolbar(*dashboard, this);
        addToolBar(Qt::TopToolBarArea, m_toolbar);
        connect(dashboard, &QObject::destroyed, m_toolbar, [toolbar = m_toolbar] { delete toolbar; });
    }
    updateGoMenu();
}

void MainWindow::updateGoMenu()
{
    m_back->setEnabled(m_navigation && m_navigation->canGoBack());
    m_forward->setEnabled(m_navigation && m_navigation->canGoForward());
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    emit shown();
}

} // namespace qf
