// The connect flow's and the turn-on view's screens, for review.

#include "KeyFiles.h"
#include "LiveApps.h"

#include "setup/KeyFileDrop.h"
#include "setup/SetupState.h"
#include "setup/SetupView.h"
#include "setup/StartInput.h"
#include "setup/StartPage.h"
#include "setup/TurnOnAnalyticsView.h"
#include "setup/TurnOnSheet.h"
#include "support/ControllerHarness.h"
#include "support/Screenshot.h"
#include "ui/widgets/HoverButton.h"

#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::FakeAppStoreConnect;

constexpr int kSmallest = SetupView::kMinimumWidth;
constexpr int kLarge = 1280;

// Grows the window to the page's full height, so that one picture shows all of it.
void showWhole(QWidget& window, StartPage& page, int width)
{
    window.resize(width, 600);
    for (int settle = 0; settle < 3; ++settle) {
        QTest::qWait(20);
        window.resize(width, qMax(StartPage::kMinimumHeight, page.widget()->heightForWidth(page.viewport()->width())));
    }
    QTest::qWait(20);
    EXPECT_EQ(page.verticalScrollBar()->maximum(), 0);
}

class SetupScreensTest : public test::ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ASCClient::setSleeperForTesting([](std::chrono::milliseconds, std::stop_token) {});
        server.on(QStringLiteral("/v1/apps?limit=1")).reply(200, server.document({}));
    }
    void TearDown() override
    {
        ASCClient::setSleeperForTesting({});
        ControllerFixture::TearDown();
    }

    // Both appearances at the smallest and a large width.
    void shootSetup(SetupView& view, const QString& name)
    {
        test::inLightAndDark([&](const QString& appearance) {
            for (const int width : {kSmallest, kLarge}) {
                showWhole(view, *view.page(), width);
                test::saveScreenshot(view, QStringLiteral("%1-%2-%3").arg(name, appearance).arg(width));
            }
        });
    }

    // Step 2's page around a turn-on view, as the connect flow shows it.
    std::unique_ptr<StartPage> analyticsPage(TurnOnAnalyticsView* view)
    {
        return std::make_unique<StartPage>(
            640, QStringLiteral("Add store analytics"),
            QStringLiteral("Optional, but it's what lets Quillfen explain your numbers, not just show them."),
            QStringLiteral("Quillfen never sees the Admin key: the command runs in a terminal."),
            QStringLiteral("Step 2 of 2 · Store analytics"), view);
    }

    void shootPage(StartPage& page, const QString& name)
    {
        for (const int width : {kSmallest, kLarge}) {
            showWhole(page, page, width);
            test::saveScreenshot(page, QStringLiteral("%1-%2").arg(name).arg(width));
        }
    }

    TurnOnAnalyticsView* turnOnView(bool demo)
    {
        std::optional<ASCClient> api;
        if (!demo)
            api = ASCClient::fromCredentials(server.credentials());
        return new TurnOnAnalyticsView(api, demo ? kDemoApps : QList<OffApp>(), server.credentials().issuerID,
                                       QStringLiteral("Skip for now"), true, {}, {});
    }

    const QList<OffApp> kDemoApps = {{QStringLiteral("1"), QStringLiteral("Pocket Ledger")},
                                     {QStringLiteral("2"), QStringLiteral("Trail Notes")},
                                     {QStringLiteral("3"), QStringLiteral("Sketch Pad")}};
    QTemporaryDir dir;
    FakeAppStoreConnect server;
};

TEST_F(SetupScreensTest, StepOneEmptyAndFilledWithAProblem)
{
    startController();
    SetupView view(*controller);
    view.show();
    shootSetup(view, QStringLiteral("step1-empty"));

    const QString key = dir.filePath(QStringLiteral("AuthKey_%1.p8").arg(server.credentials().keyID));
    test::writeFile(key, server.credentials().p8.toUtf8());
    view.findChild<KeyFileDrop*>()->readKeyFile(key);
    view.findChild<StartInput*>(QStringLiteral("issuerInput"))->setText(server.credentials().issuerID);
    view.findChild<StartInput*>(QStringLiteral("vendorInput"))->setText(server.credentials().vendorNumber);
    server.on(QStringLiteral("/v1/apps?limit=1")).reply(401);
    view.findChild<HoverButton*>(QStringLiteral("connectButton"))->click();
    ASSERT_TRUE(test::spinUntil([&] { return view.state().problem().has_value(); }));
    shootSetup(view, QStringLiteral("step1-filled"));
}

// The offscreen platform opens no browser and an empty PATH holds no terminal: each button's
// note under it.
TEST_F(SetupScreensTest, NothingCouldBeOpened)
{
    startController();
    {
        SetupView view(*controller);
        view.show();
        for (const char* name : {"openTeamKeysButton", "openPaymentsButton"})
            view.findChild<HoverButton*>(QString::fromLatin1(name))->click();
        shootSetup(view, QStringLiteral("step1-no-browser"));
    }
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    qputenv("PATH", QFile::encodeName(bin.path()));
    TurnOnAnalyticsView* view = turnOnView(true);
    auto page = analyticsPage(view);
    page->show();
    view->state().setUp();
    view->findChild<HoverButton*>(QStringLiteral("openTeamKeysButton"))->click();
    view->findChild<HoverButton*>(QStringLiteral("openTerminalButton"))->click();
    test::inLightAndDark([&](const QString& appearance) { shootPage(*page, QStringLiteral("nothing-opens-") + appearance); });
}

TEST_F(SetupScreensTest, TheEraseQuestion)
{
    settings->setValue(QStringLiteral("dataIssuerID"), QStringLiteral("11111111-2222-3333-4444-555555555555"));
    settings->sync();
    context->insert(std::make_shared<TrackedApp>("100", "com.example.quill", "Quill"));
    context->save();
    startController();
    SetupView view(*controller);
    view.show();
    const QString key = dir.filePath(QStringLiteral("AuthKey_%1.p8").arg(server.credentials().keyID));
    test::writeFile(key, server.credentials().p8.toUtf8());
    view.findChild<KeyFileDrop*>()->readKeyFile(key);
    view.findChild<StartInput*>(QStringLiteral("issuerInput"))->setText(server.credentials().issuerID);
    view.findChild<StartInput*>(QStringLiteral("vendorInput"))->setText(server.credentials().vendorNumber);
    view.findChild<HoverButton*>(QStringLiteral("connectButton"))->click();
    ASSERT_TRUE(test::spinUntil([&] { return view.eraseDialog() != nullptr; }));
    test::inLightAndDark([&](const QString& appearance) {
        QTest::qWait(50);
        test::saveScreenshot(*view.eraseDialog(), QStringLiteral("erase-") + appearance);
    });
}

TEST_F(SetupScreensTest, StepTwoInEachState)
{
    {
        auto page = analyticsPage(turnOnView(true));
        page->show();
        test::inLightAndDark([&](const QString& appearance) { shootPage(*page, QStringLiteral("off-") + appearance); });
    }
    {
        TurnOnAnalyticsView* view = turnOnView(true);
        auto page = analyticsPage(view);
        page->show();
        view->state().setUp();
        shootPage(*page, QStringLiteral("setting-up"));
    }
    {
        test::serveLiveApps(server, {{QStringLiteral("101"), QStringLiteral("Pocket Ledger")},
                                     {QStringLiteral("102"), QStringLiteral("Trail Notes")},
                                     {QStringLiteral("103"), QStringLiteral("Sketch Pad")}});
        TurnOnAnalyticsView* view = turnOnView(false);
        auto page = analyticsPage(view);
        page->show();
        ASSERT_TRUE(test::spinUntil([&] { return view->state().off().has_value(); }));
        view->state().setUp();
        view->state().copyCommand();
        test::serveLiveApps(server, {{QStringLiteral("101"), QStringLiteral("Pocket Ledger")},
                                     {QStringLiteral("102"), QStringLiteral("Trail Notes")}});
        ASSERT_TRUE(test::runToEnd(view->state().recheck()));
        test::inLightAndDark(
            [&](const QString& appearance) { shootPage(*page, QStringLiteral("still-off-") + appearance); });

        test::serveLiveApps(server, {});
        ASSERT_TRUE(test::runToEnd(view->state().recheck()));
        shootPage(*page, QStringLiteral("finished"));
    }
    {
        server.on(QStringLiteral("/v1/apps?limit=200")).reply(401);
        TurnOnAnalyticsView* view = turnOnView(false);
        auto page = analyticsPage(view);
        page->show();
        ASSERT_TRUE(test::spinUntil([&] { return view->state().problem().has_value(); }));
        shootPage(*page, QStringLiteral("error"));
    }
}

TEST_F(SetupScreensTest, TheTurnOnSheetInADemo)
{
    startController(true);
    controller->setAnalyticsState({{QStringLiteral("1"), QStringLiteral("off")}, {QStringLiteral("2"), QStringLiteral("off")}});
    TurnOnSheet sheet(*controller, {});
    sheet.show();
    test::inLightAndDark([&](const QString& appearance) {
        QTest::qWait(50);
        test::saveScreenshot(sheet, QStringLiteral("sheet-") + appearance);
        sheet.view()->state().setUp();
        QTest::qWait(50);
        test::saveScreenshot(sheet, QStringLiteral("sheet-setting-up-") + appearance);
    });
}

} // namespace
} // namespace qf
