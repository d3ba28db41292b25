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
    QSize minimum = layout() ? layout()->totalMinimumSize() : minimumSizeHint();
    // A toolbar folds what doesn't fit behind an extension button; the window shows it whole.
    if (m_toolbar)
        minimum.setWidth(std::max(minimum.width(), m_toolbar->sizeHint().width()));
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
    const QRect area = availableArea();
    bool maximised = false;
    std::optional<QRect> saved;
    if (const std::optional<QVariantMap> stored = Settings().dictionary(kGeometryKey)) {
        const QRect frame(stored->value(QStringLiteral("x")).toInt(), stored->value(QStringLiteral("y")).toInt(),
                          stored->value(QStringLiteral("width")).toInt(), stored->value(QStringLiteral("height")).toInt());
        bool onScreen = false;
        for (const QScreen* s : QGuiApplication::screens())
            onScreen = onScreen || s->availableGeometry().intersects(frame);
        if (onScreen && frame.width() >= minimum.width() && frame.height() >= minimum.height()) {
            saved = frame;
            maximised = stored->value(QStringLiteral("maximized")).toBool();
        }
    }
    if (saved) {
        setGeometry(*saved);
    } else {
        const QSize first = sizeHint().expandedTo(minimum).boundedTo(screenRoom(*this));
        resize(first);
        if (area.isValid())
            move(area.center() - QPoint(first.width() / 2, first.height() / 2));
    }
    if (maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::rememberPlace()
{
    if (!m_placed)
        return;
    m_saveTimer->stop();
    // Maximised, the size to come back to is the one before.
    const QRect frame = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    if (!frame.isValid())
        return;
    Settings settings;
    settings.setValue(kGeometryKey, QVariantMap{{QStringLiteral("x"), frame.x()},
                                                {QStringLiteral("y"), frame.y()},
                                                {QStringLiteral("width"), frame.width()},
                                                {QStringLiteral("height"), frame.height()},
                                                {QStringLiteral("maximized"), isMaximized()}});
    settings.sync();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the toolbar is watched; it is not touched here, as it may be on its way out.
    if (event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, &MainWindow::holdContent);
    return QMainWindow::eventFilter(watched, event);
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
        // The toolbar widens when an app's tabs come in.
        m_toolbar->installEventFilter(this);
    }
    updateGoMenu();
    // A new page (the dashboard after the setup flow) may need more room than the last.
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
