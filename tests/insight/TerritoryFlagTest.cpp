#include "insight/TerritoryFlag.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(TerritoryFlagTest, CapitalLettersBecomeRegionalIndicators)
{
    const struct {
        const char16_t* code;
        std::vector<char32_t> symbols;
    } cases[] = {
        {u"DE", {0x1F1E9, 0x1F1EA}},
        {u"de", {}}, // callers upper-case first
        {u"U-S", {0x1F1FA, 0x1F1F8}},
        {u"", {}},
        {u"ZZ", {0x1F1FF, 0x1F1FF}}, // no check against real territories
        {u"A", {0x1F1E6}},
        {u"ABC", {0x1F1E6, 0x1F1E7, 0x1F1E8}},
        {u"\u00C9S 1", {0x1F1F8}}, // accented capitals and digits are skipped
        {u"\U0001F1E9E", {0x1F1EA}}, // a scalar outside the BMP is skipped whole
    };
    for (const auto& c : cases)
        EXPECT_EQ(territoryFlag(QString::fromUtf16(c.code)), c.symbols) << QString::fromUtf16(c.code).toStdString();
}

} // namespace
} // namespace qf
