/*
 * Opens a scrolling page of twelve tall suggestion cards and checks when each one builds its
 * evidence. The tests move the scroll bar, focus a card or publish data again, then ask the cards
 * whether their evidence exists and compare their positions with the bar's value. The fixture
 * publishes the findings before it makes the state and the page that show them. The last test puts
 * the same cards in a host without that scrolling page, where all of them must be built.
 */
#include "CardFixtures.h"
#include "dashboard/support/DashboardFixture.h"

#include "dashboard/AppPage.h"
#include "dashboard/suggestions/SuggestionCard.h"
#include "dashboard/suggestions/SuggestionsPage.h"
#include "dashboard/support/PageHost.h"

#include <QScrollArea>
#include <QScrollBar>
#include <memory>

#include <gtest/gtest.h>

namespace qf {
namespace {

const QString appID = QStringLiteral("101");
constexpr int kCards = 12;

// Cards are looked up by key, so this repeats the key the fixture gives the suggestion at that
// index.
QString ruleKey(int i)
{
    return test::fullEvidenceSuggestion(i).key;
}

// The Suggestions tab of an app whose cards carry every kind of evidence, far taller than the view.
class LazyEvidenceTest : public test::DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        startController(false);
        Derived d;
        test::addFullFinding(d, appID, kCards);
        publish(d);
        m_state = std::make_unique<DashboardState>(*controller);
        m_state->setPlace(SidebarItem::app(appID), AppTab::suggestions);
        m_page = std::make_unique<AppPage>(*m_state, appID);
        m_page->resize(1100, 800);
        m_page->show();
        // Lets pending layout work finish, so that positions and the scroll range can be measured.
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The page was made from the state and the state from the controller, so they go in
        // reverse order, before the base class tears down.
        m_page.reset();
        m_state.reset();
        DashboardFixture::TearDown();
    }

    SuggestionCard* card(int i) const { return qobject_cast<SuggestionCard*>(m_page->cardFor(ruleKey(i))); }
    QScrollBar* bar() const { return m_page->scrollArea()->verticalScrollBar(); }
    // Measured in the scrolled content, in the same units as the bar's value, so it does not
    // change by scrolling alone and can be passed to setValue.
    int top(int i) const { return card(i)->mapTo(m_page->scrollArea()->widget(), QPoint(0, 0)).y(); }
    // Gives -1 when no card is built. Cards before the result may still be waiting, as a jump can
    // skip them.
    int lastBuilt() const
    {
        int last = -1;
        for (int i = 0; i < kCards; ++i) {
            if (card(i)->evidenceBuilt())
                last = i;
        }
        return last;
    }

    std::unique_ptr<DashboardState> m_state;
    std::unique_ptr<AppPage> m_page;
};

TEST_F(LazyEvidenceTest, CardsMakeTheirEvidenceAsTheyNearTheView)
{
    ASSERT_TRUE(card(0)->evidenceBuilt());
    EXPECT_TRUE(card(0)->findChild<QWidget*>(QStringLiteral("language0")));
    const int shown = lastBuilt();
    // At least one card must still wait, or shown + 1 below would be past the end.
    ASSERT_LT(shown, kCards - 1);
    EXPECT_FALSE(card(kCards - 1)->findChild<QWidget*>(QStringLiteral("language0")));
    // The first screen is whole: the view ends above the first card still waiting.
    EXPECT_GE(top(shown + 1), bar()->value() + m_page->scrollArea()->viewport()->height());

    bar()->setValue(top(kCards - 1));
    EXPECT_TRUE(card(kCards - 1)->evidenceBuilt());
    EXPECT_TRUE(card(kCards - 1)->findChild<QWidget*>(QStringLiteral("language0")));
    // The jump passed over this card without building it.
    EXPECT_FALSE(card(shown + 1)->evidenceBuilt());
    // Made last, the evidence still comes before the card's actions when tabbing through.
    QList<QWidget*> stops;
    for (QWidget* widget : card(kCards - 1)->findChild<QWidget*>(QStringLiteral("evidence"))->findChildren<QWidget*>()) {
        if (widget->focusPolicy() & Qt::TabFocus)
            stops.append(widget);
    }
    ASSERT_FALSE(stops.isEmpty());
    // Follows the tab order from the last stop in the evidence, skipping widgets that Tab does not
    // reach.
    QWidget* next = stops.last()->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, card(kCards - 1)->findChild<QWidget*>(QStringLiteral("hideForApp")));
}

TEST_F(LazyEvidenceTest, CardsGrowingAboveTheViewLeaveItInPlace)
{
    const int target = kCards - 2;
    bar()->setValue(top(target));
    // Makes sure the range is long enough for this card to reach the top, or the offsets below
    // would mean nothing.
    ASSERT_EQ(bar()->value(), top(target));
    // Upwards, the card above is made as it nears the view; the card at the top stays there.
    bar()->setValue(top(target) - 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(card(target - 1)->evidenceBuilt());
    // If the card above grows by 300, the target's top and the bar's value must both rise by 300
    // to keep this distance.
    EXPECT_EQ(top(target) - bar()->value(), 200);
}

TEST_F(LazyEvidenceTest, AFocusedCardIsWholeAtTheTop)
{
    m_state->setFocusCard(ruleKey(kCards - 3));
    ASSERT_TRUE(card(kCards - 3)->evidenceBuilt());
    EXPECT_EQ(bar()->value(), top(kCards - 3));
    EXPECT_EQ(m_state->flashCard(), appID + u'|' + ruleKey(kCards - 3));
}

TEST_F(LazyEvidenceTest, NewDataKeepsThePlaceOfCardsMadeBefore)
{
    // Every card made once, as after scrolling through the page.
    for (int i = 0; i < kCards; ++i)
        bar()->setValue(top(i));
    const int place = top(kCards - 4);
    bar()->setValue(place);
    publish(controller->d());
    // Proves that publishing left some cards unbuilt again; the unchanged positions below then
    // show that they still take the height they had.
    ASSERT_LT(lastBuilt(), kCards - 1);
    EXPECT_EQ(top(kCards - 4), place);
    EXPECT_EQ(bar()->value(), place);
}

TEST_F(LazyEvidenceTest, APageShownWholeMakesEveryCard)
{
    test::PageHost host(new SuggestionsPage(*m_state, appID, controller->d().findings.first()));
    host.show();
    const auto cards = host.findChildren<SuggestionCard*>();
    ASSERT_EQ(cards.size(), kCards);
    for (const SuggestionCard* made : cards)
        EXPECT_TRUE(made->evidenceBuilt()) << made->cardKey().toStdString();
}

} // namespace
} // namespace qf
