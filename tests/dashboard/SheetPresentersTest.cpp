/*
 * Checks how the dashboard's state decides what the app sheets show and when they close. The
 * fixture stores one app and shows the dashboard before a test begins. The first three tests call
 * the free functions that turn state into a choice, a list or a sheet. The other three open the
 * app's page, set a sheet's target in the state, and read the sheet back from the view. State and
 * view must agree in both directions: setting a target opens a sheet, and closing a sheet clears
 * the target.
 */
#include "dashboard/DashboardSheets.h"
#include "dashboard/SheetPresenters.h"
#include "dashboard/support/DashboardFixture.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::DashboardFixture;
using test::DerivedBuilder;

const QString appID = QStringLiteral("1");

class SheetPresentersTest : public DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        storeApp(appID, QStringLiteral("Weather Log"));
        showDashboard();
    }
    void openApp() { state().setSelection(SidebarItem::app(appID)); }
};

TEST_F(SheetPresentersTest, ProductChoiceFallsBackWithoutForgetting)
{
    Markets markets;
    markets.products = {{QStringLiteral("Pro"), {}}, {QStringLiteral("Tip"), {}}};
    MarketsSheet::Picked picked = productBinding(state(), appID, markets);
    // Nothing has been picked yet, so the first product of the list stands in.
    EXPECT_EQ(picked.get(), QStringLiteral("Pro"));

    picked.set(QStringLiteral("Tip"));
    EXPECT_EQ(picked.get(), QStringLiteral("Tip"));

    picked.set(QStringLiteral("Retired")); // any name is kept
    // The setter stores the name unchecked, while the getter holds it against the products:
    // "Retired" is neither Pro nor Tip, so it reads as Pro although the state still holds
    // "Retired".
    EXPECT_EQ(state().marketProduct().value(appID), QStringLiteral("Retired"));
    EXPECT_EQ(picked.get(), QStringLiteral("Pro"));
    // Without products there is no first one to fall back on, and the stored "Retired" is not
    // handed out either.
    EXPECT_EQ(productChoice(state(), appID, Markets{}), QString());
}

TEST_F(SheetPresentersTest, ReleaseDaysKeepTheDerivedOrder)
{
    // Both releases of the app fall on one day, with another app's release between them that has
    // to be left out. The ids run b then a, so sorting by id would put 2.0.1 first and fail.
    publish(DerivedBuilder()
                .release(appID, QStringLiteral("b"), QStringLiteral("2.0"), QStringLiteral("2025-02-01"))
                .release(QStringLiteral("2"), QStringLiteral("x"), QStringLiteral("9.0"), QStringLiteral("2025-02-01"))
                .release(appID, QStringLiteral("a"), QStringLiteral("2.0.1"), QStringLiteral("2025-02-01")));
    const QList<QPair<QString, QString>> expected{{QStringLiteral("2025-02-01"), QStringLiteral("2.0")},
                                                  {QStringLiteral("2025-02-01"), QStringLiteral("2.0.1")}};
    EXPECT_EQ(releaseDays(state(), appID), expected);
}

TEST_F(SheetPresentersTest, ReviewSheetTakesTheAppsReviewsAndTarget)
{
    // The second review belongs to app 2, so two remain. They come newest first, with r3 of March
    // 3 ahead of r1 of March 1.
    storeReview(QStringLiteral("r1"), appID, QStringLiteral("2025-03-01"));
    storeReview(QStringLiteral("r2"), QStringLiteral("2"), QStringLiteral("2025-03-02"));
    storeReview(QStringLiteral("r3"), appID, QStringLiteral("2025-03-03"));
    saved();

    // The test owns the sheet that comes back, so the pointer goes straight into a unique_ptr.
    std::unique_ptr<ReviewSheet> sheet(
        reviewSheetContent(state(), ReviewSheet::Target{appID, QStringLiteral("DE")}));
    EXPECT_EQ(sheet->app(), QStringLiteral("Weather Log"));
    ASSERT_EQ(sheet->reviews().size(), 2u);
    EXPECT_EQ(sheet->reviews()[0]->reviewID, QStringLiteral("r3"));
    EXPECT_EQ(sheet->country(), QStringLiteral("DE"));
    // Only the country comes from the target; the other filters start wide open.
    EXPECT_FALSE(sheet->stars());
    EXPECT_EQ(sheet->answer(), ReviewSheet::Answer::all);
    EXPECT_TRUE(sheet->search().isEmpty());
    EXPECT_TRUE(sheet->replies());

    // An app that was never stored still gets a sheet, with no name, reviews or country.
    std::unique_ptr<ReviewSheet> untracked(reviewSheetContent(state(), ReviewSheet::Target{QStringLiteral("9"), {}}));
    EXPECT_EQ(untracked->app(), QString());
    EXPECT_TRUE(untracked->reviews().empty());
    EXPECT_FALSE(untracked->country());
}

TEST_F(SheetPresentersTest, ANewReviewTargetReplacesTheSheetAndClosingClearsIt)
{
    openApp();
    state().setReviewSheet(ReviewSheet::Target{appID, std::nullopt});
    // A QPointer turns null when its sheet is destroyed, so the checks below hold whether the
    // replaced sheet is deleted at once or only hidden for now.
    QPointer<ReviewSheet> first = view->sheets().reviewSheet();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    state().setReviewSheet(ReviewSheet::Target{appID, QStringLiteral("FR")});
    ReviewSheet* second = view->sheets().reviewSheet();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_EQ(second->country(), QStringLiteral("FR"));
    // Closing the old sheet must not clear the target that replaced it.
    EXPECT_EQ(state().reviewSheet(), (ReviewSheet::Target{appID, QStringLiteral("FR")}));
    EXPECT_TRUE(!first || !first->isVisible());

    // Closing is tried from both ends: accepting the sheet clears the state, and clearing the
    // state removes the sheet.
    second->accept();
    EXPECT_FALSE(state().reviewSheet());
    state().setReviewSheet(ReviewSheet::Target{appID, std::nullopt});
    ASSERT_NE(view->sheets().reviewSheet(), nullptr);
    state().setReviewSheet(std::nullopt);
    EXPECT_EQ(view->sheets().reviewSheet(), nullptr);
}

TEST_F(SheetPresentersTest, MarketsSheetClosesWhenItsDataGoesAway)
{
    publish(DerivedBuilder().markets(appID, {QStringLiteral("Pro")}));
    openApp();
    state().setMarketsSheet(appID);
    ASSERT_NE(view->sheets().marketsSheet(), nullptr);
    EXPECT_EQ(view->sheets().marketsSheet()->app(), QStringLiteral("Weather Log"));
    EXPECT_EQ(view->sheets().marketsSheet()->picked().get(), QStringLiteral("Pro"));
    EXPECT_TRUE(marketsSheetShown(state()));

    setMarketsSheetShown(state(), true); // opening goes through the app, not the binding
    EXPECT_EQ(state().marketsSheet(), appID);

    publish(DerivedBuilder()); // a recompute without the app's prices
    EXPECT_FALSE(state().marketsSheet());
    EXPECT_EQ(view->sheets().marketsSheet(), nullptr);

    // An id without prices is turned away, so the target stays empty.
    state().setMarketsSheet(QStringLiteral("no prices"));
    EXPECT_FALSE(state().marketsSheet());
}

TEST_F(SheetPresentersTest, LeavingTheAppPageClosesItsSheets)
{
    publish(DerivedBuilder().markets(appID, {QStringLiteral("Pro")}));
    openApp();
    state().setMarketsSheet(appID);
    state().setTurningOnAnalytics(true);
    ASSERT_NE(view->sheets().turnOnSheet(), nullptr);
    // Moving to the overview has to clear both targets, since both sheets belong to the app's
    // page.
    state().setSelection(SidebarItem::overview());
    EXPECT_FALSE(state().marketsSheet());
    EXPECT_FALSE(state().turningOnAnalytics());
    EXPECT_EQ(view->sheets().turnOnSheet(), nullptr);
}

} // namespace
} // namespace qf
