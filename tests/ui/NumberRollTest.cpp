/*
 * Tests how a label's number rolls from an old value to a new one. The fixture shows a label
 * holding $1,000, and the tests start rolls and move the animation's clock by hand, so that they
 * can read a text midway without depending on timing. One test also lets the real clock run to the
 * end.
 */
#include "ui/theme/Motion.h"
#include "ui/widgets/NumberRoll.h"

#include <QCoreApplication>
#include <QLocale>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>

namespace qf {
namespace {

// Whole dollars with grouping, so that a frame between two values reads differently from both.
QString dollars(double value)
{
    // The locale is fixed so that the grouping doesn't depend on the machine: 4320.6 gives $4,321
    // everywhere.
    return QStringLiteral("$") + QLocale(QLocale::English).toString(qint64(std::llround(value)));
}

class NumberRollTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        label.resize(200, 30);
        // The label has to be on screen, because a roll on a hidden label jumps straight to its
        // end.
        label.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
        roll = NumberRoll::of(&label);
        roll->show(1000, dollars);
    }
    // Reduced motion is shared by the whole process, so it is reset even after a failed test.
    void TearDown() override { Motion::setReduced(false); }

    // Runs the roll to its end as the clock would.
    void finish()
    {
        QVariantAnimation* animation = roll->animation();
        animation->setCurrentTime(animation->duration());
    }

    QLabel label;
    NumberRoll* roll = nullptr;
};

TEST_F(NumberRollTest, UnderReducedMotionTheFinalTextShowsAtOnce)
{
    Motion::setReduced(true);
    roll->rollTo(4321, dollars);
    EXPECT_FALSE(roll->rolling());
    EXPECT_EQ(label.text(), QStringLiteral("$4,321"));
    // Rolling from a given value must not move the text either.
    roll->rollFrom(10);
    EXPECT_EQ(label.text(), QStringLiteral("$4,321"));
}

TEST_F(NumberRollTest, ARollStartsAtTheOldValueAndEndsOnTheTextWithoutMotion)
{
    roll->rollTo(4321, dollars);
    EXPECT_TRUE(roll->rolling());
    EXPECT_EQ(roll->animation()->duration(), Animation::slideMs);
    EXPECT_EQ(label.text(), QStringLiteral("$1,000"));
    EXPECT_EQ(roll->finalText(), QStringLiteral("$4,321"));
    roll->animation()->setCurrentTime(Animation::slideMs / 2);
    const QString between = label.text();
    EXPECT_NE(between, QStringLiteral("$1,000"));
    EXPECT_NE(between, QStringLiteral("$4,321"));

    // Left to the clock, it ends after its duration on exactly the plain text.
    const QDeadlineTimer deadline(5000);
    // The deadline turns a roll that never ends into a failure instead of a hang.
    while (roll->rolling() && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_FALSE(roll->rolling());
    EXPECT_EQ(label.text(), QStringLiteral("$4,321"));
}

TEST_F(NumberRollTest, ASwitchDuringARollTurnsFromWhereItStandsAndEndsOnTheNewValue)
{
    roll->rollTo(9000, dollars);
    roll->animation()->setCurrentTime(Animation::slideMs / 2);
    const QString between = label.text();
    roll->rollTo(2000, dollars);
    // The new roll starts from the text shown midway, without a jump, while value() already gives
    // the new target.
    EXPECT_EQ(label.text(), between);
    EXPECT_EQ(roll->value(), 2000);
    finish();
    EXPECT_EQ(label.text(), QStringLiteral("$2,000"));

    // A text without a number ends any roll at once.
    roll->rollTo(5000, dollars);
    roll->showText(QStringLiteral("–"));
    EXPECT_FALSE(roll->rolling());
    EXPECT_EQ(label.text(), QStringLiteral("–"));
    EXPECT_FALSE(roll->value());
}

TEST_F(NumberRollTest, NothingRollsOffScreenOrFromNothing)
{
    label.hide();
    roll->rollTo(3000, dollars);
    EXPECT_FALSE(roll->rolling());
    EXPECT_EQ(label.text(), QStringLiteral("$3,000"));

    label.show();
    // This drops the 3000 held before, so the next roll has no number to start from.
    roll->showText(QStringLiteral("–"));
    roll->rollTo(7000, dollars);
    EXPECT_FALSE(roll->rolling());
    EXPECT_EQ(label.text(), QStringLiteral("$7,000"));
}

} // namespace
} // namespace qf
