#include "dashboard/AppPage.h"
#include "dashboard/DashboardSheets.h"
#include "dashboard/sheets/MarketsSheet.h"
#include "dashboard/sheets/ReviewSheet.h"
#include "dashboard/support/PageFixture.h"
#include "demo/DemoData.h"
#include "ui/widgets/HoverButton.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The dashboard over the demo account as the demo runs it: the generated store, the demo's own
// tables for the computation, every demo app's Lifetime tab and the sheets its buttons open.
class LifetimeDemoTest : public test::PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        showDemoDashboard();
    }

    QWidget* lifetimeTab(const QString& appleID)
    {
        state().setPlace(SidebarItem::app(appleID), AppTab::lifetime);
        QCoreApplication::processEvents();
        AppPage* page = view->appPage();
        QWidget* tab = page ? page->scrollArea()->widget() : nullptr;
        // The sections below the first screen follow the top; the releases list comes last.
        if (tab)
            test::spinUntil([tab] { return tab->findChild<QWidget*>(QStringLiteral("releasesList")) != nullptr; });
        return tab;
    }

    void click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

TEST_F(LifetimeDemoTest, EveryDemoAppShowsItsLifetimeTabWhoseButtonsOpenTheSheets)
{
    ASSERT_FALSE(controller->d().lifetime.isEmpty());
    int reviewButtons = 0;
    int countryButtons = 0;
    int marketsButtons = 0;
    for (const DemoApp& app : demoApps()) {
        SCOPED_TRACE(app.name.toStdString());
        QWidget* tab = lifetimeTab(app.appleID);
        ASSERT_NE(tab, nullptr);
        for (const char* section : {"lifetimeHeadline", "lifetimeCards", "wholeAppChart", "sourcesSection",
                                    "releasesList"})
            EXPECT_NE(tab->findChild<QWidget*>(QLatin1String(section)), nullptr) << section;
        // Prices need a one-time product with prices; ratings need a review or a counted rating.
        const Lifetime& lifetime = *controller->d().lifetime.constFind(app.appleID);
        EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("pricesSection")) != nullptr, lifetime.markets.has_value());
        const bool rated = std::any_of(state().reviews().begin(), state().reviews().end(),
                                       [&](const auto& review) { return review->appleID == app.appleID; }) ||
                           std::any_of(state().ratingSnapshots().begin(), state().ratingSnapshots().end(),
                                       [&](const auto& snapshot) { return snapshot->appleID == app.appleID; });
        EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("ratingsSection")) != nullptr, rated);

        if (auto* all = tab->findChild<HoverButton*>(QStringLiteral("allReviews"))) {
            ++reviewButtons;
            click(all);
            ReviewSheet* sheet = view->sheets().reviewSheet();
            ASSERT_NE(sheet, nullptr);
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_FALSE(sheet->country());
            EXPECT_EQ(sheet->reviews().size(), size_t(all->text().section(u' ', 1, 1).toInt()));
            sheet->accept();
            EXPECT_FALSE(state().reviewSheet());
        }
        for (HoverButton* written : tab->findChildren<HoverButton*>(QStringLiteral("countryWritten"))) {
            ++countryButtons;
            click(written);
            ReviewSheet* sheet = view->sheets().reviewSheet();
            ASSERT_NE(sheet, nullptr);
            EXPECT_TRUE(sheet->isVisible());
            ASSERT_TRUE(sheet->country());
            EXPECT_EQ(QString::number(sheet->shown().size()), written->text()) << sheet->country()->toStdString();
            sheet->accept();
        }
        if (auto* all = tab->findChild<HoverButton*>(QStringLiteral("allCountries"))) {
            ++marketsButtons;
            click(all);
            MarketsSheet* sheet = view->sheets().marketsSheet();
            ASSERT_NE(sheet, nullptr);
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_EQ(sheet->app(), app.name);
            EXPECT_EQ(all->text(), QStringLiteral("All %1 countries\u2026").arg(sheet->productRows().size()));
            sheet->accept();
            EXPECT_FALSE(state().marketsSheet());
        }
    }
    // The demo account holds each kind of button somewhere.
    EXPECT_GT(reviewButtons, 0);
    EXPECT_GT(countryButtons, 0);
    EXPECT_GT(marketsButtons, 0);
}

TEST_F(LifetimeDemoTest, TheTabOpensWithItsTopAndANewValueRebuildsItWholeInPlace)
{
    const QString appleID = demoApps().first().appleID;
    state().setPlace(SidebarItem::app(appleID), AppTab::summary);
    QCoreApplication::processEvents();
    const auto tab = [this] { return view->appPage()->scrollArea()->widget(); };
    const auto releases = [&] { return tab()->findChild<QWidget*>(QStringLiteral("releasesList")); };
    QScrollBar* bar = view->appPage()->scrollArea()->verticalScrollBar();

    // Opened by a click: the top now, the sections below it once the top has shown.
    state().setTab(AppTab::lifetime);
    EXPECT_NE(tab()->findChild<QWidget*>(QStringLiteral("wholeAppChart")), nullptr);
    EXPECT_EQ(releases(), nullptr);
    EXPECT_TRUE(test::spinUntil([&] { return releases() != nullptr; }));
    tab()->layout()->activate();
    QCoreApplication::processEvents();
    ASSERT_GT(bar->maximum(), 0);

    // Read at the bottom, a new value keeps the place: the page comes whole at once.
    bar->setValue(bar->maximum());
    const int bottom = bar->value();
    controller->setD(controller->d());
    QCoreApplication::processEvents();
    EXPECT_NE(releases(), nullptr);
    EXPECT_EQ(bar->value(), bottom);
}

} // namespace
} // namespace qf
