// The sync details through a full sync on a laptop's screen: opened from the line at the bottom
// of a window as tall as the screen allows, they lose their step lines as the sync starts and
// gain them back phase by phase, and stay whole on the screen and above the line all along.

#include "ScreenFit.h"

#include "dashboard/SyncFooter.h"
#include "support/ControllerHarness.h"
#include "support/Screenshot.h"
#include "ui/widgets/HoverButton.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <array>
#include <atomic>

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace test;

class SyncDetailsFitTest : public ControllerFixture
{
};

TEST_F(SyncDetailsFitTest, TheDetailsStayOnTheScreenAndAboveTheLineThroughAFullSync)
{
    const QStringList names{QStringLiteral("Apps"),    QStringLiteral("Sales"),     QStringLiteral("Subscriptions"),
                            QStringLiteral("Ratings"), QStringLiteral("Reviews"),   QStringLiteral("Listings"),
                            QStringLiteral("Analytics"), QStringLiteral("Prices"), QStringLiteral("Versions")};
    QList<SyncStep> steps;
    for (const QString& name : names)
        steps.append({name, QStringLiteral("Through Mar 4"), true});
    SyncController& sync = startController();
    sync.setConnected(true);
    sync.setLastSyncedAt(clock.now().addSecs(-3600));
    sync.setLastDuration(11);
    sync.setSteps(steps);
    sync.setRates(SyncStep{QStringLiteral("Exchange rates"), QStringLiteral("As of Mar 4"), true});
    sync.setNextCheck(clock.now().addSecs(1800));

    // Each phase waits for the test to have looked at the details.
    constexpr int kPhases = 4;
    std::array<Gate, kPhases> looked;
    // A failed check leaves no sync waiting behind it.
    const auto release = qScopeGuard([&] {
        for (Gate& gate : looked)
            gate.open();
    });
    pipeline.setScript([&](int, const std::shared_ptr<ModelContainer>&, SyncReporter& reporter) {
        for (int phase = 0; phase < kPhases; ++phase) {
            reporter.phase(phase, QStringLiteral("Reading phase %1 of the year…").arg(phase + 1), 0.5);
            for (qsizetype i = phase * 2; i < std::min<qsizetype>(steps.size(), phase * 2 + 2); ++i)
                reporter.record(steps[i]);
            looked[phase].wait();
        }
    });

    // The main window at its first size, its sidebar's line at the bottom of the screen's room.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    auto* footer = new SyncFooter(sync, &window);
    window.setGeometry(room.left(), room.top(), 1000, room.height());
    footer->setGeometry(0, room.height() - footer->sizeHint().height(), 260, footer->sizeHint().height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    before->setFocus();
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(spinUntil([&] { return footer->hasFocus(); }, 2000));
    QTest::keyClick(footer, Qt::Key_Space);
    SyncDetailsPopover* popover = footer->popover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    ASSERT_TRUE(spinUntil([&] { return popover->fullSyncButton() && popover->fullSyncButton()->hasFocus(); }, 2000));

    const QRect line(footer->mapToGlobal(QPoint()), footer->size());
    const QRect opened = popover->frameGeometry();
    const auto check = [&](const QString& when) {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        const QRect shown = popover->frameGeometry();
        EXPECT_TRUE(room.contains(shown)) << when.toStdString() << ": the details (" << shown.height() << " high) span y " << shown.top() << ".."
                                          << shown.bottom() << " of a room " << room.top() << ".." << room.bottom();
        EXPECT_LE(shown.bottom(), opened.bottom()) << when.toStdString() << ": the details reach below where they opened";
        EXPECT_LE(shown.bottom(), line.bottom()) << when.toStdString();
        EXPECT_EQ(shown.left(), opened.left()) << when.toStdString();
        EXPECT_TRUE(popover->isVisible()) << when.toStdString();
    };
    check(QStringLiteral("opened"));
    saveScreenshot(*popover, QStringLiteral("opened-") + screenName());

    QTest::keyClick(popover->fullSyncButton(), Qt::Key_Return);
    for (int phase = 0; phase < kPhases; ++phase) {
        ASSERT_TRUE(spinUntil([&] { return sync.syncProgress() && sync.syncProgress()->phase == phase; }))
            << "phase " << phase;
        check(QStringLiteral("phase %1").arg(phase));
        if (phase == 1)
            saveScreenshot(*popover, QStringLiteral("syncing-") + screenName());
        looked[phase].open();
    }
    ASSERT_TRUE(spinUntil([&] { return pipeline.runs() == 1 && idle(sync); }));
    check(QStringLiteral("done"));
    saveScreenshot(*popover, QStringLiteral("done-") + screenName());
    footer->setShown(false);
}

} // namespace
} // namespace qf
