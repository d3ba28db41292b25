/*
 * Builds the Summary tab on a dashboard state and checks which sections it has, in what order and
 * with what texts. The starting point is a release with every section, from which single inputs
 * are then removed or changed. build() publishes the value before it creates the tab, and
 * publishing again while the tab exists tests how it updates. The verdict pill is tested alone,
 * and the last test clicks through a complete dashboard to see the state change.
 */
#include "SummaryFixtures.h"
#include "dashboard/AppPage.h"
#include "dashboard/nextversion/VersionDiffView.h"
#include "dashboard/release/SummaryTab.h"
#include "dashboard/suggestions/EvidenceIcons.h"
#include "dashboard/suggestions/FixResultView.h"
#include "dashboard/support/PageFixture.h"
#include "insight/ReleaseTexts.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QLayout>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <memory>

namespace qf {
namespace {

using test::PageFixture;

// Holds at most one tab at a time. The helpers below read from it, so build() has to run before
// them.
class SummaryTabTest : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        makeDashboard();
    }

    void TearDown() override
    {
        // The tab was built on state(), so it has to go before the base class tears down what it
        // set up.
        tab.reset();
        PageFixture::TearDown();
    }

    // The finding is passed separately and not taken from the value, so a test can leave it out
    // while the value still has one. The reference is good until the next call.
    SummaryTab& build(const ReleaseEvent& event, const Derived& d, const std::optional<Finding>& finding)
    {
        // Dropped before publishing, so that the old tab doesn't react to a value meant for the
        // new one.
        tab.reset();
        publish(d);
        tab = std::make_unique<SummaryTab>(state(), event, finding, d.events, locale());
        return *tab;
    }

    // The names of the tab's sections, in order.
    QStringList sections() const
    {
        // Spacers and nested layouts have no widget and are skipped. A section without an object
        // name would appear as an empty entry and fail the comparison, and hidden widgets are
        // listed as well.
        QStringList names;
        for (int i = 0; i < tab->layout()->count(); ++i)
            if (QWidget* w = tab->layout()->itemAt(i)->widget())
                names.append(w->objectName());
        return names;
    }

    // A missing label gives a marker text instead of a crash, so the failure message shows that
    // the label wasn't there.
    QString text(const char* name) const
    {
        auto* label = tab->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    std::unique_ptr<SummaryTab> tab;
};

TEST_F(SummaryTabTest, ReleaseWithEverySection)
{
    const ReleaseEvent event = test::summaryRelease();
    const Derived d = test::summaryDerived(event);
    build(event, d, d.findings.first());

    // The whole list is compared, so an extra section or a changed order fails too.
    EXPECT_EQ(sections(), (QStringList{"summaryHeader", "summaryCards", "summaryChartRow", "addressedSection",
                                       "storePageDiff", "topSuggestionBox"}));

    // The header: verdict, swing chip with the engine's explanation, headline, windows, store page.
    EXPECT_EQ(text("verdictTitle"), QStringLiteral("Increase observed"));
    EXPECT_EQ(text("swingLabel"), QStringLiteral("Unusual \u00B7 spike"));
    EXPECT_EQ(std::optional(tab->findChild<InfoButton*>(QStringLiteral("swingInfo"))->explanation()),
              swingExplanation(event, locale()));
    // Put together from the same three paragraphs the tab uses. What is tested is their order and
    // headings, not their wording.
    EXPECT_EQ(tab->findChild<InfoButton*>(QStringLiteral("headlineInfo"))->explanation(),
              downloadsParagraph(event, locale()) + QStringLiteral("\n\nWhat it might mean: ") +
                  howParagraph(event, locale()) + QStringLiteral("\n\nLimits: ") + timingCaveat(event, locale()));
    EXPECT_TRUE(text("compared").startsWith(QStringLiteral("Compared: ")));
    EXPECT_EQ(text("storePageText"),
              QStringLiteral("Store page changes in 2.4: ") + test::sampleDiff().summary());
    // No review has been stored in this test, so the line takes its form for none.
    EXPECT_EQ(text("reviewsText"), QStringLiteral("No written reviews since 2.4"));

    // Four cards, the chart card beside the 300-wide side column with the note's prompt.
    EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("summaryCards"))->layout()->count(), 4);
    EXPECT_GE(tab->findChild<QWidget*>(QStringLiteral("summaryChartCard"))->minimumHeight(), 300);
    EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("summarySideColumn"))->maximumWidth(), 300);
    EXPECT_EQ(text("nextStepTitle"), QStringLiteral("Next step"));
    auto* note = tab->findChild<QPlainTextEdit*>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->placeholderText(), QStringLiteral("What else happened around May 1?"));

    EXPECT_EQ(text("addressedHeading"), QStringLiteral("WHAT 2.4 ADDRESSED"));
    EXPECT_EQ(tab->findChildren<FixResultView*>().size(), 1);
    auto* diff = tab->findChild<VersionDiffView*>(QStringLiteral("storePageDiff"));
    ASSERT_NE(diff, nullptr);
    // The diff must start closed, with none of its rows opened either.
    EXPECT_FALSE(diff->isOpen());
    EXPECT_TRUE(diff->openRows().isEmpty());

    // The top suggestion: the first of three, its kind's own drawing in coral.
    EXPECT_EQ(tab->findChild<HoverButton*>(QStringLiteral("seeAllSuggestions"))->text(), QStringLiteral("See all 3"));
    EXPECT_EQ(text("suggestionTitle"), QStringLiteral("Answer the one-star reviews about sync"));
    auto* kind = tab->findChild<EvidenceIconView*>(QStringLiteral("topSuggestionIcon"));
    ASSERT_NE(kind, nullptr);
    // The icon follows the kind of the first suggestion, which is about reviews in this fixture.
    EXPECT_EQ(kind->icon(), EvidenceIcon::speechBubble);
}

TEST_F(SummaryTabTest, MissingInputsLeaveTheirSectionsOut)
{
    const ReleaseEvent full = test::summaryRelease();
    Brain::VersionDiff unchanged;
    // A diff with entries but no changes: the name is listed as unchanged, so the diff isn't empty
    // and still counts zero changes.
    unchanged.unchanged = {QStringLiteral("Name")};
    Finding empty{full.appleID, {}};
    struct Case
    {
        const char* name;
        // Works on copies of the full event, value and finding, so no case sees what another one
        // changed.
        std::function<void(ReleaseEvent&, Derived&, std::optional<Finding>&)> change;
        QStringList sections;
        bool storePageLine;
    };
    const QStringList base{"summaryHeader", "summaryCards", "summaryChartRow"};
    const Case cases[] = {
        {"nothing beyond the release",
         [](ReleaseEvent&, Derived& d, std::optional<Finding>& f) {
             d.releaseDiffs.clear();
             d.results.clear();
             f.reset();
         },
         base, false},
        {"diff without changes against 2.3",
         [&](ReleaseEvent&, Derived& d, std::optional<Finding>&) { d.releaseDiffs.insert(full.id, unchanged); },
         base + QStringList{"storePageUnchanged", "topSuggestionBox"} << "addressedSection", false},
        {"diff with changes, first release",
         [](ReleaseEvent& e, Derived&, std::optional<Finding>&) { e.previousVersion.reset(); },
         base + QStringList{"addressedSection", "topSuggestionBox"}, true},
        {"results of another version or none, empty finding",
         [&](ReleaseEvent&, Derived& d, std::optional<Finding>& f) {
             Brain::FixResult versionless = test::addressedFix(QString());
             versionless.version.reset();
             // insert() replaces the results the fixture had stored for the app. What remains is
             // one fix of another version and one of none, and neither belongs to 2.4.
             d.results.insert(full.appleID, {test::addressedFix(QStringLiteral("2.3")), versionless});
             f = empty;
         },
         base + QStringList{"storePageDiff"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseEvent event = full;
        Derived d = test::summaryDerived(full);
        std::optional<Finding> finding = d.findings.first();
        c.change(event, d, finding);
        // The tab also gets the list of releases, so the changed event must replace its copy
        // there, or the two would disagree.
        d.events[0] = event;
        build(event, d, finding);
        QStringList expected = c.sections;
        // The order on the page: results, store page, suggestion.
        const QStringList order{"summaryHeader", "summaryCards", "summaryChartRow", "addressedSection",
                                "storePageUnchanged", "storePageDiff", "topSuggestionBox"};
        // A name not in the order list has index -1 and sorts to the front, so a new section has
        // to be added there as well.
        std::sort(expected.begin(), expected.end(),
                  [&](const QString& a, const QString& b) { return order.indexOf(a) < order.indexOf(b); });
        EXPECT_EQ(sections(), expected);
        // The header line is checked apart from the sections, as it can be there without the diff
        // section.
        EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("storePageLine")) != nullptr, c.storePageLine);
        if (expected.contains(QStringLiteral("storePageUnchanged"))) {
            EXPECT_EQ(text("storePageUnchanged"), QStringLiteral("No change on the store page against 2.3."));
        }
    }
}

// One review falls on the day before the live day and one on the day after it. Only the second may
// count, so the line starts with "1" although two are stored.
TEST_F(SummaryTabTest, NoSwingNoChipAndReviewsOfTheReleaseOnly)
{
    ReleaseEvent event = test::summaryRelease();
    event.swing.reset();
    build(event, test::summaryDerived(event), std::nullopt);
    EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("swingChip")), nullptr);
    EXPECT_EQ(text("reviewsText"), QStringLiteral("No written reviews since 2.4"));

    // Reviews arriving while the tab shows update its line; the dashboard reads them again when
    // a value is published.
    storeReview(QStringLiteral("before"), event.appleID, QStringLiteral("2025-04-30"), 1);
    storeReview(QStringLiteral("after"), event.appleID, QStringLiteral("2025-05-02"), 4);
    publish(test::summaryDerived(event));
    // Makes sure both reviews were read, so the count of 1 below comes from the filter by date and
    // not from a review that never arrived.
    ASSERT_EQ(state().reviews().size(), 2u);
    EXPECT_TRUE(text("reviewsText").endsWith(QStringLiteral(" since 2.4")));
    EXPECT_NE(text("reviewsText"), QStringLiteral("No written reviews since 2.4"));
    EXPECT_TRUE(text("reviewsText").startsWith(QStringLiteral("1 "))) << text("reviewsText").toStdString();
}

// The pill depends on the verdict alone, so it needs neither the fixture nor a dashboard.
TEST(SummaryVerdictPillTest, OverlappingIsSlateWithSplitArrows)
{
    const std::unique_ptr<QWidget> pill(verdictPill(Verdict::overlapping));
    auto* title = pill->findChild<PlainLabel*>(QStringLiteral("verdictTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Can't separate"));
    EXPECT_EQ(title->palette().color(QPalette::WindowText), Palette::slate());
    auto* icon = pill->findChild<SymbolIcon*>(QStringLiteral("verdictIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->symbol(), Symbol::arrowsSplit);
    EXPECT_EQ(icon->iconSize(), 12);
}

using SummaryTabSwitchTest = PageFixture;

TEST_F(SummaryTabSwitchTest, SeeAllSwitchesTheDashboardToSuggestions)
{
    const ReleaseEvent event = test::summaryRelease();
    const Derived d = test::summaryDerived(event);
    // The app is stored before the dashboard is shown, so that it is there when the place is set
    // to it.
    storeApp(event.appleID, QStringLiteral("Weather Log"));
    showDashboard();
    publish(d);
    state().setPlace(SidebarItem::app(event.appleID), AppTab::summary);
    state().setPicked({{event.appleID, event.id}});
    // Fetched only after the place and the release are set, because what the scroll area holds
    // depends on them.
    QWidget* content = view->appPage()->scrollArea()->widget();
    ASSERT_NE(content->findChild<SummaryTab*>(), nullptr);
    auto* seeAll = content->findChild<HoverButton*>(QStringLiteral("seeAllSuggestions"));
    ASSERT_NE(seeAll, nullptr);
    seeAll->click();
    // Lets queued work from the click run before the state is read. The page may be replaced by
    // then, so content and seeAll must not be used any more.
    QCoreApplication::processEvents();
    EXPECT_EQ(state().tab(), AppTab::suggestions);
    // Only the tab may change: the app stays selected and the release stays picked, so going back
    // to the summary finds the same one.
    EXPECT_EQ(state().selection(), std::optional(SidebarItem::app(event.appleID)));
    EXPECT_EQ(state().picked().value(event.appleID), event.id);
}

} // namespace
} // namespace qf
