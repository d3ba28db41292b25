#include "app/Application.h"

#include "app/AppCommands.h"
#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "app/RootView.h"
#include "app/SettingsWindow.h"
#include "app/SingleInstance.h"
#include "app/StoreErrorView.h"
#include "app/TrayItem.h"
#include "assistant/Launcher.h"
#include "assistant/Server.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardView.h"
#include "demo/DemoData.h"
#include "demo/DemoHome.h"
#include "demo/DemoSession.h"
#include "demo/DemoTables.h"
#include "platform/InstanceSignals.h"
#include "platform/LaunchArguments.h"
#include "platform/Paths.h"
#include "platform/ProcessLaunch.h"
#include "platform/SettingsWriteQueue.h"
#include "setup/SetupView.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "sync/Recompute.h"
#include "sync/SyncController.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/TrayPresence.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qf {

namespace {

// Neither kept nor cancelled: it lives as long as the process.
QCoro::Task<> startUpTask(SyncController* controller, bool demo)
{
    if (demo) {
        QCoro::Task<> rates = controller->refreshRates();
        co_await rates;
    } else {
        QCoro::Task<> schedule = controller->runSchedule();
        co_await schedule;
    }
}

int quitPipe[2] = {-1, -1};

void requestQuit(int)
{
    const char byte = 'q';
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the run the way the Quit command does, from the event loop.
void quitOnSignals(QCoreApplication& app)
{
    if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char bytes[16];
        while (::read(quitPipe[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = requestQuit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

Application::Application(const QStringList& arguments, StartUpHooks hooks, QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks))
{
    // 1. A demo: asked for through the settings, else on the command line.
    m_demo = consumeOpenDemo(settingsFileLocation()) || hasLaunchArgument(arguments, QStringLiteral("-demo"));
    m_firstRun = hasLaunchArgument(arguments, QStringLiteral("-firstRun"));

    // 2. A demo works in a private home from here on, before anything else reads a path or a
    // setting: the user's store, settings, lock file and socket stay untouched.
    if (m_demo)
        enterDemoHome();

    // 3. The appearance before any window; the will-terminate step at quit.
    m_delegate = new AppDelegate(this);

    // 4. Outside a demo: settings a demo left behind, then the single-instance step.
    if (!m_demo) {
        restoreDemoBackup();
        if (m_hooks.claim)
            m_hooks.claim();
        else
            SingleInstance::claim();
    }

    // 5. The store; a demo's is generated in memory before the first window.
    if (m_demo) {
        m_container = ModelContainer::inMemory();
        if (!m_container)
            qFatal("Store: couldn't make an in-memory store");
        std::unique_ptr<ModelContext> context = m_container->makeContext();
        if (m_hooks.generateDemoData)
            m_hooks.generateDemoData(*context);
        else
            generateDemoData(*context);
    } else {
        if (hasLaunchArgument(arguments, QStringLiteral("-resetStore")))
            deleteStoreFiles();
        const OpenedStore opened = m_hooks.openStore();
        m_backupExists = opened.backupExists;
        m_container = opened.container;
        if (!m_container) {
            m_storeFailed = true;
            m_container = ModelContainer::inMemory();
            if (!m_container)
                qFatal("Store: couldn't make an in-memory store");
        }
    }

    // 6. The controller; a demo's computation reads the demo's listing tables, not the settings.
    if (m_demo) {
        m_controller = std::make_unique<SyncController>(
            m_container, DemoStart{demoSuggestionRecords(), m_firstRun, demoAnalyticsStates()});
        m_controller->setDerivedComputation(derivedComputation(demoListingCaches));
    } else {
        m_controller = std::make_unique<SyncController>(m_container, false);
    }
    if (m_storeFailed)
        m_controller->setStoreFailed(true, m_backupExists);

    // 7. The assistant server; a demo's socket lies in its private home.
    if (!m_storeFailed)
        MCP::updateServer(*m_controller);

    // 8. The background work.
    if (!m_storeFailed) {
        QCoro::Task<> task = startUpTask(m_controller.get(), m_demo);
    }

    // 9. The tray item; some desktops have none, and the application works without it.
    if (!m_storeFailed && trayShown())
        m_tray = new TrayItem(*m_controller, [this] { showMainWindow(); }, [] { QCoreApplication::quit(); }, this);
}

void Application::enterDemoHome()
{
    try {
        m_demoHome = makeDemoHome(settingsFileLocation());
    } catch (const DemoHomeError& error) {
        // Without a home of its own a demo would write into the user's.
        std::fprintf(stderr, "Demo: %s\n", error.what());
        std::fflush(stderr);
        ::_exit(1);
    }
    overrideHomeFolder(m_demoHome);
    removeDemoHomeAtExit(m_demoHome);
}

Application::~Application()
{
    delete m_mainWindow;
    delete m_settings;
    if (m_controller)
        m_controller->stopSchedule();
}

ModelContext* Application::viewContext() const
{
    return m_controller->mainContext();
}

QWidget* Application::makePage(RootPage page, QWidget* parent)
{
    switch (page) {
    case RootPage::storeError:
        m_storeError = new StoreErrorView([] { QCoreApplication::quit(); }, [this] { startFresh(); }, parent);
        return m_storeError;
    case RootPage::dashboard: {
        auto* dashboard = new DashboardView(*m_controller, parent);
        if (m_mainWindow)
            m_mainWindow->setNavigation(&dashboard->state());
        return dashboard;
    }
    case RootPage::setup:
        break;
    }
    return new SetupView(*m_controller, {}, parent);
}

void Application::startFresh()
{
    const std::optional<QString> problem =
        qf::startFresh(m_backupExists, m_hooks.launchInstance ? m_hooks.launchInstance : launchNewInstance);
    if (!problem)
        return;
    if (m_storeError)
        m_storeError->showProblem(*problem);
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Couldn\u2019t start fresh"),
                                  QStringLiteral("Couldn\u2019t start fresh"), QMessageBox::NoButton, m_mainWindow);
    alert->setObjectName(QStringLiteral("startFreshError"));
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(*problem);
    // Paths and the system's words are shown as they are, never as markup.
    if (auto* message = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        message->setTextFormat(Qt::PlainText);
    QPushButton* ok = alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    alert->setDefaultButton(ok);
    alert->setEscapeButton(ok);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

MainWindow* Application::showMainWindow()
{
    if (!m_mainWindow) {
        auto* root = new RootView(*m_controller, m_storeFailed, m_firstRun,
                                  [this](RootPage page, QWidget* parent) { return makePage(page, parent); });
        m_mainWindow = new MainWindow(root);
        addAppCommands(*m_mainWindow, m_demo);
        if (auto* dashboard = qobject_cast<DashboardView*>(root->pageWidget()))
            m_mainWindow->setNavigation(&dashboard->state());
        connect(m_mainWindow, &MainWindow::settingsRequested, this, &Application::showSettings);
        connect(m_mainWindow, &MainWindow::shown, this, [] { InstanceSignals::sendReady(); });
        m_mainWindow->placeAtStart();
    }
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
    return m_mainWindow;
}

SettingsWindow* Application::showSettings()
{
    const bool made = !m_settings;
    if (made)
        m_settings = new SettingsWindow(*m_controller);
    if (m_mainWindow && m_mainWindow->isVisible()) {
        m_settings->setOwner(*m_mainWindow);
        if (made)
            m_settings->centreOver(*m_mainWindow);
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
    return m_settings;
}

int runApplication(int argc, char** argv)
{
    // Without any display the application still serves assistants and runs its schedule.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::signal(SIGPIPE, SIG_IGN);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillfen"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.ostwick.quillfen"));
    setUpIconTheme();
    QApplication::setWindowIcon(appIcon());
    Theme::install(app);
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnSignals(app);

    auto* application = new Application(app.arguments());
    // Started by an assistant's relay: it serves in the background (in the tray, where there is
    // one) until the user opens Quillfen. A store that failed to open has nothing to serve and
    // no tray item, so its window shows all the same.
    if (!hasLaunchArgument(app.arguments(), QLatin1String(MCP::backgroundArgument)) || application->storeFailed())
        application->showMainWindow();
    const int status = app.exec();

    // Every value handed to the settings write queue (the seen markers waiting for a pause went
    // to it as the loop ended) reaches its file: _exit skips the routines that would wait.
    SettingsWriteQueue::waitForWrites();
    // Workers (a sync, a tool call) are not waited for: a newer copy waits for this one to end.
    MCP::shutDownServer();
    // _exit skips the destructors: the store is closed here (a worker still running keeps its
    // own connection, and SQLite tidies up after it at the next start).
    application->controller().closeMainContext();
    // _exit skips the handlers that would remove a demo's home; no write is left to make it again.
    if (application->demo())
        QDir(application->demoHome()).removeRecursively();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

} // namespace qf
