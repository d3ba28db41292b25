#pragma once

#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "app/StoreErrorView.h"
#include "store/StoreFile.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace qf {

enum class RootPage;
class AppDelegate;
class ModelContainer;
class ModelContext;
class SyncController;
class TrayItem;

// What the start-up asks of the world; tests swap in their own.
struct StartUpHooks
{
    std::function<OpenedStore()> openStore = [] { return qf::openStore(); };
    std::function<void()> claim;        // the single-instance step; none: the product's
    InstanceLauncher launchInstance;    // how Start Fresh starts the new copy; none: the product's
    std::function<void(ModelContext&)> generateDemoData; // none: the demo's own data
};

// Everything one run of the windowed application keeps: the store, the controller, the
// windows. Made once per process after the QApplication.
class Application : public QObject
{
    Q_OBJECT

public:
    explicit Application(const QStringList& arguments, StartUpHooks hooks = {}, QObject* parent = nullptr);
    ~Application() override;

    bool demo() const { return m_demo; }
    // A demo's private folder, which homeFolder() and settingsFilePath() point into.
    const QString& demoHome() const { return m_demoHome; }
    bool storeFailed() const { return m_storeFailed; }
    bool firstRun() const { return m_firstRun; }
    const std::shared_ptr<ModelContainer>& container() const { return m_container; }
    SyncController& controller() const { return *m_controller; }
    // The views' context on the main thread.
    ModelContext* viewContext() const;

    // Makes the main window when none exists, then shows, raises and activates it.
    MainWindow* showMainWindow();
    MainWindow* mainWindow() const { return m_mainWindow; }
    // Opens the Settings window, made afresh when it was closed.
    SettingsWindow* showSettings();
    SettingsWindow* settingsWindow() const { return m_settings; }
    // The tray item, or null without a tray or with a failed store.
    TrayItem* tray() const { return m_tray; }

private:
    QWidget* makePage(RootPage page, QWidget* parent);
    void startFresh();
    void enterDemoHome();

    StartUpHooks m_hooks;
    AppDelegate* m_delegate = nullptr;
    bool m_demo = false;
    QString m_demoHome;
    bool m_firstRun = false;
    bool m_storeFailed = false;
    bool m_backupExists = false;
    std::shared_ptr<ModelContainer> m_container;
    std::unique_ptr<SyncController> m_controller;
    QPointer<MainWindow> m_mainWindow;
    QPointer<SettingsWindow> m_settings;
    QPointer<StoreErrorView> m_storeError;
    TrayItem* m_tray = nullptr;
};

// The windowed application: sets up Qt, starts up, runs until quit, and ends the process.
int runApplication(int argc, char** argv);

} // namespace qf
