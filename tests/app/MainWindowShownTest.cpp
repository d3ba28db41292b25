#include "app/MainWindow.h"

#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace qf {
namespace {

// A copy handing over to this one waits for the window's ready, which follows every show, not just
// the first: a window closed and opened again must still answer.
TEST(MainWindowShownTest, SignalsEveryShow)
{
    MainWindow window(new QLabel(QStringLiteral("content")));
    QSignalSpy shown(&window, &MainWindow::shown);
    window.show();
    EXPECT_EQ(shown.count(), 1);
    window.hide();
    window.show();
    EXPECT_EQ(shown.count(), 2);
}

} // namespace
} // namespace qf
