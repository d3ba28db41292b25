#include "ui/widgets/PageLifecycle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Notes the window's paints and whether the watched widget was still there at each.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget* window, QWidget* watched) : m_watched(watched) { window->installEventFilter(this); }

    QList<bool> watchedAtPaints;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            watchedAtPaints.append(!m_watched.isNull());
        return false;
    }

private:
    QPointer<QWidget> m_watched;
};

TEST(PageLifecycleTest, ARetiredWidgetGoesAfterTheWindowPaintedWithoutIt)
{
    QWidget window;
    window.resize(300, 200);
    auto* column = new QVBoxLayout(&window);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    auto* page = new QWidget;
    page->setMinimumHeight(100);
    row->addWidget(page);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The paint the show asked for goes now, so that only paints after the retiring are watched.
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);

    PaintWatch watch(&window, page);
    const QPointer<QWidget> retired(page);
    retireWidget(page);
    // Hidden and out of its nested layout at once, still there until control is back in the loop.
    ASSERT_TRUE(retired);
    EXPECT_TRUE(retired->isHidden());
    EXPECT_EQ(row->indexOf(page), -1);
    QTRY_VERIFY_WITH_TIMEOUT(!retired, 10'000);
    // The paint the hide asked for came first.
    ASSERT_FALSE(watch.watchedAtPaints.isEmpty());
    EXPECT_TRUE(watch.watchedAtPaints.first());
}

TEST(PageLifecycleTest, RetiringALayoutsContentsEmptiesItsNestedLayouts)
{
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    auto* inner = new QHBoxLayout;
    column->addLayout(inner);
    const QPointer<QWidget> top(new QWidget);
    const QPointer<QWidget> nested(new QWidget);
    column->addWidget(top);
    inner->addWidget(nested);

    retireLayoutContents(column);
    EXPECT_EQ(column->count(), 0);
    ASSERT_TRUE(top && nested);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(top);
    EXPECT_FALSE(nested);
}

} // namespace
} // namespace qf
