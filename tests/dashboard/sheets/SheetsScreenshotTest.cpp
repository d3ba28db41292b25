/*
 * Takes pictures of the review and markets sheets, each in light and dark, and checks a few texts
 * and sizes on the way. One demo account is built for the suite and read by the tests; the cases
 * it doesn't cover, such as a pending reply or thousands of reviews, are made by hand. A test
 * builds its sheet, brings it into the wanted state and hands it to shoot(), which shows it and
 * saves one picture per look. Where dates made by hand appear, a fixed clock decides whether they
 * carry their year.
 */
#include "SheetFixtures.h"
#include "dashboard/support/DemoDerived.h"

#include "dashboard/sheets/LazyColumn.h"
#include "dashboard/sheets/MarketsSheet.h"
#include "dashboard/sheets/MarketsTable.h"
#include "dashboard/sheets/ReviewRow.h"
#include "demo/DemoData.h"
#include "insight/Formatters.h"
#include "store/DayKey.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "support/ControllerHarness.h"
#include "support/Screenshot.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/PlainLabel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <gtest/gtest.h>

namespace qf {
namespace {

using test::review;

// The demo apps' ids as the generated data stores them; reviews, release events and lifetime
// figures are looked up by them.
const QString habitGarden = QStringLiteral("900000001");
const QString photoFix = QStringLiteral("900000002");

// The demo account and its derived value, made once for the whole program.
struct DemoAccount
{
    // Members are built in this order and destroyed in reverse, so the context, which is made from
    // the container, goes before it.
    std::shared_ptr<ModelContainer> container = ModelContainer::inMemory();
    std::unique_ptr<ModelContext> context = container->makeContext();
    Derived d;

    DemoAccount()
    {
        // The derived value is computed from what the context holds, so the data has to be
        // generated first.
        generateDemoData(*context);
        d = test::demoDerived(*context);
    }

    ReviewSheet::Reviews reviews(const QString& appleID) const
    {
        ReviewSheet::Reviews result;
        for (const auto& made : context->fetch<CustomerReview>()) {
            if (made->appleID == appleID)
                result.push_back(made);
        }
        // Days are year-month-day text, so comparing the strings compares the dates. The sort is
        // stable to keep reviews of one day in the order they were fetched, which keeps the
        // pictures alike between runs as far as the fetch does.
        std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a->day > b->day; });
        return result;
    }

    QList<ReviewSheet::Release> releases(const QString& appleID) const
    {
        QList<ReviewSheet::Release> result;
        for (const ReleaseEvent& event : d.events) {
            // Keeps the order of the events. The filter finds a review's release by its day, so no
            // sorting is needed here.
            if (event.appleID == appleID)
                result.append({event.liveDay, event.version});
        }
        return result;
    }
};

// The account is shared by the tests of the suite, so a test must not change it. Reviews are
// handed out as shared pointers, and an edit would show up in later tests.
class SheetsScreenshotTest : public test::SheetTest
{
protected:
    static void SetUpTestSuite() { demo = new DemoAccount; }
    static void TearDownTestSuite()
    {
        delete demo;
        demo = nullptr;
    }

    // Sheets have one size: each is taken light and dark.
    static void shoot(QDialog& sheet, const QString& name)
    {
        // Shown once and then redrawn for each look. The look ends the picture's name, so one
        // doesn't overwrite the other.
        sheet.show();
        test::inLightAndDark([&](const QString& look) {
            test::spinFor(30);
            test::saveScreenshot(sheet, name + u'-' + look);
        });
    }

    // The caller owns the sheet; the tests here put it straight into a unique_ptr. Without a
    // country it opens on all of them.
    static ReviewSheet* habitGardenSheet(const std::optional<QString>& country = std::nullopt)
    {
        return new ReviewSheet(QStringLiteral("Habit Garden"), demo->reviews(habitGarden), demo->releases(habitGarden),
                               country);
    }

    static inline DemoAccount* demo = nullptr;
    // The product picked in the markets sheet. The sheet reads and writes it through callbacks, so
    // it lives in the fixture, which outlasts any sheet made in a test body.
    QString photoFixProduct;
};

TEST_F(SheetsScreenshotTest, DemoHabitGardenReviews)
{
    std::unique_ptr<ReviewSheet> sheet(habitGardenSheet());
    // Tied to the demo data: ten reviews for this app, none filtered out.
    EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("10 of 10"));
    shoot(*sheet, QStringLiteral("reviews-all-countries"));
}

TEST_F(SheetsScreenshotTest, DemoReviewsOfOneCountry)
{
    // Taken from the newest review, so the country has at least one review whatever the demo data
    // contains. The app must have reviews, since front() needs a list that isn't empty.
    const QString country = demo->reviews(habitGarden).front()->territory;
    std::unique_ptr<ReviewSheet> sheet(habitGardenSheet(country));
    EXPECT_EQ(sheet->countryBox()->currentData().toString(), country);
    shoot(*sheet, QStringLiteral("reviews-one-country"));
}

TEST_F(SheetsScreenshotTest, SearchWithoutResult)
{
    std::unique_ptr<ReviewSheet> sheet(habitGardenSheet());
    // Setting the text emits the same change signal as typing, so the filter has run before the
    // next line.
    sheet->searchField()->setText(QStringLiteral("no such words anywhere"));
    EXPECT_EQ(sheet->list()->madeCount(), 0);
    shoot(*sheet, QStringLiteral("reviews-no-result"));
}

TEST_F(SheetsScreenshotTest, PendingReply)
{
    // Puts "today" in the year of both reviews, so their dates are drawn without it.
    const test::TestClock clock(QDateTime(QDate(2025, 3, 20), QTime(20, 0), Qt::UTC));
    auto pending = review("p", "2025-03-04", 2, "FR", "Streak lost after the update",
                          "I had a 200-day streak and after updating it reset to zero. Please bring it back, this "
                          "was the only reason I opened the app every morning.",
                          true);
    pending->reply = QStringLiteral("Sorry about that! Version 3.2.1 restores streaks from the backup the app keeps.");
    pending->replyDay = QStringLiteral("2025-03-05");
    pending->replyPending = true;
    // The sparse counterpart: no text, a reply without a day, and a country code that has no name.
    auto published = review("q", "2025-03-02", 5, "QZ", "Lovely", "", true);
    published->reply = QStringLiteral("Thank you!");
    ReviewSheet sheet(QStringLiteral("A garden app with a rather long name that will not fit the sheet's title"),
                      {pending, published}, {{"2025-03-01", "3.2"}}, std::nullopt);
    sheet.show();
    // Read after show(), since rows are made for a visible list. Both must fit, or the picture
    // would miss one.
    ASSERT_EQ(sheet.list()->madeCount(), 2);
    shoot(sheet, QStringLiteral("reviews-pending-reply"));
}

TEST_F(SheetsScreenshotTest, ReviewRowAtANarrowAndAWideWidth)
{
    // Read in the next year, the meta line carries the date with its year, its longest form.
    const test::TestClock clock(QDateTime(QDate(2026, 1, 10), QTime(20, 0), Qt::UTC));
    auto long_ = review("l", "2025-03-04", 4, "GB", "The reminders arrive an hour late since the clocks changed",
                        "Otherwise a calm little app.", true);
    long_->reply = QStringLiteral("Fixed in the next version, thanks for telling us.");
    for (const int width : {320, 640}) {
        QWidget host;
        host.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(16, 12, 16, 12);
        // The layout hands the row to the host, which deletes it at the end of each pass.
        auto* row = new ReviewRow(*long_, QStringLiteral("3.2"), true);
        column->addWidget(row);
        host.show();
        // Has to come before the geometry is read, as the labels get their places only once the
        // host has its width.
        test::fitToWidth(host, width);
        // Title and meta share the line without overlapping, each within the row.
        const QRect title = row->titleLabel()->geometry();
        const QRect meta = row->metaLabel()->geometry();
        EXPECT_FALSE(title.intersects(meta)) << width;
        EXPECT_LE(meta.right(), row->width()) << width;
        test::inLightAndDark([&](const QString& look) {
            // A plain widget doesn't fetch the sheet colour itself, so it is set anew inside each
            // look, after the look has changed.
            QPalette palette = host.palette();
            palette.setColor(QPalette::Window, Palette::background());
            host.setPalette(palette);
            test::saveScreenshot(host, QStringLiteral("row-%1-%2").arg(width).arg(look));
        });
    }
}

TEST_F(SheetsScreenshotTest, ManyReviewsInManyCountries)
{
    // The reviews reach back into the year before: those name their year.
    const test::TestClock clock(QDateTime(QDate(2025, 3, 20), QTime(20, 0), Qt::UTC));
    const QStringList countries{"US", "DE", "GB", "FR", "JP", "VC", "BR", "KR", "CH", "AU"};
    ReviewSheet::Reviews many;
    // Ten reviews a day: i / 10 drops the remainder, so 0 to 9 fall on 2025-03-01 and 2490 to 2499
    // on 2024-06-25, 249 days earlier. Each country gets 250. The 680 reviews from before
    // 2024-09-01 belong to 10.12.1, the other 1820 to 10.13.
    for (int i = 0; i < 2500; ++i) {
        many.push_back(review(QString::number(i), shiftDay(QStringLiteral("2025-03-01"), -i / 10), 1 + i % 5,
                              countries[i % countries.size()], QStringLiteral("Review number %1").arg(i),
                              QStringLiteral("Text of the review."), i % 3 == 0));
    }
    ReviewSheet sheet(QStringLiteral("Habit Garden"), many, {{"2024-01-01", "10.12.1"}, {"2024-09-01", "10.13"}},
                      std::nullopt);
    // Looked up by the stored code, not the label. VC is at index 5, so its reviews are 5, 15, 25
    // and so on, one for each day and all with one star, because i % 5 is 0 for them.
    sheet.countryBox()->setCurrentIndex(sheet.countryBox()->findData(QStringLiteral("VC")));
    shoot(sheet, QStringLiteral("reviews-many"));
}

TEST_F(SheetsScreenshotTest, MarketsWithAProductMenu)
{
    Markets markets;
    Markets::Row us;
    us.country = QStringLiteral("US");
    us.downloads = 120'400;
    us.sales = 1'234;
    us.price = 9.99;
    us.currency = QStringLiteral("USD");
    us.proceeds = 8.49;
    // The same figures without a currency and under a code that has no name, so both rows can be
    // compared in one picture.
    Markets::Row unknown = us;
    unknown.country = QStringLiteral("QZ");
    unknown.currency.reset();
    markets.products = {{QStringLiteral("Lifetime Unlock & Themes"), {us, unknown}}, {QStringLiteral("Tip"), {us}}};
    // Both callbacks hold it by reference, so it is declared before the sheet and destroyed after
    // it.
    QString picked = markets.products.first().name;
    MarketsSheet sheet(QStringLiteral("Photo Fix"), markets,
                       {[&picked] { return picked; }, [&picked](const QString& name) { picked = name; }});
    shoot(sheet, QStringLiteral("markets-products"));
}

TEST_F(SheetsScreenshotTest, DemoPhotoFixMarketsWithTheChangeColumn)
{
    // value() returns an empty entry for an unknown app, so this stops the test before the markets
    // are dereferenced.
    ASSERT_TRUE(demo->d.lifetime.value(photoFix).markets);
    // A copy, because the entry value() returns is gone at the end of the statement.
    const Markets markets = *demo->d.lifetime.value(photoFix).markets;
    // Set before the sheet is built, so that its title can name the product.
    photoFixProduct = markets.products.value(0).name;
    MarketsSheet sheet(QStringLiteral("Photo Fix"), markets,
                       {[this] { return photoFixProduct; }, [this](const QString& name) { photoFixProduct = name; }});
    EXPECT_EQ(sheet.titleLabel()->text(), QStringLiteral("Photo Fix · Pro Unlock"));
    int us = -1;
    for (int row = 0; row < sheet.shownRows().size(); ++row) {
        // Table row 0 is the header, so the shown row n is table row n + 1. If the US is missing,
        // us stays -1 and the check below stops the test before any cell is read.
        if (sheet.shownRows().at(row).country == QLatin1String("US"))
            us = row + 1;
    }
    ASSERT_GT(us, 0);
    ASSERT_EQ(sheet.table()->columnCount(), 6);
    EXPECT_EQ(sheet.table()->cellText(us, 3), marketMoney(3.49, QStringLiteral("USD")));
    // The demo's days follow today, so the column may reach into another year.
    const QString next = shiftDay(todayKey(), 3);
    // Whether dates carry a year is decided for the shown rows together, so the test asks the same
    // function instead of looking at this one date.
    EXPECT_EQ(sheet.table()->cellText(us, 5),
              marketMoney(4.99, QStringLiteral("USD")) + QStringLiteral(" from ")
                  + (changeNeedsYear(sheet.shownRows()) ? shortDateWithYear(next) : shortDate(next)));
    shoot(sheet, QStringLiteral("markets-with-change"));

    // Three letters of the country's name in the current locale, "Ger" in English, so the search
    // finds it in any language. In the narrowed list the change column goes and five are left.
    sheet.searchField()->setText(regionName(QStringLiteral("DE")).left(3));
    EXPECT_EQ(sheet.table()->columnCount(), 5);
    shoot(sheet, QStringLiteral("markets-without-change"));
}

} // namespace
} // namespace qf
