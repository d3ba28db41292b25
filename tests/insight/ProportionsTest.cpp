#include "insight/Proportions.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(ProportionsTest, PooledTwoProportionZ)
{
    EXPECT_NEAR(twoProportionZ(2, 200, 12, 200), 2.72, 0.005);
    EXPECT_NEAR(twoProportionZ(0, 300, 3, 100), 3.01, 0.005);
    EXPECT_NEAR(twoProportionZ(12, 200, 2, 200), -2.72, 0.005);
    // No spread in the pooled share: no statistic.
    EXPECT_EQ(twoProportionZ(0, 10, 0, 10), 0);
    EXPECT_EQ(twoProportionZ(5, 5, 7, 7), 0);
}

} // namespace
} // namespace qf
