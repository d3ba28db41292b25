// The setup window a new user meets first, on a laptop's screen: opened as tall as its form
// (or the screen), with Connect's answer kept in view.

#include "ScreenFit.h"

#include "app/MainWindow.h"
#include "setup/ConnectForm.h"
#include "setup/KeyFileDrop.h"
#include "setup/SetupState.h"
#include "setup/SetupView.h"
#include "setup/StartInput.h"
#include "support/AppFixture.h"
#include "support/FakeAppStoreConnect.h"
#include "support/Screenshot.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/ScreenRoom.h"

#include <QFile>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <future>

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace test;

void settleWindow()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The widget is whole on screen inside the window.
bool wholeInView(const QWidget* widget, const QWidget* window)
{
    return widget->isVisible() && visibleRect(widget, window).size() == widget->size();
}

class SetupFitTest : public AppFixture
{
};

TEST_F(SetupFitTest, TheSetupWindowHoldsItsFormAndConnectsAnswer)
{
    FakeAppStoreConnect server;
    // Apple's answer waits until the test has seen the check running.
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    bool released = false;
    const auto release = [&] {
        if (!std::exchange(released, true))
            answer.set_value();
    };
    server.on(QStringLiteral("/v1/apps?limit=1")).handle([answered](const RecordedRequest&) {
        answered.wait();
        return Reply(401);
    });
    const auto cleanup = qScopeGuard(release);

    MainWindow* window = launch({}).mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settleWindow();
    auto* setup = window->findChild<SetupView*>();
    ASSERT_NE(setup, nullptr);
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window->frameGeometry()));
    // As tall as the form, unless the screen has no such room: then as tall as it has.
    const int form = setup->sizeHint().height();
    EXPECT_TRUE(setup->height() >= form || window->height() >= screenRoom(*window).height())
        << "setup " << setup->height() << " of " << form << ", window " << window->height();
    // Step 1's columns keep their full width beside a scroll bar.
    EXPECT_EQ(setup->page()->column()->width(), SetupView::kConnectWidth);
    EXPECT_TRUE(fitProblems(*window).isEmpty()) << fitProblems(*window).join(QLatin1Char('\n')).toStdString();
    saveScreenshot(*window, QStringLiteral("setup-") + screenName());

    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("AuthKey_%1.p8").arg(server.credentials().keyID));
    QFile file(key);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(server.credentials().p8.toUtf8());
    file.close();
    setup->findChild<KeyFileDrop*>()->readKeyFile(key);
    setup->findChild<StartInput*>(QStringLiteral("issuerInput"))->setText(server.credentials().issuerID);
    setup->findChild<StartInput*>(QStringLiteral("vendorInput"))->setText(server.credentials().vendorNumber);
    auto* connect = setup->findChild<HoverButton*>(QStringLiteral("connectButton"));
    ASSERT_TRUE(connect->isEnabled());
    // In a window made as short as it goes, someone who has scrolled back up to read the guide
    // presses Return: Connect is below the edge.
    window->resize(window->width(), window->minimumSizeHint().height());
    settleWindow();
    setup->page()->verticalScrollBar()->setValue(0);
    settleWindow();
    ASSERT_FALSE(wholeInView(connect, window));
    settleWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Return);

    ASSERT_TRUE(spinUntil([&] { return setup->state().checking(); }));
    EXPECT_TRUE(spinUntil([&] { return wholeInView(connect, window); }))
        << "\"Checking with Apple…\" is out of view";
    EXPECT_EQ(connect->text(), QStringLiteral("Checking with Apple…"));
    saveScreenshot(*window, QStringLiteral("setup-checking-") + screenName());

    release();
    ASSERT_TRUE(spinUntil([&] { return setup->state().problem().has_value(); }));
    const QList<QWidget*> line = setup->form().resultLine();
    ASSERT_EQ(line.size(), 2) << "one problem under Connect";
    EXPECT_TRUE(spinUntil([&] { return wholeInView(line[0], window) && wholeInView(line[1], window); }))
        << "Apple's answer is out of view";
    saveScreenshot(*window, QStringLiteral("setup-refused-") + screenName());
}

} // namespace
} // namespace qf
