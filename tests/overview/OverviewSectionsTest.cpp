/*
 * Checks the overview page outside its brief: the title row, the captions of the app tiles, and
 * the fitting and fading of the headline. The plain tests call the page's functions and labels
 * directly with hand-built findings and apps. The fixture at the end shows a real view and finds
 * its sections and tiles by object name. Its tests fill the inputs first and then ask for the
 * view, which keeps using members of the fixture. Clock and reduced motion are shared by the whole
 * process, so code that sets them puts them back.
 */
#include "OverviewFixtures.h"

#include "overview/OverviewPieces.h"
#include "overview/OverviewSections.h"
#include "overview/OverviewView.h"
#include "overview/TileGrid.h"
#include "platform/Clock.h"
#include "support/TempHome.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/PlainLabel.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The suggestions are default-made, as the captions need just their number. The parentheses ask
// for a list of that size.
Finding findingFor(const QString& appleID, int suggestions)
{
    return Finding{appleID, QList<Suggestion>(suggestions)};
}

// Joins name and caption, so that one comparison covers which apps are listed, in what order and
// with what words. Each item must have its app.
QStringList captions(const QList<AppCaption>& items)
{
    QStringList texts;
    for (const AppCaption& item : items)
        texts.append(item.app->name + QStringLiteral(": ") + item.caption);
    return texts;
}

TEST(OverviewSectionsTest, TitleRowCountsTheAppsWithSales)
{
    PortfolioOverview overview = test::overviewWith({"A", "B", "C"});
    overview.periodLabel = QStringLiteral("Mar 2 – Mar 31");
    EXPECT_EQ(titleRowText(overview), QStringLiteral("Portfolio · Mar 2 – Mar 31 · 3 apps with sales"));
    // Cutting the rows from three to one also switches the noun to the singular.
    overview.apps.resize(1);
    EXPECT_EQ(titleRowText(overview), QStringLiteral("Portfolio · Mar 2 – Mar 31 · 1 app with sales"));
}

TEST(OverviewSectionsTest, NeedsALookListsStoredAppsWithTheirSuggestions)
{
    const Rows<TrackedApp> apps = {test::makeApp("1", "Habit Garden"), test::makeApp("2", "Photo Fix")};
    const QList<Finding> findings = {findingFor("2", 1), findingFor("gone", 4), findingFor("1", 3)};
    // The expected order is that of the findings, not of the stored apps. The finding for "gone"
    // has no stored app and drops out, and a new count of 0 leaves out the "new" part instead of
    // showing "0 new".
    EXPECT_EQ(captions(needsALookItems(findings, apps, {{"2", 2}, {"1", 0}})),
              (QStringList{"Photo Fix: 1 suggestion · 2 new", "Habit Garden: 3 suggestions"}));
    EXPECT_TRUE(needsALookItems({findingFor("gone", 1)}, apps, {}).isEmpty());
}

// A tile too narrow for the whole caption breaks it after the dot, never between a count and its
// word.
TEST(OverviewSectionsTest, ATileCaptionWrapsOnlyBetweenItsParts)
{
    // Count and word are joined by no-break spaces, so the one place left to break is after the
    // dot.
    PlainLabel caption(wrapsBetweenParts(QStringLiteral("14 suggestions · 14 new")), FontRole::detail);
    caption.setWordWrap(true);
    const QFontMetrics metrics(caption.font());
    // Room for all but the last word.
    const int width = metrics.horizontalAdvance(QStringLiteral("14 suggestions · 14 ")) + 2;
    QStringList lines;
    // The no-break spaces are turned back into plain ones, so that the expected texts can be
    // written normally.
    for (const QString& line : caption.visibleLines(width))
        lines.append(line.trimmed().replace(QChar(0x00a0), QLatin1Char(' ')));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("14 suggestions ·"), QStringLiteral("14 new")}));
    EXPECT_EQ(wrapsBetweenParts(QStringLiteral("Nothing on sale")), QStringLiteral("Nothing on sale"));
}

TEST(OverviewSectionsTest, FreeAppsAreOnlyThoseKnownToSellNothing)
{
    // Covers monetized left alone, set to false and set to true. Just the explicit false gives a
    // tile: an app not known to be free must not be called so.
    auto unset = test::makeApp("1", "Unset");
    auto free = test::makeApp("2", "Free");
    free->monetized = false;
    auto paid = test::makeApp("3", "Paid");
    paid->monetized = true;
    EXPECT_EQ(captions(freeAppItems({unset, free, paid})), QStringList{"Free: Nothing on sale"});
}

TEST(OverviewSectionsTest, ALongHeadlineShrinksToNoLessThan85PercentBeforeItIsCut)
{
    const QFont base = HeadlineLabel::baseFont();
    const QString longText = QStringLiteral("Habit Garden brought in most of the money this month while Photo Fix "
                                            "and Tip Split grew their downloads but sold less than in the month "
                                            "before, and everything else stayed about where it was.");
    // At 400 pixels this text overflows two lines even at the smallest size, so it is both shrunk
    // and cut.
    const HeadlineFit cut = fitHeadline(longText, base, 400);
    EXPECT_EQ(cut.lines.size(), 2);
    EXPECT_TRUE(cut.elided);
    EXPECT_TRUE(cut.lines.last().endsWith(QChar(0x2026)));
    // The conversion to int drops the fraction: a base of 30 pixels would give 25.5 and so allow
    // 25.
    EXPECT_GE(cut.font.pixelSize(), int(base.pixelSize() * 0.85));
    EXPECT_LT(cut.font.pixelSize(), base.pixelSize());
    // Letter spacing is kept in 1/64 pixels, so -0.3 reads back as about -0.297.
    EXPECT_NEAR(cut.font.letterSpacing(), -0.3, 0.01);

    // Slightly too long for two lines at full size: a smaller size fits it whole.
    const QString text = QStringLiteral("Habit Garden brought in most of the money this month");
    const qreal full = QFontMetricsF(base).horizontalAdvance(text);
    // Two lines of this width hold 8 pixels less than the text needs at full size.
    const HeadlineFit shrunk = fitHeadline(text, base, full / 2 - 4);
    EXPECT_FALSE(shrunk.elided);
    EXPECT_LE(shrunk.lines.size(), 2);
    // Joined without a separator, the lines give back the text, so the space at the break must
    // stay in one of them.
    EXPECT_EQ(shrunk.lines.join(QString()), text);

    const HeadlineFit fits = fitHeadline(QStringLiteral("Steady month."), base, 400);
    EXPECT_EQ(fits.font.pixelSize(), base.pixelSize());
    EXPECT_EQ(fits.lines, QStringList{"Steady month."});

    // A short sentence still holds the room of two lines.
    HeadlineLabel label(QStringLiteral("Steady month."));
    // The line spacing can be a fraction while a widget's height is whole, hence the rounding up.
    EXPECT_EQ(label.height(), qCeil(2 * QFontMetricsF(base).lineSpacing()));
}

TEST(OverviewSectionsTest, ANewHeadlineCrossFadesUnlessMotionIsReduced)
{
    HeadlineLabel label(QStringLiteral("One."));
    label.resize(400, label.height());
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    label.setText(QStringLiteral("Two."));
    // Read before the event loop runs again, so the fade has begun but cannot have ended.
    EXPECT_LT(label.fadeProgress(), 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return label.fadeProgress() >= 1.0; }, 2000));
    // No ASSERT follows this line, so the reset at the end is reached even when a check fails.
    Motion::setReduced(true);
    label.setText(QStringLiteral("Three."));
    EXPECT_EQ(label.fadeProgress(), 1.0);
    Motion::setReduced(false);
}

class OverviewPageSectionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setClockForTesting([] { return test::noonOn(QStringLiteral("2026-03-03")); });
        auto free = test::makeApp("3", "Tip Split");
        free->monetized = false;
        // The free app comes last, so that a test can drop it with pop_back.
        in.apps = {test::makeApp("1", "Habit Garden"), test::makeApp("2", "Photo Fix"), free};
        in.overviews[Period::months] = test::overviewWith({"Habit Garden", "Photo Fix"});
        in.overviews[Period::months].periodLabel = QStringLiteral("Mar 2 – Mar 31");
    }
    void TearDown() override { setClockForTesting({}); }

    // The spy exists before the view is shown, because the signal may come while the window is
    // still being exposed; wait alone would miss that one. The checks are EXPECTs since an ASSERT
    // cannot return from a function with a result.
    std::unique_ptr<OverviewView> shownView()
    {
        auto view = std::make_unique<OverviewView>(
            Binding<PortfolioOrder>::to(order), Binding<double>::to(scrollY), in.overviews, in.apps, in.findings,
            in.lifetime, in.milestones, in.newSuggestions, in.results, in.reviews, in.progress, in.dayWhy, in.moments,
            in.analyticsOff, in.demo, [this](const Destination& d) { opened.append(d); });
        view->resize(1000, 800);
        QSignalSpy loaded(view.get(), &OverviewView::seenLoaded);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_TRUE(loaded.count() > 0 || loaded.wait(2000));
        QCoreApplication::sendPostedEvents();
        return view;
    }

    test::TempHome home;
    OverviewInputs in;
    PortfolioOrder order = defaultPortfolioOrder();
    double scrollY = 0;
    QList<Destination> opened;
};

TEST_F(OverviewPageSectionsTest, HeaderTilesAndSectionsInOrder)
{
    // Findings and new counts go in before the view is made, which takes its inputs in the
    // constructor.
    in.findings = {findingFor("2", 1)};
    in.newSuggestions = {{"2", 2}};
    auto view = shownView();
    EXPECT_EQ(view->titleRow()->text(), QStringLiteral("Portfolio · Mar 2 – Mar 31 · 2 apps with sales"));
    EXPECT_EQ(view->headline()->text(), PortfolioOverview::headline(in.overviews[Period::months].apps));
    EXPECT_EQ(view->tileGrid()->count(), 4);

    QWidget* needs = view->sections()->findChild<QWidget*>(QStringLiteral("needsALook"));
    QWidget* free = view->sections()->findChild<QWidget*>(QStringLiteral("freeApps"));
    ASSERT_TRUE(needs && free);
    EXPECT_LT(needs->y(), free->y());
    auto* caption = needs->findChild<PlainLabel*>(QStringLiteral("appTileCaption"));
    ASSERT_NE(caption, nullptr);
    // Each count keeps to its word; the caption wraps only after the dot.
    EXPECT_EQ(caption->text(), QStringLiteral("1\u00a0suggestion\u00a0· 2\u00a0new"));
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), Palette::rust());
    EXPECT_EQ(free->findChild<PlainLabel*>(QStringLiteral("appTileCaption"))->text(), QStringLiteral("Nothing on sale"));

    // A click posts the opening instead of doing it at once, so the posted events must run before
    // the list is compared.
    needs->findChild<QAbstractButton*>(QStringLiteral("appTile"))->click();
    free->findChild<QAbstractButton*>(QStringLiteral("appTile"))->click();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(opened, (QList<Destination>{{SidebarItem::app("2"), AppTab::suggestions},
                                          {SidebarItem::app("3"), AppTab::lifetime}}));
}

TEST_F(OverviewPageSectionsTest, AFindingOfAnAppNoLongerStoredStillShowsTheSectionWithoutATile)
{
    in.findings = {findingFor("gone", 2)};
    // Removes the free app, which leaves nothing for the free section to show.
    in.apps.pop_back();
    auto view = shownView();
    QWidget* needs = view->sections()->findChild<QWidget*>(QStringLiteral("needsALook"));
    ASSERT_NE(needs, nullptr);
    EXPECT_EQ(needs->findChild<QAbstractButton*>(QStringLiteral("appTile")), nullptr);
    EXPECT_EQ(view->sections()->findChild<QWidget*>(QStringLiteral("freeApps")), nullptr);
}

} // namespace
} // namespace qf
