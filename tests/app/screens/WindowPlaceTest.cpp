// The main window's frame saved by a run on a larger screen, restored on this laptop's screen.
// ctest runs this program once for each laptop screen size; the saving run is a program of its
// own on a screen configuration of its own, writing the same settings file.

#include "app/MainWindow.h"
#include "platform/Settings.h"
#include "support/TempHome.h"
#include "ui/widgets/ScreenRoom.h"

#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Runs the saving program on the named screen configuration ("1440x900") with the test's home.
void saveFrameOn(const QString& screen, const QRect& frame, bool maximized)
{
    QProcess saver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=%1/screen-%2.json")
                                                              .arg(QStringLiteral(QF_SCREENS_DIR), screen));
    saver.setProcessEnvironment(environment);
    saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QString::number(frame.x()), QString::number(frame.y()), QString::number(frame.width()),
                          QString::number(frame.height())};
    if (maximized)
        arguments.append(QStringLiteral("maximized"));
    saver.start(QStringLiteral(QF_SAVE_FRAME), arguments);
    ASSERT_TRUE(saver.waitForFinished(120000)) << "the saving run didn't end";
    ASSERT_EQ(saver.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(saver.exitCode(), 0);
}

TEST(WindowPlaceTest, AFrameSavedOnALargerScreenComesBackWholeOnThisOne)
{
    const struct
    {
        const char* name;
        QString screen;
        QRect frame;
        bool maximized;
        // Qt takes back a frame from a screen of about this width; one twice as wide it refuses.
        bool restored;
    } cases[] = {
        {"larger than this screen, down to the right", QStringLiteral("1440x900"), QRect(200, 120, 1380, 860), false,
         true},
        {"maximised over a larger size", QStringLiteral("1440x900"), QRect(40, 30, 1400, 840), true, true},
        {"from a screen twice as wide", QStringLiteral("2560x1440"), QRect(300, 200, 2200, 1200), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        ASSERT_NO_FATAL_FAILURE(saveFrameOn(c.screen, c.frame, c.maximized));
        ASSERT_TRUE(Settings().string(MainWindow::kGeometryKey).has_value());

        auto* content = new QLabel(QStringLiteral("content"));
        content->setMinimumSize(600, 400);
        MainWindow window(content);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.placeAtStart();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        const QRect area = window.screen()->availableGeometry();
        const QSize room = screenRoom(window);
        const QRect normal = window.normalGeometry();
        EXPECT_EQ(window.isMaximized(), c.maximized);
        EXPECT_TRUE(area.contains(window.frameGeometry())) << "frame past the screen";
        EXPECT_TRUE(area.contains(normal)) << "normal size past the screen";
        EXPECT_LE(normal.width(), room.width());
        EXPECT_LE(normal.height(), room.height());
        EXPECT_GE(normal.width(), window.contentMinimum().width());
        EXPECT_GE(normal.height(), window.contentMinimum().height());
        if (c.restored) {
            EXPECT_EQ(normal.size(), c.frame.size().boundedTo(room));
        } else {
            EXPECT_LE((window.frameGeometry().center() - area.center()).manhattanLength(), 6) << "not the first run's place";
        }
        window.close();
    }
}

} // namespace
} // namespace qf
