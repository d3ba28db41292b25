#include "KeyFiles.h"
#include "LiveApps.h"
#include "UrlRecorder.h"

#include "platform/Settings.h"
#include "setup/AnalyticsCommand.h"
#include "setup/PageLink.h"
#include "setup/TurnOnAnalyticsView.h"
#include "setup/TurnOnSheet.h"
#include "store/Entities.h"
#include "support/ControllerHarness.h"
#include "ui/widgets/HoverButton.h"

#include <QCoreApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::FakeAppStoreConnect;
using test::serveLiveApps;

class TurnOnSheetTest : public test::ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ASCClient::setSleeperForTesting([](std::chrono::milliseconds, std::stop_token) {});
    }
    void TearDown() override
    {
        ASCClient::setSleeperForTesting({});
        ControllerFixture::TearDown();
    }

    std::unique_ptr<TurnOnSheet> sheet()
    {
        return std::make_unique<TurnOnSheet>(*controller, [this] { ++closed; });
    }

    FakeAppStoreConnect server;
    int closed = 0;
};

TEST_F(TurnOnSheetTest, ADemoNamesItsOffAppsAndNeverAsksApple)
{
    startController(true);
    context->insert(std::make_shared<TrackedApp>("10", "com.example.leaf", "Leaf"));
    context->save();
    controller->setAnalyticsState(
        {{QStringLiteral("20"), QStringLiteral("off")}, {QStringLiteral("10"), QStringLiteral("off")},
         {QStringLiteral("30"), QStringLiteral("on")}});

    auto s = sheet();
    s->show();
    ASSERT_NE(s->view(), nullptr);
    EXPECT_TRUE(s->findChild<QLabel*>(QStringLiteral("demoLine"))->isVisible());
    TurnOnState& state = s->view()->state();
    const QList<OffApp> expected = {{QStringLiteral("10"), QStringLiteral("Leaf")},
                                    {QStringLiteral("20"), QStringLiteral("20")}};
    EXPECT_EQ(state.off(), std::optional<QList<OffApp>>(expected));

    state.setUp();
    state.copyCommand();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              analyticsCommand(QStringLiteral("00000000-0000-0000-0000-000000000000"), expected));

    ASSERT_TRUE(test::runToEnd(state.recheck()));
    EXPECT_EQ(controller->analyticsState().value(QStringLiteral("10")), QStringLiteral("requested"));
    EXPECT_EQ(controller->analyticsState().value(QStringLiteral("20")), QStringLiteral("requested"));
    EXPECT_FALSE(Settings().contains(QStringLiteral("analyticsState")));
    EXPECT_TRUE(server.requests().isEmpty());

    s->findChild<HoverButton*>(QStringLiteral("continueButton"))->click();
    EXPECT_EQ(closed, 1);
}

TEST_F(TurnOnSheetTest, AStoredKeyRecordsTheAppsFoundOnAndTheControllerFollows)
{
    server.credentials().save();
    startController();
    serveLiveApps(server, {{QStringLiteral("101"), QStringLiteral("Alpha")}, {QStringLiteral("102"), QStringLiteral("Beta")}});

    auto s = sheet();
    s->show();
    ASSERT_NE(s->view(), nullptr);
    TurnOnState& state = s->view()->state();
    ASSERT_TRUE(test::spinUntil([&] { return state.off().has_value(); }));
    EXPECT_EQ(state.off()->size(), 2);
    EXPECT_EQ(state.issuerID(), server.credentials().issuerID);

    state.setUp();
    serveLiveApps(server, {{QStringLiteral("101"), QStringLiteral("Alpha"), true}, {QStringLiteral("102"), QStringLiteral("Beta")}});
    ASSERT_TRUE(test::runToEnd(state.recheck()));
    Settings settings;
    const QVariantMap stored = settings.value(QStringLiteral("analyticsState")).toMap();
    EXPECT_EQ(stored.value(QStringLiteral("101")).toString(), QStringLiteral("requested"));
    EXPECT_FALSE(stored.contains(QStringLiteral("102")));
    EXPECT_EQ(settings.value(QStringLiteral("analyticsRequestedOn")).toMap().value(QStringLiteral("101")).toString(),
              QStringLiteral("2025-03-05"));
    EXPECT_EQ(controller->analyticsState().value(QStringLiteral("101")), QStringLiteral("requested"));

    s->reject();
    EXPECT_EQ(closed, 1);
}

TEST_F(TurnOnSheetTest, WithoutAUsableKeyTheSheetOnlyOffersToClose)
{
    startController();
    for (const bool storeBrokenKey : {false, true}) {
        if (storeBrokenKey) {
            Credentials broken = server.credentials();
            broken.p8 = QStringLiteral("-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n");
            broken.save();
        }
        closed = 0;
        auto s = sheet();
        s->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(s->view(), nullptr);
        EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("notConnected"))->text(), QStringLiteral("Not connected."));
        auto* close = s->findChild<QPushButton*>(QStringLiteral("closeButton"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), QStringLiteral("Close"));
        close->click();
        EXPECT_EQ(closed, 1);
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TurnOnSheetTest, TheLinksOpenTheirPagesAndTheTerminalStartsWithoutAShell)
{
    startController(true);
    controller->setAnalyticsState({{QStringLiteral("10"), QStringLiteral("off")}});
    auto s = sheet();
    s->show();
    s->view()->state().setUp();

    test::UrlRecorder urls;
    s->findChild<HoverButton*>(QStringLiteral("openTeamKeysButton"))->click();
    EXPECT_EQ(urls.opened, QList<QUrl>{QUrl(QStringLiteral("https://appstoreconnect.apple.com/access/integrations/api"))});

    // A stand-in terminal first on the path writes down how it was started.
    QTemporaryDir bin;
    const QString record = bin.filePath(QStringLiteral("started"));
    const QString stub = bin.filePath(QStringLiteral("x-terminal-emulator"));
    test::writeFile(stub, QStringLiteral("#!/bin/sh\necho \"$0|$#\" > '%1'\n").arg(record).toUtf8());
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    s->findChild<HoverButton*>(QStringLiteral("openTerminalButton"))->click();
    qputenv("PATH", path);
    ASSERT_TRUE(test::spinUntil([&] { return QFile(record).size() > 0; }, 5000));
    EXPECT_EQ(test::readFile(record).trimmed(), (stub + QStringLiteral("|0")).toUtf8());
}

// The offscreen platform starts no browser and an empty PATH holds no terminal: the window says
// so, with the address to copy and the command's way to the clipboard; a terminal that starts
// later takes the note away.
TEST_F(TurnOnSheetTest, WhenNothingCanStartTheWindowSaysSo)
{
    startController(true);
    controller->setAnalyticsState({{QStringLiteral("10"), QStringLiteral("off")}});
    auto s = sheet();
    s->show();
    s->view()->state().setUp();

    auto* teamKeys = s->findChild<HoverButton*>(QStringLiteral("openTeamKeysButton"));
    auto* link = qobject_cast<PageLink*>(teamKeys->parentWidget());
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->failure()->isVisibleTo(s.get()));
    teamKeys->click();
    ASSERT_TRUE(link->failure()->isVisibleTo(s.get()));
    const QString address = QStringLiteral("https://appstoreconnect.apple.com/access/integrations/api");
    EXPECT_EQ(link->address()->text(), address);
    EXPECT_TRUE(link->address()->isReadOnly());
    link->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
    EXPECT_EQ(link->copyButton()->text(), QStringLiteral("Copied"));

    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    qputenv("PATH", QFile::encodeName(bin.path()));
    auto* problem = s->findChild<QWidget*>(QStringLiteral("terminalProblem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_FALSE(problem->isVisibleTo(s.get()));
    s->findChild<HoverButton*>(QStringLiteral("openTerminalButton"))->click();
    EXPECT_TRUE(s->view()->state().terminalFailed());
    EXPECT_TRUE(problem->isVisibleTo(s.get()));

    const QString record = bin.filePath(QStringLiteral("started"));
    const QString stub = bin.filePath(QStringLiteral("x-terminal-emulator"));
    test::writeFile(stub, QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(record).toUtf8());
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    s->findChild<HoverButton*>(QStringLiteral("openTerminalButton"))->click();
    EXPECT_FALSE(problem->isVisibleTo(s.get()));
    ASSERT_TRUE(test::spinUntil([&] { return QFile(record).size() > 0; }, 5000));
}

// Escape and Ctrl+W leave the sheet like its Cancel.
TEST_F(TurnOnSheetTest, EscapeAndCtrlWLeaveTheSheet)
{
    startController(true);
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QStringLiteral("Ctrl+W"))}) {
        SCOPED_TRACE(keys.toString().toStdString());
        closed = 0;
        std::unique_ptr<TurnOnSheet> shown = sheet();
        shown->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        QApplication::setActiveWindow(shown.get());
        QTest::keySequence(shown.get(), keys);
        EXPECT_TRUE(test::spinUntil([&] { return closed == 1; }, 2000));
        EXPECT_FALSE(shown->isVisible());
    }
}

// The sheet holds its whole body up to the screen's height and scrolls past it, and fits again
// whenever what the body needs changes: a state, or a line that wraps anew.
TEST_F(TurnOnSheetTest, TheSheetFitsItsBodyUpToTheScreenAndScrollsPastIt)
{
    startController(true);
    controller->setAnalyticsState({{QStringLiteral("10"), QStringLiteral("off")}});
    std::unique_ptr<TurnOnSheet> shown = sheet();
    shown->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    const int room = shown->screen()->availableGeometry().height();
    // Opened low over its window, it has to move up as it grows.
    shown->move(0, room / 2);
    QScrollBar* bar = shown->scrollArea()->verticalScrollBar();
    settle();
    ASSERT_LT(shown->contentHeight(), room);
    EXPECT_EQ(shown->height(), shown->contentHeight());
    EXPECT_EQ(bar->maximum(), 0);

    const int before = shown->height();
    shown->findChild<QLabel*>(QStringLiteral("demoLine"))
        ->setText(QStringLiteral("Demo: nothing is sent to Apple. Check pretends the command ran. ").repeated(3));
    settle();
    EXPECT_GT(shown->height(), before);
    EXPECT_EQ(shown->height(), shown->contentHeight());

    shown->findChild<QAbstractButton*>(QStringLiteral("setUpButton"))->click();
    settle();
    for (auto* reveal : shown->findChildren<QAbstractButton*>(QStringLiteral("revealButton")))
        reveal->click();
    settle();
    ASSERT_GT(shown->contentHeight(), room);
    EXPECT_LE(shown->frameGeometry().height(), room);
    EXPECT_TRUE(shown->screen()->availableGeometry().contains(shown->frameGeometry()));
    EXPECT_GT(bar->maximum(), 0);
    auto* check = shown->findChild<QWidget*>(QStringLiteral("checkButton"));
    shown->scrollArea()->ensureWidgetVisible(check);
    settle();
    const QRect inView(check->mapTo(shown->scrollArea()->viewport(), QPoint()), check->size());
    EXPECT_TRUE(shown->scrollArea()->viewport()->rect().contains(inView));
}

} // namespace
} // namespace qf
