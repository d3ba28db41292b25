/*
 * Drives the Usage tab inside a real dashboard page, from published data to the widgets a user
 * clicks. SetUp() publishes three releases, picks r22 and opens the tab; the tests then change the
 * pick through the state, a version button or a mark on the strip. A pick rebuilds the page, so
 * widgets are looked up again through content() afterwards, while hovering must keep the existing
 * strip. After a simulated click, settle() has to run before the new page is checked.
 */
#include "dashboard/AppPage.h"
#include "dashboard/release/ReleaseStrip.h"
#include "dashboard/support/PageFixture.h"

#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::PageFixture;
using test::DerivedBuilder;

const QString appID = QStringLiteral("101");

// The Usage tab as the dashboard shows it, under the strip, for an app with three releases.
class UsageTabTest : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        storeApp(appID, QStringLiteral("Weather Log"));
        showDashboard();
        Derived d = DerivedBuilder()
                        .release(appID, QStringLiteral("r22"), QStringLiteral("2.2"), QStringLiteral("2025-05-20"))
                        .release(appID, QStringLiteral("r21"), QStringLiteral("2.1"), QStringLiteral("2025-03-31"))
                        .release(appID, QStringLiteral("r20"), QStringLiteral("<b>2.0</b>"),
                                 QStringLiteral("2025-03-01"));
        // Index 1 is r21, the second release added. These lengths produce the dates in the
        // compared line: 28 days ending Mar 30, and 14 days from Mar 31 to Apr 13.
        d.events[1].windowDays = 28;
        d.events[1].afterDays = 14;
        // Ten downloads a day from Feb 15 to Jun 14, which covers both of r21's windows.
        for (qint64 i = 0; i < 120; ++i)
            d.downloads[appID].insert(shiftDay(u"2025-02-15", i), 10);
        // r22 has usage and r21 has a period without any, ending the day before r22 came out. r20
        // gets no entry.
        d.usage.insert(QStringLiteral("r22"), ReleaseUsage{QStringLiteral("2025-06-15"), Brain::Usage{40, 4000, 5, 1, 0, 3}});
        d.usage.insert(QStringLiteral("r21"), ReleaseUsage{QStringLiteral("2025-05-19"), std::nullopt});
        publish(d);
        state().setPicked({{appID, QStringLiteral("r22")}});
        state().setPlace(SidebarItem::app(appID), AppTab::usage);
        QCoreApplication::processEvents();
    }

    // Fetched anew on each call, because a rebuild can replace the scroll area's widget.
    QWidget* content() const { return view->appPage()->scrollArea()->widget(); }
    // A pick waits for its click to end, and the page it replaces goes after that.
    static void settle()
    {
        QCoreApplication::processEvents();
        // Deferred deletes are sent explicitly because processEvents() alone does not deliver them
        // here. Widget pointers taken before a pick may dangle after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Compares the literal button text, so markup in a version has to be passed unescaped. Returns
    // nullptr when no button matches.
    HoverButton* versionButton(const QString& version) const
    {
        for (HoverButton* button : content()->findChildren<HoverButton*>(QStringLiteral("usageVersion"))) {
            if (button->text() == version)
                return button;
        }
        return nullptr;
    }
};

TEST_F(UsageTabTest, StripAboveTheComparedLineCardsAndTable)
{
    auto* strip = content()->findChild<ReleaseStrip*>(QStringLiteral("releaseStrip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->pickedID(), QStringLiteral("r22"));
    EXPECT_EQ(content()->findChildren<QWidget*>(QStringLiteral("usageCard")).size(), 4);
    // Setting the state directly updates the page at once, so no settle() is needed, unlike after
    // a click.
    state().setPicked({{appID, QStringLiteral("r21")}});
    EXPECT_EQ(content()->findChild<PlainLabel*>(QStringLiteral("usageCompared"))->text(),
              QStringLiteral("2.1 \u00B7 Compared: 28 days before (Mar 3 \u2013 Mar 30) \u2192 14 days after "
                             "(Mar 31 \u2013 Apr 13)"));
    // An outside version shows its angle brackets, in the button and in its tooltip.
    HoverButton* markup = versionButton(QStringLiteral("<b>2.0</b>"));
    ASSERT_NE(markup, nullptr);
    // The tooltip is rich text because of its qt tag, so the version must be escaped there or its
    // b tag would turn into formatting.
    EXPECT_EQ(markup->toolTip(), QStringLiteral("<qt>Compare &lt;b&gt;2.0&lt;/b&gt;</qt>"));
}

TEST_F(UsageTabTest, VersionButtonPicksAndTheRebuildMovesTheDisabledOne)
{
    HoverButton* older = versionButton(QStringLiteral("2.1"));
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->toolTip(), QStringLiteral("<qt>Compare 2.1</qt>"));
    EXPECT_TRUE(older->isEnabled());
    // The picked version's own button is disabled, which is how the test sees the pick move from
    // 2.2 to 2.1.
    EXPECT_FALSE(versionButton(QStringLiteral("2.2"))->isEnabled());
    QTest::mouseClick(older, Qt::LeftButton, {}, older->rect().center());
    settle();
    EXPECT_EQ(state().picked().value(appID), QStringLiteral("r21"));
    EXPECT_FALSE(versionButton(QStringLiteral("2.1"))->isEnabled());
    EXPECT_TRUE(versionButton(QStringLiteral("2.2"))->isEnabled());
}

TEST_F(UsageTabTest, ClickingAMarkRebuildsThePageAroundTheStrip)
{
    auto* strip = content()->findChild<ReleaseStrip*>(QStringLiteral("releaseStrip"));
    ASSERT_NE(strip, nullptr);
    // The mark's position is in the strip's own coordinates, as mouseClick() expects, and is empty
    // if the release has no mark.
    const std::optional<QPointF> at = strip->markCentre(QStringLiteral("r21"));
    ASSERT_TRUE(at);
    QTest::mouseClick(strip, Qt::LeftButton, {}, at->toPoint());
    settle();
    EXPECT_EQ(state().picked().value(appID), QStringLiteral("r21"));
    auto* rebuilt = content()->findChild<ReleaseStrip*>(QStringLiteral("releaseStrip"));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->pickedID(), QStringLiteral("r21"));
    // Hovering only repaints: the strip stays the same widget.
    state().setHovered(QStringLiteral("r22"));
    EXPECT_EQ(content()->findChild<ReleaseStrip*>(QStringLiteral("releaseStrip")), rebuilt);
}

} // namespace
} // namespace qf
