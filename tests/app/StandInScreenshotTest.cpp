// The main window over each page it can show today, for review.

#include "app/MainWindow.h"
#include "app/StandInPage.h"
#include "support/Screenshot.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(StandInScreenshotTest, MainWindowWithEachPage)
{
    const struct
    {
        const char* name;
        QString title;
        QSize minimum;
    } pages[] = {
        {"dashboard", QStringLiteral("Portfolio"), QSize(760, 520)},
        {"setup", QStringLiteral("Connect App Store Connect"), QSize(560, 480)},
    };
    for (const auto& page : pages) {
        test::inLightAndDark([&](const QString& appearance) {
            MainWindow window(new StandInPage(page.title, page.minimum));
            window.show();
            window.resize(window.minimumSizeHint());
            QCoreApplication::processEvents();
            EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("title"))->text(), page.title);
            const QString name = QString::fromLatin1(page.name) + QLatin1Char('-') + appearance;
            test::saveScreenshot(window, name + QStringLiteral("-smallest"));
            window.resize(1280, 860);
            QCoreApplication::processEvents();
            test::saveScreenshot(window, name + QStringLiteral("-large"));
        });
    }
}

} // namespace
} // namespace qf
