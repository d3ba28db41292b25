/*
 * Drives the real LifetimePage with published fixtures and reads the result back through object
 * names and label texts. The first group of tests covers which sections appear and in what order,
 * the later ones how the page rebuilds when stored rows change, when it is hidden and when new
 * data arrives. The dashboard state from the fixture is shared by the pages of a test, so a setter
 * called on it reaches the open page. Rebuilt sections leave their old widgets behind until
 * deferred deletes run, so several tests deliver those events before they read a label.
 */
#include "LifetimeFixtures.h"
#include "dashboard/AppPage.h"
#include "dashboard/DashboardState.h"
#include "dashboard/lifetime/LifetimePage.h"
#include "dashboard/lifetime/MilestonesSection.h"
#include "dashboard/lifetime/WholeAppChart.h"
#include "dashboard/support/PageFixture.h"
#include "ui/widgets/HoverButton.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::DerivedBuilder;
using test::kFreeApp;
using test::kMoneyApp;

// Takes id and version separately, so a test can tell whether the page used the id or the text on
// the button. The event belongs to kMoneyApp and keeps the default verdict.
ReleaseEvent versioned(const QString& id, const QString& version)
{
    ReleaseEvent event;
    event.id = id;
    event.appleID = kMoneyApp;
    event.version = version;
    event.liveDay = QStringLiteral("2025-05-01");
    return event;
}

class LifetimePageTest : public test::PageFixture
{
protected:
    // Publishes the value, then builds and shows a page for one app. The dashboard is made on the
    // first call only, so a second call reuses the same state. It replaces the page held by the
    // fixture, so a reference from an earlier call is no longer valid after it.
    LifetimePage& open(const Derived& value, const QString& appleID)
    {
        if (!view)
            makeDashboard();
        publish(value);
        QList<ReleaseEvent> events;
        // The value can hold releases of several apps, while the page takes just those of its own.
        for (const ReleaseEvent& event : value.events) {
            if (event.appleID == appleID)
                events.append(event);
        }
        page = std::make_unique<LifetimePage>(state(), appleID, events, locale());
        page->resize(1200, 900);
        // The page has to be visible: a hidden one puts off its rebuilds until it is shown.
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }

    QStringList sections() const { return sectionsOf(*page); }

    // Walks the top-level layout, so the names come in the order on screen. Each layout item must
    // hold a widget, since a spacer has none to ask for a name. Being static, it also serves pages
    // that a test builds itself.
    static QStringList sectionsOf(const QWidget& shown)
    {
        QStringList names;
        for (int i = 0; i < shown.layout()->count(); ++i)
            names.append(shown.layout()->itemAt(i)->widget()->objectName());
        return names;
    }

    // Searches the whole widget tree, so labels deep inside sections count, as do those of retired
    // sections not yet deleted.
    QStringList texts() const
    {
        QStringList shown;
        for (const QLabel* label : page->findChildren<QLabel*>())
            shown.append(label->text());
        return shown;
    }

    // Compares the full button text, so "2.1" does not match "<b>2.1</b>". Returns null when no
    // button fits, which callers check before use.
    HoverButton* versionButton(const QString& version) const
    {
        for (HoverButton* button : page->findChildren<HoverButton*>(QStringLiteral("releaseVersion"))) {
            if (button->text() == version)
                return button;
        }
        return nullptr;
    }

    std::unique_ptr<LifetimePage> page;
};

TEST_F(LifetimePageTest, SectionsFollowTheDataInTheirOrder)
{
    // Stores the free app with its flag set to false; without that the flag would be unknown and
    // money would be shown.
    storeApp(kFreeApp, QStringLiteral("Tide Notes"), false);
    DerivedBuilder builder;
    test::addFreeApp(test::addMoneyApp(builder));

    open(builder, kMoneyApp);
    EXPECT_EQ(sections(), (QStringList{QStringLiteral("lifetimeHeadline"), QStringLiteral("nextVersionPanel"),
                                       QStringLiteral("lifetimeCards"), QStringLiteral("wholeAppChart"),
                                       QStringLiteral("sourcesSection"), QStringLiteral("pricesSection"),
                                       QStringLiteral("milestonesSection"), QStringLiteral("releasesList")}));
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("lifetimeCard")).size(), 4);
    // One cell for each of the four releases, even though the newest has no proceeds.
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("releaseProceeds")).size(), 4);

    // The free app's only suggestion-free page: one card, no money goal, no proceeds column.
    open(builder, kFreeApp);
    EXPECT_EQ(sections(), (QStringList{QStringLiteral("lifetimeHeadline"), QStringLiteral("lifetimeCards"),
                                       QStringLiteral("wholeAppChart"), QStringLiteral("milestonesSection"),
                                       QStringLiteral("releasesList")}));
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("lifetimeCard")).size(), 1);
    EXPECT_TRUE(page->findChildren<QWidget*>(QStringLiteral("releaseProceeds")).isEmpty());
    EXPECT_TRUE(texts().contains(QStringLiteral("10 ratings")));
    // The fixture does contain this goal, so its absence shows that the page filters it out.
    EXPECT_FALSE(texts().contains(QStringLiteral("$100 in 30 days")));
    EXPECT_TRUE(texts().contains(QStringLiteral("Since launch on Mar 4: 1,240 first-time downloads.")));
    // A goal of 0 draws an empty track.
    const ProgressTrack* track = page->findChild<ProgressTrack*>();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->fraction(), 0);
}

// With Build::topFirst the constructor makes the first four sections and leaves the rest to the
// event loop once the page is shown. The page built whole at the start supplies the expected list
// of eight.
TEST_F(LifetimePageTest, APageOpenedAtItsTopMakesTheRestWhenShownAndARebuildMakesItWhole)
{
    DerivedBuilder builder;
    test::addMoneyApp(builder);
    const LifetimePage& whole = open(builder, kMoneyApp);
    const QStringList all = sections();
    ASSERT_EQ(all.size(), 8);
    const QStringList top = all.mid(0, 4);
    ASSERT_EQ(top.last(), QStringLiteral("wholeAppChart"));

    LifetimePage later(state(), kMoneyApp, whole.model().events, locale(), nullptr, LifetimePage::Build::topFirst);
    EXPECT_EQ(sectionsOf(later), top);
    EXPECT_FALSE(later.complete());
    // Nothing is made while the page is hidden.
    QCoreApplication::processEvents();
    EXPECT_EQ(sectionsOf(later), top);
    later.resize(1200, 900);
    later.show();
    // The remaining sections need event loop turns, so the test spins until the page says it is
    // complete.
    EXPECT_TRUE(test::spinUntil([&] { return later.complete(); }));
    EXPECT_EQ(sectionsOf(later), all);

    // Stored rows that change while sections still wait rebuild the page whole, and nothing
    // waiting is added after it.
    LifetimePage again(state(), kMoneyApp, whole.model().events, locale(), nullptr, LifetimePage::Build::topFirst);
    again.resize(1200, 900);
    again.show();
    // No events may run between show() and this check, or the waiting sections could already be
    // made and the rebuild below would prove nothing.
    ASSERT_FALSE(again.complete());
    state().setRatingSnapshots({std::make_shared<RatingSnapshot>(kMoneyApp, QStringLiteral("2025-06-14"), 4.2, 12)});
    EXPECT_TRUE(again.complete());
    // The new snapshot adds a section of its own, so the rebuilt page has nine, with ratings right
    // before milestones.
    QStringList rated = all;
    rated.insert(all.indexOf(QStringLiteral("milestonesSection")), QStringLiteral("ratingsSection"));
    EXPECT_EQ(sectionsOf(again), rated);
}

// In German the thousands separator is a point, so 2766 must read "2.766". A chart that used a
// default English locale would write "2,766".
TEST_F(LifetimePageTest, TheWholeAppChartWritesInThePagesLocale)
{
    DerivedBuilder builder;
    test::addMoneyApp(builder);
    // open() is not used here because it passes the fixture's locale, so the dashboard has to be
    // made by hand.
    makeDashboard();
    publish(builder);
    // A locale apart from the process's, so that a chart falling back to the default shows.
    const icu::Locale german("de_DE");
    LifetimePage germanPage(state(), kMoneyApp, {}, german);
    const auto* chart = germanPage.findChild<WholeAppChart*>();
    ASSERT_NE(chart, nullptr);
    const WholeAppChartSpec& downloads = chart->model().charts().first();
    EXPECT_EQ(downloads.readout(2766), QStringLiteral("2.766 downloads"));
}

TEST_F(LifetimePageTest, NewRatingRowsBringTheRatingsSectionInPlace)
{
    DerivedBuilder builder;
    test::addFreeApp(builder);
    open(builder, kFreeApp);
    EXPECT_FALSE(sections().contains(QStringLiteral("ratingsSection")));

    // The same page stays open; the setter alone has to bring the section in.
    state().setRatingSnapshots({std::make_shared<RatingSnapshot>(kFreeApp, QStringLiteral("2025-06-14"), 4.2, 12)});
    EXPECT_EQ(sections().indexOf(QStringLiteral("ratingsSection")),
              sections().indexOf(QStringLiteral("milestonesSection")) - 1);
    // A snapshot gives only the overall rating. The part by country waits for rows of the
    // "ratings.territory" kind, which follow next.
    EXPECT_TRUE(page->findChildren<QWidget*>(QStringLiteral("countryRatings")).isEmpty());
    state().setCountryRatings({std::make_shared<DailyBreakdown>(kFreeApp, QStringLiteral("2025-06-14"),
                                                                QStringLiteral("ratings.territory"),
                                                                QStringLiteral("US"), 12)});
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("countryRatings")).size(), 1);
}

// App "300" has sales but only a review finding, so it gets no panel. App "400" has a listing
// finding but no lifetime, so the empty state takes the place of everything, the panel included.
TEST_F(LifetimePageTest, NextVersionPanelOnlyForListingSuggestionsAndNothingBeforeSales)
{
    DerivedBuilder builder;
    test::addMoneyApp(builder);
    builder.finding(QStringLiteral("300"), {QStringLiteral("reviews.problem")});
    // Copies the money app's lifetime under the other id. The lookup is dereferenced unchecked and
    // relies on addMoneyApp having run first.
    builder.lifetime(QStringLiteral("300"), *builder.build().lifetime.constFind(kMoneyApp));
    builder.finding(QStringLiteral("400"), {QStringLiteral("listing.ipad")});

    open(builder, QStringLiteral("300"));
    EXPECT_FALSE(sections().contains(QStringLiteral("nextVersionPanel")));
    // In the store but not yet in the daily sales: the empty state alone.
    open(builder, QStringLiteral("400"));
    EXPECT_EQ(sections(), QStringList{QStringLiteral("lifetimeEmptyState")});
    EXPECT_TRUE(texts().contains(QStringLiteral("No sales in the data yet")));
}

TEST_F(LifetimePageTest, VersionPicksTheReleaseBeforeSwitchingToSummary)
{
    DerivedBuilder builder;
    // A default Lifetime is enough to get past the empty state and reach the releases list.
    builder.lifetime(kMoneyApp, Lifetime{});
    builder.event(versioned(QStringLiteral("e-21"), QStringLiteral("2.1")))
        .event(versioned(QStringLiteral("e-b"), QStringLiteral("<b>2.1</b>")));
    open(builder, kMoneyApp);

    HoverButton* button = versionButton(QStringLiteral("2.1"));
    ASSERT_NE(button, nullptr);
    // The tooltip is HTML. Passing it through a document gives the plain text a reader would see,
    // so escaped brackets come back as brackets.
    QTextDocument tip;
    tip.setHtml(button->toolTip());
    EXPECT_EQ(tip.toPlainText(), QStringLiteral("Open 2.1 in Summary"));

    // Records the pick at the moment the tab changes. If the page switched first and picked
    // afterwards, this would not hold "e-21", although the final state would look the same.
    std::optional<QString> pickedAtSwitch;
    QObject::connect(&state(), &DashboardState::tabChanged, page.get(),
                     [&] { pickedAtSwitch = state().picked().value(kMoneyApp); });
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(pickedAtSwitch, QStringLiteral("e-21"));
    EXPECT_EQ(state().tab(), AppTab::summary);

    // A version that looks like markup shows its angle brackets, on the button and in the tooltip.
    HoverButton* markup = versionButton(QStringLiteral("<b>2.1</b>"));
    ASSERT_NE(markup, nullptr);
    tip.setHtml(markup->toolTip());
    EXPECT_EQ(tip.toPlainText(), QStringLiteral("Open <b>2.1</b> in Summary"));
}

TEST_F(LifetimePageTest, ReleasesListFollowsTheStoredReviews)
{
    DerivedBuilder builder;
    builder.lifetime(kMoneyApp, Lifetime{});
    open(builder, kMoneyApp);
    EXPECT_TRUE(texts().contains(QStringLiteral("RELEASES")));
    EXPECT_TRUE(texts().contains(QStringLiteral("No releases in the sales data yet.")));

    builder.event(versioned(QStringLiteral("e-21"), QStringLiteral("2.1")));
    open(builder, kMoneyApp);
    const auto reviewsCell = [this] {
        const QLabel* cell = page->findChild<QLabel*>(QStringLiteral("releaseReviews"));
        return cell ? cell->text() : QString();
    };
    // Without reviews the cell holds an en dash.
    EXPECT_EQ(reviewsCell(), QStringLiteral("\u2013"));
    // New stored reviews rebuild the page in place.
    Rows<CustomerReview> reviews;
    // The ids come from the list size before each append: r0, r1, r2. The stars 4, 4 and 5 average
    // 13 / 3, shown as 4.3.
    for (const int stars : {4, 4, 5})
        reviews.push_back(std::make_shared<CustomerReview>(QStringLiteral("r%1").arg(reviews.size()), kMoneyApp,
                                                           QStringLiteral("2025-05-02"), stars, QStringLiteral("USA"),
                                                           QStringLiteral("Title"), QStringLiteral("Body")));
    state().setReviews(reviews);
    // The rebuild leaves the old section in place until its deferred delete runs, and the search
    // could find that old cell first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(reviewsCell(), QStringLiteral("3 reviews, average 4.3\u2605"));
}

// Counts builds by counting cells. While setReadingRows is true, changed rows are only noted;
// ending the read posts a single build. Later the page is hidden, and the change waits for the
// next show.
TEST_F(LifetimePageTest, RowsHandedOverByAReadRebuildThePageOnceAfterItAndNotWhileOutOfSight)
{
    DerivedBuilder builder;
    builder.lifetime(kMoneyApp, Lifetime{});
    builder.event(versioned(QStringLiteral("e-21"), QStringLiteral("2.1")));
    open(builder, kMoneyApp);
    const auto reviewsCell = [this] {
        const QLabel* cell = page->findChild<QLabel*>(QStringLiteral("releaseReviews"));
        return cell ? cell->text() : QString();
    };
    // Gives every review five stars, so the cell text differs only by the count.
    const auto reviewsOf = [](int count) {
        Rows<CustomerReview> reviews;
        for (int i = 0; i < count; ++i)
            reviews.push_back(std::make_shared<CustomerReview>(QStringLiteral("r%1").arg(i), kMoneyApp,
                                                               QStringLiteral("2025-05-02"), 5, QStringLiteral("USA"),
                                                               QStringLiteral("Title"), QStringLiteral("Body")));
        return reviews;
    };

    // A build retires the old sections, which stay until deleted: a second cell means a build.
    const auto cells = [this] { return page->findChildren<QLabel*>(QStringLiteral("releaseReviews")).size(); };
    ASSERT_EQ(cells(), 1);

    // Rows handed over by a read: nothing is built until the read is done, then once.
    state().setReadingRows(true);
    state().setReviews(reviewsOf(2));
    state().setRatingSnapshots({std::make_shared<RatingSnapshot>(kMoneyApp, QStringLiteral("2025-06-14"), 4.2, 12)});
    EXPECT_EQ(cells(), 1);
    state().setReadingRows(false);
    EXPECT_EQ(cells(), 1); // posted, after the dashboard's own build for a new value
    // Delivers only posted calls, not deferred deletes. The retired cell therefore still counts,
    // and one build gives two cells; a build for each of the two setters would give three.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(cells(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(reviewsCell(), QStringLiteral("2 reviews, all 5\u2605"));
    EXPECT_TRUE(sections().contains(QStringLiteral("ratingsSection")));

    // Out of sight (retired, or kept for a tab's return) the page waits until it shows again.
    page->hide();
    state().setReviews(reviewsOf(3));
    // Still one cell: the change was noted but nothing was built while hidden.
    EXPECT_EQ(cells(), 1);
    page->show();
    // Showing the page built it again, so the retired cell has to go before the text is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(reviewsCell(), QStringLiteral("3 reviews, all 5\u2605"));
}

TEST_F(LifetimePageTest, NewDataKeepsTheScrollPosition)
{
    storeApp(kMoneyApp, QStringLiteral("Harbor Log"), true);
    // The low window makes the page taller than its view, which leaves room to scroll.
    showDashboard(false, {1100, 560});
    DerivedBuilder builder;
    test::addMoneyApp(builder);
    publish(builder);
    state().setPlace(SidebarItem::app(kMoneyApp), AppTab::lifetime);
    QCoreApplication::processEvents();
    QScrollBar* bar = view->appPage()->scrollArea()->verticalScrollBar();
    // A scroll bar clamps its value to its range, so with a smaller maximum the 200 set next would
    // not be kept.
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);
    // Looks the label up anew on each call, because new data can replace the widget.
    const auto firstSentence = [this] {
        auto* label =
            view->appPage()->scrollArea()->widget()->findChild<QLabel*>(QStringLiteral("lifetimeFirstSentence"));
        return label ? label->text() : QString();
    };
    const QString before = firstSentence();
    ASSERT_FALSE(before.isEmpty());

    Lifetime more = *builder.build().lifetime.constFind(kMoneyApp);
    // One more download, 48,211 instead of 48,210, is enough to change the first sentence.
    more.downloads += 1;
    publish(DerivedBuilder(builder).lifetime(kMoneyApp, more));
    // Shows that the new value reached the page; without this an unchanged scroll position would
    // prove nothing.
    EXPECT_NE(firstSentence(), before);
    EXPECT_EQ(bar->value(), 200);
}

} // namespace
} // namespace qf
