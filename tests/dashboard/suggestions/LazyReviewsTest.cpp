#include "dashboard/suggestions/ReviewsView.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
constexpr int kReviews = 300;

QList<Brain::ReviewLine> manyReviews()
{
    QList<Brain::ReviewLine> reviews;
    for (int i = 0; i < kReviews; ++i) {
        reviews.append({1 + i % 5, QStringLiteral("Title %1").arg(i),
                        i % 3 ? QStringLiteral("Body of review %1, long enough to wrap onto a second line at the "
                                               "width of the view and to be cut there.")
                                    .arg(i)
                              : QString(),
                        QStringLiteral("Germany"), QStringLiteral("2025-04-07")});
    }
    return reviews;
}

// A suggestion's many reviews in a scroll area, a tall block under them.
class LazyReviewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_area = std::make_unique<QScrollArea>();
        m_area->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        m_view = new ReviewsView(manyReviews(), kUS);
        column->addWidget(m_view);
        m_below = new QWidget;
        m_below->setFixedHeight(3000);
        column->addWidget(m_below);
        m_area->setWidget(content);
        m_area->resize(500, 600);
        m_area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_area.get()));
        QCoreApplication::processEvents();
    }

    QWidget* review(int i) const { return m_view->findChild<QWidget*>(QStringLiteral("review%1").arg(i)); }
    QScrollBar* bar() const { return m_area->verticalScrollBar(); }
    int viewTop(const QWidget* widget) const { return widget->mapTo(m_area->viewport(), QPoint(0, 0)).y(); }
    // The reviews made so far stand in order under their names, the others not at all.
    void expectMadeInOrder() const
    {
        const QList<Brain::ReviewLine> reviews = manyReviews();
        for (int i = 0; i < kReviews; ++i) {
            QWidget* block = review(i);
            if (i >= m_view->madeCount()) {
                EXPECT_EQ(block, nullptr) << i;
                continue;
            }
            ASSERT_NE(block, nullptr) << i;
            EXPECT_TRUE(block->accessibleName().contains(reviews[i].title)) << i;
            if (i > 0) {
                EXPECT_GT(viewTop(block), viewTop(review(i - 1))) << i;
            }
        }
    }

    std::unique_ptr<QScrollArea> m_area;
    ReviewsView* m_view = nullptr;
    QWidget* m_below = nullptr;
};

TEST_F(LazyReviewsTest, MakesTheReviewsInViewThenMoreAsTheScrollNears)
{
    const int first = m_view->madeCount();
    EXPECT_GE(first, ReviewsView::firstMade);
    EXPECT_LT(first, 40);
    expectMadeInOrder();
    // The view is full, and a blank of about the height of the rest keeps the scroll range.
    const int viewHeight = m_area->viewport()->height();
    EXPECT_GE(viewTop(review(first - 1)), viewHeight);
    EXPECT_GE(m_view->height(), (kReviews - first) * ReviewsView::estimatedReviewHeight);

    bar()->setValue(bar()->value() + viewTop(review(first - 1)));
    // Made until they fill the view again, and not much further.
    QTRY_VERIFY(viewTop(review(m_view->madeCount() - 1)) >= viewHeight);
    EXPECT_GT(m_view->madeCount(), first);
    EXPECT_LT(m_view->madeCount(), first + 40);
    expectMadeInOrder();

    // Scrolled to the end, every review is made and the blank is gone.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            bar()->setValue(viewTop(m_below) + bar()->value() - viewHeight / 2);
            return m_view->madeCount() == kReviews;
        }(),
        60000);
    expectMadeInOrder();
    QTRY_COMPARE(m_view->findChild<QWidget*>(QStringLiteral("reviewsToCome")), nullptr);
}

TEST_F(LazyReviewsTest, ReviewsMadeAboveTheViewLeaveItInPlace)
{
    const int first = m_view->madeCount();
    bar()->setValue(viewTop(m_below) + 100);
    ASSERT_EQ(viewTop(m_below), -100);
    // The blank's end is within reach above the view: reviews are made there, batch after batch,
    // while what shows stays where it was.
    QTRY_VERIFY(m_view->madeCount() > first);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        EXPECT_EQ(viewTop(m_below), -100);
    }
    bar()->setValue(bar()->value() - 100);
    QTRY_VERIFY(m_view->madeCount() > first + 20);
    EXPECT_EQ(viewTop(m_below), 0);
    expectMadeInOrder();
}

TEST(LazyReviewsShownWholeTest, MakesEveryReviewWithoutAScrollArea)
{
    ReviewsView view(manyReviews(), kUS);
    EXPECT_EQ(view.madeCount(), ReviewsView::firstMade);
    view.show();
    EXPECT_EQ(view.madeCount(), kReviews);
    EXPECT_NE(view.findChild<QWidget*>(QStringLiteral("review%1").arg(kReviews - 1)), nullptr);
}

TEST(LazyReviewsShownWholeTest, AFewReviewsAreMadeAtOnceWithNoBlank)
{
    QList<Brain::ReviewLine> few = manyReviews().mid(0, ReviewsView::firstMade);
    ReviewsView view(few, kUS);
    EXPECT_EQ(view.madeCount(), ReviewsView::firstMade);
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("reviewsToCome")), nullptr);
}

} // namespace
} // namespace qf
