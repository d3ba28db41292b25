#include "platform/RegionCodes.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(RegionCodesTest, TwoLetterRegionCode)
{
    const struct
    {
        QString code;
        QString expected;
    } cases[] = {
        {"USA", "US"}, {"GBR", "GB"}, {"DEU", "DE"}, {"KOR", "KR"}, {"US", "US"}, {"JP", "JP"},
        {"XYZ", "XYZ"}, {"", ""}, {"US@calendar=japanese", "US@calendar=japanese"}, {"419", "419"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(twoLetterRegionCode(c.code), c.expected) << c.code.toStdString();
}

TEST(RegionCodesTest, EnglishNamesAndTheRegionList)
{
    const auto& byName = regionCodesByEnglishName();
    EXPECT_EQ(byName.value("United States"), "US");
    EXPECT_EQ(byName.value("United Kingdom"), "GB");
    EXPECT_EQ(byName.value("Germany"), "DE");
    EXPECT_EQ(byName.value("Japan"), "JP");
    EXPECT_FALSE(byName.contains("World"));

    const QStringList& regions = isoRegionCodes();
    EXPECT_GT(regions.size(), 240);
    EXPECT_TRUE(regions.contains("US"));
    for (const QString& code : regions)
        EXPECT_EQ(code.size(), 2) << code.toStdString();
    for (const QString& code : byName)
        EXPECT_TRUE(regions.contains(code));
}

} // namespace
} // namespace qf
