// The real application clicked through as a user would: the start-up path, the main window with
// its sidebar, overview, app pages, tabs and sheets, and the Settings window, driven only by mouse
// and key events. Every route runs on the generated demo account and on a home that qf-sync
// filled from qf-fake-account, so that a widget freed inside its own event shows up here (under
// the address sanitizer, or with MALLOC_PERTURB_ in an optimised build).

#include "clickthrough/ClickDriver.h"
#include "clickthrough/ClickRoutes.h"
#include "clickthrough/SyncedAccount.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "connect/Credentials.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "support/AppFixture.h"
#include "support/FakeAppStoreConnect.h"
#include "sync/SyncController.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace test;

enum class DataSet { demo, account };

// The in-process application of the other app tests, plus the account's credentials and keyring.
class ClickThroughFixture : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Credentials::remove();
    }

    void TearDown() override
    {
        AppFixture::TearDown();
        Credentials::remove();
        setSecretStoreForTesting(std::make_shared<MemorySecretStore>());
        qunsetenv("QUILLFEN_LOOKUP_URL");
    }

    // Starts the application on the data set the way main() does, and waits for its window.
    void start(DataSet data, const QStringList& arguments = {}, bool connected = true)
    {
        if (data == DataSet::account) {
            const SyncedAccount& account = SyncedAccount::shared();
            ASSERT_TRUE(account.ready()) << account.problem().toStdString();
            ASSERT_TRUE(account.copyHomeTo(home.path()));
            // The account's own keyring: the private Secret Service where the test runs on one.
            if (qEnvironmentVariableIsSet("QUILLFEN_PRIVATE_KEYRING"))
                setSecretStoreForTesting(std::make_shared<SecretServiceStore>());
            if (connected)
                account.credentials().save();
            qputenv("QUILLFEN_ASC_URL", account.ascUrl().toUtf8());
            qputenv("QUILLFEN_LOOKUP_URL", account.lookupUrl().toUtf8());
        }
        Settings settings;
        settings.setValue(QStringLiteral("baseCurrency"), QStringLiteral("USD"));
        if (data == DataSet::account)
            settings.setValue(QStringLiteral("dataIssuerID"), SyncedAccount::shared().credentials().issuerID);
        settings.sync();

        // The sync itself is not what is clicked through; the data is in the store already.
        launch(data == DataSet::demo ? QStringList{QStringLiteral("-demo")} + arguments : arguments);
        MainWindow* window = app->mainWindow();
        // Wide, and within the laptop screen the test runs on, so that what opens over the
        // window or beside it has room.
        window->resize(1400, 850);
        window->move(window->screen()->availableGeometry().topLeft());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        driver = std::make_unique<ClickDriver>(*app);
    }

    std::unique_ptr<ClickDriver> driver;
};

class ClickThroughTest : public ClickThroughFixture,
                         public ::testing::WithParamInterface<std::tuple<DataSet, size_t>>
{
};

TEST_P(ClickThroughTest, Route)
{
    const auto [data, index] = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(data));
    ASSERT_TRUE(driver->dashboard()) << "no dashboard after start-up";
    ASSERT_TRUE(driver->waitFor([&] { return app->controller().loaded(); }));
    ASSERT_TRUE(driver->showsPortfolio());
    ASSERT_GE(driver->appIDs().size(), 2);
    ASSERT_TRUE(driver->waitUntilIdle());
    dashboardRoutes()[index].run(*driver);
}

INSTANTIATE_TEST_SUITE_P(Routes, ClickThroughTest,
                         ::testing::Combine(::testing::Values(DataSet::demo, DataSet::account),
                                            ::testing::Range(size_t(0), dashboardRoutes().size())),
                         [](const ::testing::TestParamInfo<std::tuple<DataSet, size_t>>& info) {
                             return std::string(std::get<0>(info.param) == DataSet::demo ? "Demo" : "Account") +
                                    dashboardRoutes()[std::get<1>(info.param)].name;
                         });

// The first run of a demo: the setup flow with the pretend check, every step to the dashboard.
TEST_F(ClickThroughFixture, DemoFirstRunSetsUpToTheDashboard)
{
    FakeAppStoreConnect keys; // only for a key that parses
    QTemporaryDir keyFolder;
    const QString keyPath = keyFolder.filePath(QStringLiteral("AuthKey_%1.p8").arg(keys.credentials().keyID));
    {
        QFile file(keyPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(keys.credentials().p8.toUtf8());
    }
    ASSERT_NO_FATAL_FAILURE(start(DataSet::demo, {QStringLiteral("-firstRun")}));
    ClickDriver& d = *driver;
    ASSERT_NE(d.one(QStringLiteral("connectPage")), nullptr);
    EXPECT_EQ(d.dashboard(), nullptr);

    // The key file through the file chooser, typed as a path.
    d.click(d.one(QStringLiteral("chooseButton")));
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("keyFileDialog")).isEmpty(); }));
    auto* dialog = d.one<QFileDialog>(QStringLiteral("keyFileDialog"));
    ASSERT_NE(dialog, nullptr);
    QWidget* fileName = d.one(QStringLiteral("fileNameEdit"), dialog);
    d.type(fileName, keyPath);
    d.pressOn(fileName, Qt::Key_Return);
    ASSERT_TRUE(d.waitFor([&] { return d.shown(QStringLiteral("keyFileDialog")).isEmpty(); }));

    for (const auto& [input, text] : {std::pair{"issuerInput", keys.credentials().issuerID},
                                      std::pair{"vendorInput", keys.credentials().vendorNumber}}) {
        QWidget* box = d.one(QString::fromLatin1(input));
        ASSERT_NE(box, nullptr);
        d.type(box->findChild<QLineEdit*>(), text);
    }
    auto* connectButton = d.one<QAbstractButton>(QStringLiteral("connectButton"));
    ASSERT_NE(connectButton, nullptr);
    ASSERT_TRUE(d.waitFor([&] { return connectButton->isEnabled(); })) << "the form does not take the key";
    d.click(connectButton);
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("analyticsPage")).isEmpty(); }))
        << "step 2 did not show";

    d.click(d.one(QStringLiteral("setUpButton")));
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("revealButton")).isEmpty(); }));
    d.click(d.shown(QStringLiteral("revealButton")).first());
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("howLine")).isEmpty(); }));
    d.click(d.one(QStringLiteral("checkButton")));
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("continueButton")).isEmpty(); }))
        << "the pretend check did not finish";
    d.click(d.one(QStringLiteral("continueButton")));
    ASSERT_TRUE(d.waitFor([&] { return d.dashboard() != nullptr; })) << "no dashboard after the last step";
    EXPECT_TRUE(d.showsPortfolio());
}

// The account's first run: its key chosen in the setup flow, connected against the account,
// step 2 skipped; the dashboard takes the setup flow's place inside the click that finished it.
TEST_F(ClickThroughFixture, AccountFirstRunSetsUpToTheDashboard)
{
    const SyncedAccount& account = SyncedAccount::shared();
    ASSERT_TRUE(account.ready()) << account.problem().toStdString();
    QTemporaryDir keyFolder;
    const QString keyPath = keyFolder.filePath(QStringLiteral("AuthKey_%1.p8").arg(account.credentials().keyID));
    {
        QFile file(keyPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(account.credentials().p8.toUtf8());
    }
    ASSERT_NO_FATAL_FAILURE(start(DataSet::account, {}, false));
    ClickDriver& d = *driver;
    ASSERT_NE(d.one(QStringLiteral("connectPage")), nullptr);
    EXPECT_EQ(d.dashboard(), nullptr);

    d.click(d.one(QStringLiteral("chooseButton")));
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("keyFileDialog")).isEmpty(); }));
    QWidget* fileName = d.one(QStringLiteral("fileNameEdit"), d.one(QStringLiteral("keyFileDialog")));
    d.type(fileName, keyPath);
    d.pressOn(fileName, Qt::Key_Return);
    ASSERT_TRUE(d.waitFor([&] { return d.shown(QStringLiteral("keyFileDialog")).isEmpty(); }));
    for (const auto& [input, text] : {std::pair{"issuerInput", account.credentials().issuerID},
                                      std::pair{"vendorInput", account.credentials().vendorNumber}}) {
        QWidget* box = d.one(QString::fromLatin1(input));
        ASSERT_NE(box, nullptr);
        d.type(box->findChild<QLineEdit*>(), text);
    }
    auto* connectButton = d.one<QAbstractButton>(QStringLiteral("connectButton"));
    ASSERT_NE(connectButton, nullptr);
    ASSERT_TRUE(d.waitFor([&] { return connectButton->isEnabled(); })) << "the form does not take the key";
    d.click(connectButton);
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("skipButton")).isEmpty(); }))
        << "step 2 offered no way on after connecting to the account; the window reads: " << [&] {
               QStringList texts;
               for (const QLabel* label : d.window()->findChildren<QLabel*>()) {
                   if (label->isVisible() && !label->text().isEmpty())
                       texts.append(label->text());
               }
               return texts.join(QStringLiteral(" | ")).toStdString();
           }();
    d.click([&]() -> QWidget* {
        const QList<QWidget*> skips = d.shown(QStringLiteral("skipButton"));
        return skips.isEmpty() ? nullptr : skips.first();
    });
    ASSERT_TRUE(d.waitFor([&] { return d.dashboard() != nullptr; })) << "no dashboard after step 2";
    ASSERT_TRUE(d.waitFor([&] { return app->controller().loaded(); }));
    EXPECT_TRUE(d.showsPortfolio());
}

// Disconnect in Settings on the synced account: the main window shows the setup form under the
// application's name, and the pane says where to connect. (A demo has no key to disconnect.)
TEST_F(ClickThroughFixture, AccountDisconnectedInSettingsSaysWhereToConnect)
{
    ASSERT_NO_FATAL_FAILURE(start(DataSet::account));
    ClickDriver& d = *driver;
    ASSERT_TRUE(d.waitFor([&] { return app->controller().loaded(); }));
    ASSERT_TRUE(d.showsPortfolio());
    ASSERT_TRUE(d.waitUntilIdle());

    d.press(Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(d.waitFor([&] { return d.topLevel(QStringLiteral("settings")) != nullptr; }));
    QWidget* settings = d.topLevel(QStringLiteral("settings"));
    d.click(d.one(QStringLiteral("pane:App Store Connect"), settings));
    ASSERT_TRUE(d.waitFor([&] { return d.only(QStringLiteral("disconnect"), settings) != nullptr; }));
    d.click(d.one(QStringLiteral("disconnect"), settings));
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("confirmDisconnect")).isEmpty(); }));
    d.click(d.one(QStringLiteral("confirmDisconnect")));

    ASSERT_TRUE(d.waitFor([&] { return d.dashboard() == nullptr && d.only(QStringLiteral("connectPage")); }))
        << "the main window shows no setup form after the disconnect";
    EXPECT_EQ(d.title(), QStringLiteral("Quillfen"));
    auto* message = d.only<QLabel>(QStringLiteral("message"), settings);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Not connected. Open Quillfen to connect."));
}

} // namespace
} // namespace qf
