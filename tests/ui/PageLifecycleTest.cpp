#include "ui/widgets/PageLifecycle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <string>

namespace qf {
namespace {

// Logs, in order, the window's paints (noting whether the watched widget was still there) and
// the watched widget's destruction.
class PaintAndDeleteLog : public QObject
{
public:
    PaintAndDeleteLog(QWidget* window, QWidget* watched) : m_watched(watched)
    {
        window->installEventFilter(this);
        connect(watched, &QObject::destroyed, this, [this] { entries.append(QStringLiteral("widget deleted")); });
    }

    QStringList entries;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            entries.append(m_watched.isNull()          ? QStringLiteral("paint after the widget went")
                           : m_watched->isVisible()    ? QStringLiteral("paint with the widget")
                                                       : QStringLiteral("paint without the widget"));
        }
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
    // The paint the show asked for goes now, so that only paints after the retiring are logged.
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);

    PaintAndDeleteLog log(&window, page);
    const QPointer<QWidget> retired(page);
    bool checkedAtOnce = false;
    // Retired from inside an event delivered by the running loop, as a click's handler does: a
    // deletion asked for there may go at the loop's next pass over its posted events.
    QMetaObject::invokeMethod(
        &window,
        [&] {
            retireWidget(page);
            // Hidden and out of its nested layout at once, still there until the loop runs on.
            EXPECT_TRUE(retired && retired->isHidden());
            EXPECT_EQ(row->indexOf(page), -1);
            checkedAtOnce = true;
        },
        Qt::QueuedConnection);
    QEventLoop loop;
    QObject::connect(page, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer cap;
    cap.setSingleShot(true);
    QObject::connect(&cap, &QTimer::timeout, &loop, &QEventLoop::quit);
    cap.start(10'000);
    loop.exec();

    EXPECT_TRUE(checkedAtOnce);
    ASSERT_FALSE(retired) << "never deleted";
    ASSERT_GE(log.entries.size(), 2);
    const std::string firstTwo = log.entries.mid(0, 2).join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(firstTwo, "paint without the widget, widget deleted");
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
