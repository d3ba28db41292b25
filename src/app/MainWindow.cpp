#include "app/MainWindow.h"

#include "dashboard/DashboardState.h"
#include "dashboard/DashboardToolbar.h"
#include "platform/Settings.h"
#include "ui/widgets/ScreenRoom.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace qf {

namespace {

constexpr int kSaveDelayMs = 400;

} // namespace

MainWindow::MainWindow(QWidget* content, QWidget* parent)
    : QMainWindow(parent), m_saveTimer(new QTimer(this))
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

    // Moves and resizes come in bursts; the last one is written.
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &MainWindow::rememberPlace);
    // The process ends without closing its windows.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::rememberPlace);
}

QRect MainWindow::availableArea() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

QSize MainWindow::contentMinimum() const
{
    const QSize minimum = layout() ? layout()->totalMinimumSize() : minimumSizeHint();
    return minimum.boundedTo(screenRoom(*this));
}

void MainWindow::holdContent()
{
    if (isMaximized() || isFullScreen())
        return;
    const QSize grown = size().expandedTo(contentMinimum());
    if (grown != size())
        resize(grown);
}

void MainWindow::placeAtStart()
{
    m_placed = true;
    const QSize minimum = contentMinimum();
    if (restoreSaved(minimum))
        return;
    const QSize first = sizeHint().expandedTo(minimum).boundedTo(screenRoom(*this));
    resize(first);
    if (const QRect area = availableArea(); area.isValid())
        move(area.center() - QPoint(first.width() / 2, first.height() / 2));
}

bool MainWindow::restoreSaved(QSize minimum)
{
    const std::optional<QString> stored = Settings().string(kGeometryKey);
    // Qt refuses a frame saved on a screen of a very different width; the first place then.
    if (!stored || !restoreGeometry(QByteArray::fromBase64(stored->toLatin1())))
        return false;
    const Qt::WindowStates states = windowState();
    const bool maximised = states & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const QRect normal = maximised ? normalGeometry() : geometry();
    if (normal.width() < minimum.width() || normal.height() < minimum.height()) {
        setWindowState(states & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        return false;
    }
    // Qt brings a frame back onto a screen, its title bar below the screen's top, but at its
    // saved size: one saved on a larger screen is cut to this one's room and moved in from the
    // right and the bottom.
    const QRect area = availableArea();
    const QSize room = screenRoom(*this);
    QRect fitted(normal.topLeft(), normal.size().boundedTo(room));
    if (area.isValid()) {
        // The room leaves a border's width at each side; the bottom border is as wide.
        const int border = (area.width() - room.width()) / 2;
        fitted.moveLeft(std::clamp(fitted.left(), area.left() + border, area.right() + 1 - border - fitted.width()));
        if (fitted.bottom() > area.bottom() - border)
            fitted.moveBottom(area.bottom() - border);
    }
    if (fitted != normal) {
        setWindowState(states & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        setGeometry(fitted);
        setWindowState(states);
    }
    return true;
}

void MainWindow::rememberPlace()
{
    if (!m_placed)
        return;
    m_saveTimer->stop();
    Settings settings;
    settings.setValue(kGeometryKey, QString::fromLatin1(saveGeometry().toBase64()));
    settings.sync();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    rememberPlace();
    QMainWindow::closeEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (m_placed && isVisible())
        m_saveTimer->start();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_placed && isVisible())
        m_saveTimer->start();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_placed && isVisible())
        m_saveTimer->start();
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
    // A new page (the dashboard after the setup flow) may need more room than the last. Within
    // the page the window keeps its size: the toolbar fits what it holds to its width.
    QTimer::singleShot(0, this, &MainWindow::holdContent);
}

void MainWindow::updateGoMenu()
{
    m_back->setEnabled(m_navigation && m_navigation->canGoBack());
    m_forward->setEnabled(m_navigation && m_navigation->canGoForward());
}

void MainWindow::showEvent(QShowEvent* event)
{
    if (!m_placed)
        placeAtStart();
    QMainWindow::showEvent(event);
    emit shown();
}

} // namespace qf
