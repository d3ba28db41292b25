// The start-up of the windowed application, in process: the store opener and the claim are
// injected, the secret store lives in memory and the home is temporary.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/RootView.h"
#include "app/SettingsWindow.h"
#include "assistant/Server.h"
#include "connect/Credentials.h"
#include "demo/DemoTables.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"
#include "store/StoreFile.h"
#include "support/ControllerHarness.h"
#include "support/FakeRateService.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "sync/SyncController.h"
#include "sync/SyncReporter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace qf {
namespace {

using namespace test;

Credentials testKey(const QString& issuerID = QStringLiteral("A"))
{
    return Credentials{QStringLiteral("ABCDE12345"), issuerID, QStringLiteral("85012345"),
                       QStringLiteral("-----BEGIN PRIVATE KEY-----\nnot a real key\n-----END PRIVATE KEY-----\n")};
}

class StartUpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("QUILLFEN_ASC_URL", "http://127.0.0.1:9");
        // A demo's private home goes here, not into the real runtime folder.
        m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        m_runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        Credentials::remove();
        Settings settings;
        settings.setValue(QStringLiteral("baseCurrency"), QStringLiteral("USD"));
        settings.sync();
    }

    void TearDown() override
    {
        stop();
        MCP::shutDownServer();
        clearHomeFolderOverrideForTesting();
        Credentials::remove();
        qunsetenv("QUILLFEN_ASC_URL");
        if (m_hadRuntime)
            qputenv("XDG_RUNTIME_DIR", m_runtime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    void stop()
    {
        if (app) {
            EXPECT_TRUE(spinUntil([this] { return idle(app->controller()); }));
            app.reset();
        }
        clearHomeFolderOverrideForTesting();
    }

    Application& start(const QStringList& arguments, StartUpHooks hooks = {})
    {
        hooks.claim = [this] { ++claims; };
        hooks.openStore = [this] {
            storePresentAtOpen = QFile::exists(defaultStoreUrl());
            ++opens;
            return openStore();
        };
        app = std::make_unique<Application>(QStringList{QStringLiteral("quillfen")} + arguments, hooks);
        app->controller().setFullSyncRunner([](const std::shared_ptr<ModelContainer>&, SyncReporter&) {});
        app->showMainWindow();
        return *app;
    }

    RootPage page() const
    {
        return static_cast<RootView*>(app->mainWindow()->centralWidget())->page();
    }

    void writeStore(const QByteArray& bytes)
    {
        QFile file(defaultStoreUrl());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    TempHome home;
    QTemporaryDir runtime;
    FakeRateService rates;
    int claims = 0;
    int opens = 0;
    bool storePresentAtOpen = false;
    std::unique_ptr<Application> app;

private:
    bool m_hadRuntime = false;
    QByteArray m_runtime;
};

TEST_F(StartUpTest, ADemoLeavesTheStoreFilesAloneAndNeverClaims)
{
    writeStore("not a store");
    const QString userStore = defaultStoreUrl();
    Application& started = start({QStringLiteral("-demo"), QStringLiteral("-resetStore")});
    QFile file(userStore);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "not a store");
    EXPECT_TRUE(started.demo());
    EXPECT_TRUE(started.container()->isInMemory());
    EXPECT_EQ(claims, 0);
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(page(), RootPage::dashboard);
}

// A demo reads and writes only a private home with a copy of the user's settings: the user's file,
// store and socket stay as they were, while the demo serves its own socket and shows the generated
// account through the demo tables.
TEST_F(StartUpTest, ADemoRunsInAPrivateHomeOnTheGeneratedAccount)
{
    {
        Settings user;
        user.setValue(QStringLiteral("mcpEnabled"), true);
        user.setValue(QStringLiteral("appearance"), QStringLiteral("dark"));
        user.setValue(QStringLiteral("demoBackup"), QVariantMap{{"appearance", "light"}});
        user.sync();
    }
    const QString userSettings = settingsFilePath();
    const QByteArray userBytes = [&] {
        QFile file(userSettings);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVariantMap expectedCopy = Settings().snapshot();
    expectedCopy.remove(QStringLiteral("demoBackup"));
    const QStringList userFiles = QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    Application& started = start({QStringLiteral("-demo")});
    const QString privateHome = started.demoHome();
    EXPECT_EQ(QFileInfo(privateHome).path(), runtime.path());
    EXPECT_TRUE(QFileInfo(privateHome).fileName().startsWith(QStringLiteral("quillfen-demo-%1-").arg(::getpid())));
    EXPECT_EQ(homeFolder(), privateHome);
    EXPECT_EQ(settingsFilePath(), privateHome + QStringLiteral("/settings.json"));
    EXPECT_EQ(Settings().snapshot(), expectedCopy);

    // The socket follows the copied switch, in the private home.
    EXPECT_TRUE(MCP::serverRunning());
    EXPECT_TRUE(QFileInfo(privateHome + QStringLiteral("/mcp.sock")).exists());

    // The generated account, with the computation reading the demo's own tables.
    SyncController& controller = started.controller();
    EXPECT_EQ(started.viewContext()->count<TrackedApp>(), 3);
    EXPECT_EQ(controller.d().subjects, demoSuggestionRecords());
    EXPECT_EQ(controller.analyticsState(), demoAnalyticsStates());
    ASSERT_TRUE(spinUntil([&] { return controller.loaded(); }));
    EXPECT_FALSE(controller.d().priceChanges.value(QStringLiteral("900000002")).isEmpty());

    // What the demo writes ends in its copy.
    Settings demoSettings;
    demoSettings.setValue(QStringLiteral("appearance"), QStringLiteral("light"));
    demoSettings.sync();
    stop();

    QFile file(userSettings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), userBytes);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), userFiles)
        << "no store, lock file or socket in the user's home";
}

TEST_F(StartUpTest, ResetStoreRemovesTheFilesBeforeTheOpen)
{
    writeStore("not a store");
    Application& started = start({QStringLiteral("-resetStore")});
    EXPECT_EQ(claims, 1);
    EXPECT_FALSE(storePresentAtOpen);
    EXPECT_FALSE(started.storeFailed());
    EXPECT_FALSE(started.container()->isInMemory());
    EXPECT_EQ(page(), RootPage::setup);
}

TEST_F(StartUpTest, AGarbageStoreShowsTheFailureScreenAndStartsNoWork)
{
    writeStore("this is not an SQLite database, not even close to one");
    testKey().save();
    Settings settings;
    settings.setValue(QStringLiteral("mcpEnabled"), true);
    settings.setValue(QStringLiteral("dataIssuerID"), QStringLiteral("A"));
    settings.sync();

    testing::internal::CaptureStdout();
    Application& started = start({});
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Store: couldn't open: "), std::string::npos) << output;

    EXPECT_TRUE(started.storeFailed());
    EXPECT_TRUE(started.container()->isInMemory());
    EXPECT_EQ(page(), RootPage::storeError) << "even with a key stored";
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("mcp.sock"))));
    EXPECT_FALSE(MCP::serverRunning());
    EXPECT_FALSE(started.controller().scheduleRunning());

    inLightAndDark([&](const QString& appearance) {
        MainWindow* window = started.showMainWindow();
        window->resize(window->minimumSizeHint());
        QCoreApplication::processEvents();
        saveScreenshot(*window, appearance + QStringLiteral("-smallest"));
        window->resize(1280, 860);
        QCoreApplication::processEvents();
        saveScreenshot(*window, appearance + QStringLiteral("-large"));
    });

    ASSERT_TRUE(runToEnd(started.controller().sync()));
    EXPECT_EQ(started.controller().syncRun(), 0) << "the sync was refused";
    EXPECT_TRUE(started.controller().wouldReplaceData(QStringLiteral("B")));
    EXPECT_FALSE(started.controller().wouldReplaceData(QStringLiteral("A")));

    // Taking another team's key sets the unopened store aside instead of wiping the empty one;
    // the copy made when the open failed stays.
    const QStringList backups = QDir(backupsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(backups.size(), 1);
    started.controller().connect(testKey(QStringLiteral("B")), true);
    // On a busy machine a recompute may still run, and the wipe waits for it.
    EXPECT_TRUE(test::spinUntil([] { return !QFile::exists(defaultStoreUrl()); }));
    EXPECT_EQ(QDir(backupsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), backups);
    EXPECT_TRUE(test::spinUntil([] { return Settings().string(QStringLiteral("dataIssuerID")) == QStringLiteral("B"); }));
}

// The store broke after this version's backup of the morning: Start Fresh keeps it, and when the
// new copy can't start, an alert and the screen say so and where the data went.
TEST_F(StartUpTest, AStartFreshThatStopsShortSaysWhatHappenedAndKeepsTheStore)
{
    Settings settings;
    settings.setValue(QStringLiteral("lastRunVersion"), runningVersion());
    settings.sync();
    const QString todays = backupsFolder() + QLatin1Char('/') + backupFolderName(runningVersion(), currentTime());
    ASSERT_TRUE(QDir().mkpath(todays));
    writeStore("a store that broke after the morning's backup");

    StartUpHooks hooks;
    int launches = 0;
    hooks.launchInstance = [&](const QByteArray&) -> std::variant<pid_t, QString> {
        ++launches;
        return QStringLiteral("Permission denied");
    };
    testing::internal::CaptureStdout();
    Application& started = start({}, hooks);
    ASSERT_EQ(page(), RootPage::storeError);
    auto* button = started.mainWindow()->findChild<QPushButton*>(QStringLiteral("startFresh"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(launches, 1);
    const QString moved = todays + QStringLiteral(" (2)");
    EXPECT_EQ(QFile(moved + QStringLiteral("/Quillfen.store")).size(),
              qint64(sizeof "a store that broke after the morning's backup" - 1));
    EXPECT_FALSE(QFile::exists(defaultStoreUrl()));
    const QString said = QStringLiteral("Quillfen couldn\u2019t start again (Permission denied). Your data was moved "
                                        "to %1. Open Quillfen again to start fresh.")
                             .arg(moved);
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        alert = started.mainWindow()->findChild<QMessageBox*>(QStringLiteral("startFreshError"));
        return alert && alert->isVisible();
    }));
    EXPECT_EQ(alert->text(), QStringLiteral("Couldn\u2019t start fresh"));
    EXPECT_EQ(alert->informativeText(), said);
    auto* problem = started.mainWindow()->findChild<QLabel*>(QStringLiteral("problem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->text(), said);
    const QPointer<QMessageBox> shown(alert);
    alert->buttons().front()->click();
    EXPECT_TRUE(spinUntil([&] { return !shown || !shown->isVisible(); }));
}

TEST_F(StartUpTest, ConnectingAKeyReplacesTheSetupFlowWithTheDashboard)
{
    Application& started = start({});
    EXPECT_FALSE(started.storeFailed());
    EXPECT_EQ(page(), RootPage::setup);
    EXPECT_TRUE(started.controller().scheduleRunning());

    started.controller().connect(testKey(), false);
    EXPECT_EQ(page(), RootPage::dashboard);
    started.controller().setConnected(false);
    EXPECT_EQ(page(), RootPage::setup);
}

TEST_F(StartUpTest, ADemoShowsTheDashboardUnlessStartedAsAFirstRun)
{
    const struct
    {
        QStringList arguments;
        RootPage expected;
    } cases[] = {
        {{QStringLiteral("-demo")}, RootPage::dashboard},
        {{QStringLiteral("-demo"), QStringLiteral("-firstRun")}, RootPage::setup},
    };
    for (const auto& c : cases) {
        start(c.arguments);
        EXPECT_EQ(page(), c.expected) << c.arguments.join(' ').toStdString();
        stop();
    }
}

TEST_F(StartUpTest, ADemoRefreshesRatesOnceAndRunsNoSchedule)
{
    rates.on(QStringLiteral("/v2/currencies")).reply(200, FakeRateService::currencies({"EUR", "USD"}));
    rates.on(QStringLiteral("/v2/rates")).reply(200, FakeRateService::rates({{"2025-03-04", "EUR", 0.93}}));
    StartUpHooks hooks;
    // A sale in euros, so that the rates are needed.
    hooks.generateDemoData = [](ModelContext& context) {
        context.insert(std::make_shared<SalesRow>("100", "2025-03-01", "1.0", "1", "EUR", 1, 0.7));
        context.save();
    };
    Application& started = start({QStringLiteral("-demo")}, hooks);
    EXPECT_FALSE(started.controller().scheduleRunning());
    ASSERT_TRUE(spinUntil([&] { return started.controller().rates().has_value(); }));
    spinFor(200);
    EXPECT_EQ(rates.requests(QStringLiteral("/v2/rates")).size(), 1);
    EXPECT_FALSE(started.controller().scheduleRunning());
    EXPECT_FALSE(MCP::serverRunning()) << "a demo leaves the user's socket alone";
}

TEST_F(StartUpTest, TheMainWindowOpensAfreshAfterClosingAndSettingsOpensOnce)
{
    Application& started = start({});
    QPointer<MainWindow> first = started.mainWindow();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Quillfen"));
    first->close();
    spinUntil([&] { return first.isNull(); }, 2000);
    EXPECT_TRUE(first.isNull()) << "closing destroys the window";
    MainWindow* second = started.showMainWindow();
    EXPECT_TRUE(second->isVisible());

    QAction* settings = second->findChild<QAction*>(QStringLiteral("settingsAction"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    settings->trigger();
    ASSERT_NE(started.settingsWindow(), nullptr);
    EXPECT_EQ(started.settingsWindow()->size(), QSize(740, 520));
    settings->trigger();
    EXPECT_EQ(started.showSettings(), started.settingsWindow()) << "one Settings window";

    QPointer<SettingsWindow> shown = started.settingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    // Escape and Ctrl+W close it, as they close the sheets.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QStringLiteral("Ctrl+W"))}) {
        shown = started.showSettings();
        QApplication::setActiveWindow(shown);
        QTest::keySequence(shown, keys);
        EXPECT_TRUE(spinUntil([&] { return shown.isNull(); }, 2000)) << keys.toString().toStdString();
    }
}

} // namespace
} // namespace qf
