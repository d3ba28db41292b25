#pragma once

#include "app/Application.h"
#include "assistant/Server.h"
#include "demo/DemoSession.h"
#include "platform/Paths.h"
#include "support/ControllerHarness.h"
#include "support/FakeRateService.h"
#include "support/TempHome.h"
#include "sync/SyncReporter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qf::test {

// The windowed application started in process: a temporary home and runtime folder, no claim
// on the running copy, a local rate service, no App Store Connect and no sync runs.
class AppFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("QUILLFEN_ASC_URL", "http://127.0.0.1:9");
        m_runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        setDemoInstanceForTesting(false);
    }

    void TearDown() override
    {
        if (app) {
            EXPECT_TRUE(spinUntil([this] { return idle(app->controller()); }));
            app.reset();
        }
        MCP::shutDownServer();
        clearHomeFolderOverrideForTesting();
        setDemoInstanceForTesting(false);
        qunsetenv("QUILLFEN_ASC_URL");
        qputenv("XDG_RUNTIME_DIR", m_runtime);
    }

    // Starts the application with the arguments and shows its main window.
    Application& launch(const QStringList& arguments, StartUpHooks hooks = {})
    {
        hooks.claim = [] {};
        app = std::make_unique<Application>(QStringList{QStringLiteral("quillfen")} + arguments, hooks);
        app->controller().setFullSyncRunner([](const std::shared_ptr<ModelContainer>&, SyncReporter&) {});
        app->showMainWindow();
        return *app;
    }

    TempHome home;
    QTemporaryDir runtime;
    FakeRateService rates;
    std::unique_ptr<Application> app;

private:
    QByteArray m_runtime;
};

} // namespace qf::test
