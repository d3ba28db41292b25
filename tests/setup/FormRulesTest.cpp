/*
 * Checks the three form rules for Key ID, issuer and vendor number against tables of UTF-8 text
 * and expected answers, covering length, stray characters and other scripts.
 */
#include "setup/FormRules.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

struct Case
{
    const char* value;
    bool expected;
};

TEST(FormRulesTest, KeyIDIsTenLettersOrNumbersOfAnyScript)
{
    const Case cases[] = {
        {"2X9R4HXF34", true},  {"2X9R4HXF3", false},   {"2X9R4HXF3!", false}, {"ÄBCDEFGHIJ", true},
        {"2X9R4HXF345", false}, {"", false},          {"2X9R4 HXF3", false},
        // A letter with a combining mark is one character; a lone mark is none.
        {"A\u0308BCDEFGHIJ", true}, {"\u0308ABCDEFGHIJ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyIDLooksRight(QString::fromUtf8(c.value)), c.expected) << c.value;
}

TEST(FormRulesTest, IssuerIsTheBareHyphenatedUuidInEitherCase)
{
    // The last value has 34 characters but 36 bytes, since its full-width 5 takes three. A length
    // check on bytes would take it for a full UUID.
    const Case cases[] = {
        {"57246542-96FE-1A63-E053-0824D011072A", true},
        {"57246542-96fe-1a63-e053-0824d011072a", true},
        {"{57246542-96FE-1A63-E053-0824D011072A}", false},
        {"57246542-96FE-1A63-E053-0824D011072", false},
        {"5724654296FE1A63E0530824D011072A", false},
        {"57246542-96FE-1A63-E053+0824D011072A", false},
        {"57246542-96FE-1A63-E053-0824D011072G", false},
        {"５7246542-96FE-1A63-E053-0824D01107", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(issuerLooksRight(QString::fromUtf8(c.value)), c.expected) << c.value;
}

TEST(FormRulesTest, VendorIsDigitsOfAnyScript)
{
    // Digits of another script count, but an empty text doesn't.
    const Case cases[] = {
        {"85012345", true}, {"٨٥٠١٢٣٤٥", true}, {"", false}, {"8501 2345", false}, {"8501234A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vendorLooksRight(QString::fromUtf8(c.value)), c.expected) << c.value;
}

} // namespace
} // namespace qf
