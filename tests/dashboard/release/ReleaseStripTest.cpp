/*
 * Drives a ReleaseStrip with real mouse, leave and accessibility events and checks what reaches
 * the shared dashboard state. SetUp publishes four releases and a run of daily downloads, show()
 * builds the strip for one picked release, and the tests then aim at positions the strip itself
 * reports. Hovers and picks are read back from state(), while callouts are looked up as child
 * widgets by object name. show() has to run before any helper that touches the strip, since no
 * strip exists until then.
 */
#include "ReleaseFixtures.h"
#include "dashboard/release/ReleaseStrip.h"
#include "dashboard/support/PageFixture.h"

#include "store/DayKey.h"
#include "ui/widgets/PlainLabel.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace qf {
namespace {

using test::appRelease;
using test::PageFixture;

const QString appID = QStringLiteral("101");
const QString otherApp = QStringLiteral("202");

// Publishes the data once per test but leaves building the strip to show(), because the picked
// release is fixed when the strip is made.
class ReleaseStripTest : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        makeDashboard();
        Derived d;
        DayTable& table = d.downloads[appID];
        // 120 days from 2025-02-15 end on 2025-06-14, the day the hover test uses as the end of
        // the line. Counts cycle through 20 to 26.
        for (qint64 i = 0; i < 120; ++i)
            table.insert(shiftDay(u"2025-02-15", i), 20 + i % 7);
        // Replaces the 21 the loop wrote for this day (i = 64, 64 % 7 = 1). A single download
        // makes the point easy to recognise in the bubble text.
        table.insert(QStringLiteral("2025-04-20"), 1);
        d.events = events;
        publish(d);
    }

    void TearDown() override
    {
        // The strip was built on state(), so it is destroyed before the base fixture takes down
        // its own parts.
        strip.reset();
        PageFixture::TearDown();
    }

    ReleaseStrip& show(const QString& pickedID)
    {
        // The new strip is built before reset() deletes the old one, so a second show() in one
        // test briefly has both.
        strip.reset(releaseStrip(state(), appID, events, pickedID));
        // A fixed width keeps day positions repeatable; the height stays whatever the strip chose.
        strip->resize(800, strip->height());
        strip->show();
        // Lets pending show and layout events run before a test reads positions from the strip.
        QCoreApplication::processEvents();
        return *strip;
    }

    void send(QEvent::Type type, QPointF at)
    {
        // The last button argument is the set of buttons held down. It is empty for a move, so the
        // move arrives as a hover and not as a drag.
        QMouseEvent event(type, at, strip->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers synchronously, so the handler has finished when send() returns and
        // the event can live on the stack.
        QCoreApplication::sendEvent(strip.get(), &event);
    }

    void click(QPointF at)
    {
        send(QEvent::MouseButtonPress, at);
        send(QEvent::MouseButtonRelease, at);
        // A pick waits for the release to end.
        QCoreApplication::processEvents();
    }

    // The id must belong to a release with a mark, because the result is dereferenced unchecked.
    // "r10" has none.
    QPointF markAt(const QString& id) const { return *strip->markCentre(id); }

    // Callouts replaced by a repaint are hidden at once and deleted later.
    template <class T>
    QList<T*> shown(const QString& name) const
    {
        QList<T*> visible;
        // findChildren() also returns widgets that are hidden and waiting for deletion.
        // isVisibleTo() drops those by judging visibility relative to the strip, so tests can
        // expect exactly one callout after several repaints.
        for (T* widget : strip->findChildren<T*>(name)) {
            if (widget->isVisibleTo(strip.get()))
                visible.append(widget);
        }
        return visible;
    }

    // The order matters: "r21b" stands before "r21" on the same live day, so it is the one a hover
    // or click there must give. "r10" lies before the first download day, which leaves three
    // releases with marks.
    const QList<ReleaseEvent> events{
        appRelease(QStringLiteral("r22"), QStringLiteral("2.2"), QStringLiteral("2025-05-20"), Verdict::tooEarly),
        appRelease(QStringLiteral("r21b"), QStringLiteral("2.1.1"), QStringLiteral("2025-03-31"), Verdict::worse),
        appRelease(QStringLiteral("r21"), QStringLiteral("2.1"), QStringLiteral("2025-03-31"), Verdict::improved),
        appRelease(QStringLiteral("r10"), QStringLiteral("1.0"), QStringLiteral("2024-01-10"), Verdict::noClearChange),
    };
    std::unique_ptr<ReleaseStrip> strip;
};

TEST_F(ReleaseStripTest, HoveringADayOfOneDownloadShowsTheBubble)
{
    show(QStringLiteral("r22"));
    const QDateTime day = *dayFormatter().parse(u"2025-04-20");
    // 120 days over 800 points leave less than 7 points a day, so an offset of 1 still falls on
    // the same day.
    send(QEvent::MouseMove, QPointF(strip->dayCentre(day)->x() + 1, 40));
    EXPECT_EQ(state().stripDay(), day);
    EXPECT_EQ(state().hovered(), std::nullopt);
    const auto titles = shown<PlainLabel>(QStringLiteral("hoverBubbleTitle"));
    const auto subtitles = shown<PlainLabel>(QStringLiteral("hoverBubbleSubtitle"));
    ASSERT_EQ(titles.size(), 1);
    ASSERT_EQ(subtitles.size(), 1);
    const PlainLabel* title = titles.first();
    const PlainLabel* subtitle = subtitles.first();
    EXPECT_EQ(title->text(), QStringLiteral("1 downloads"));
    EXPECT_EQ(subtitle->text(), QStringLiteral("Apr 20"));
    // The callout stands above the point, inside the chart.
    const QRect bubble = title->parentWidget()->geometry();
    EXPECT_TRUE(strip->rect().contains(bubble)) << bubble.x() << "," << bubble.y();
    // The bubble has to end at least 4 points above the data point, so it doesn't cover it.
    EXPECT_LE(bubble.bottom(), strip->dayCentre(day)->y() - 4);

    // At the line's end, near the top, the callout moves left and down to stay inside.
    const QDateTime last = *dayFormatter().parse(u"2025-06-14");
    send(QEvent::MouseMove, QPointF(strip->dayCentre(last)->x() + 1, 40));
    EXPECT_EQ(state().stripDay(), last);
    const QRect end = shown<QWidget>(QStringLiteral("hoverBubble")).value(0)->geometry();
    EXPECT_TRUE(strip->rect().contains(end)) << end.x() << "," << end.y() << " " << end.width() << "x" << end.height();
    // The last day has 20 downloads on a line that peaks at 26, so there is no room above the
    // point and the bubble is held at the top edge.
    EXPECT_EQ(end.top(), 0);

    // Leaving the strip must clear the hovered day and hide the bubble, not just stop updating
    // them.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(strip.get(), &leave);
    EXPECT_EQ(state().stripDay(), std::nullopt);
    EXPECT_EQ(state().hovered(), std::nullopt);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("hoverBubble")).isEmpty());
}

TEST_F(ReleaseStripTest, SharedLiveDayHoversAndPicksTheFirstListed)
{
    show(QStringLiteral("r22"));
    // A plain day is set as hovered first, so the check below proves that hovering a mark clears
    // it.
    state().setStripDay(*dayFormatter().parse(u"2025-04-20"));
    // The pointer is 4 points beside and 30 below the mark's centre: the release is found near its
    // day, not only on the mark itself.
    send(QEvent::MouseMove, markAt(QStringLiteral("r21")) + QPointF(4, 30));
    EXPECT_EQ(state().hovered(), QStringLiteral("r21b"));
    EXPECT_EQ(state().stripDay(), std::nullopt);
    const auto labels = shown<PlainLabel>(QStringLiteral("releaseMarkLabel"));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first()->text(), QStringLiteral("2.1.1 \u00B7 Mar 31"));

    // The entry for the other app is there to show that a pick replaces this app's entry and keeps
    // the rest of the map.
    state().setPicked({{otherApp, QStringLiteral("x")}, {appID, QStringLiteral("r22")}});
    click(markAt(QStringLiteral("r21")));
    EXPECT_EQ(state().picked(), (QMap<QString, QString>{{otherApp, QStringLiteral("x")},
                                                          {appID, QStringLiteral("r21b")}}));
}

TEST_F(ReleaseStripTest, ClicksOnThePickedReleaseOrAPlainDayChangeNothing)
{
    show(QStringLiteral("r22"));
    state().setPicked({{appID, QStringLiteral("r22")}});
    // The spy is created after setPicked(), so the signal from that call isn't counted.
    QSignalSpy changed(&state(), &DashboardState::pickedChanged);
    click(markAt(QStringLiteral("r22")));
    click(*strip->dayCentre(*dayFormatter().parse(u"2025-04-20")));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(state().picked().value(appID), QStringLiteral("r22"));
}

TEST_F(ReleaseStripTest, PickedReleaseIsLargerAndRingedUnlessBeforeTheFirstDay)
{
    show(QStringLiteral("r21"));
    // Sizes depend on the pick alone here: the same strip gives 110 to the picked release and 60
    // to another.
    EXPECT_EQ(strip->markSize(QStringLiteral("r21")), 110);
    EXPECT_EQ(strip->markSize(QStringLiteral("r22")), 60);
    EXPECT_EQ(strip->ringedID(), QStringLiteral("r21"));

    // 1.0 went live before the line starts: no mark, no ring, and the strip still draws.
    show(QStringLiteral("r10"));
    EXPECT_FALSE(strip->markCentre(QStringLiteral("r10")));
    EXPECT_EQ(strip->ringedID(), std::nullopt);
    // grab() renders the widget, so the paint code runs with a picked release that has no
    // position.
    EXPECT_FALSE(strip->grab().isNull());
}

TEST_F(ReleaseStripTest, AccessibleButtonsNameEachMarkAndPickIt)
{
    show(QStringLiteral("r22"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(strip.get());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Releases on the timeline"));
    // One child per mark, in the order of the event list: "r22", "r21b", "r21". "r10" has no mark
    // and so no child, which makes index 2 the release 2.1.
    ASSERT_EQ(iface->childCount(), 3);
    QAccessibleInterface* mark = iface->child(2);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->role(), QAccessible::Button);
    EXPECT_EQ(mark->text(QAccessible::Name), QStringLiteral("2.1, live Mar 31, Increase observed"));
    EXPECT_EQ(iface->indexOfChild(mark), 2);
    EXPECT_EQ(mark->parent(), iface);
    ASSERT_NE(mark->actionInterface(), nullptr);
    // The button picks "r21" itself, which a click on the shared day can't do because it takes
    // "r21b".
    mark->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The pick may land after doAction() returns, so the state is polled for up to 2 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state().picked().value(appID) == QStringLiteral("r21"); }, 2000));
}

} // namespace
} // namespace qf
