/*
 * Checks how catalog products turn into JSON and back, one at a time and as a list, and how they
 * compare and hash. Decoding is all or nothing: it gives a complete value or nullopt, never a
 * partly filled product.
 */
#include "store/CatalogProduct.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qf {
namespace {

struct DecodeCase {
    const char* json;
    // No value means that the JSON must be refused.
    std::optional<CatalogProduct> expected;
};

class CatalogProductDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CatalogProductDecodeTest, DecodesOnlyCompleteObjects)
{
    const auto decoded = CatalogProduct::fromJson(QJsonDocument::fromJson(GetParam().json).object());
    EXPECT_EQ(decoded, GetParam().expected) << GetParam().json;
}

// Unknown keys are ignored, as the second case shows. A missing key, a null or a wrong type, such
// as the number 7 as id or the text "true" as flag, gives nullopt.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogProductDecodeTest,
    ::testing::Values(
        DecodeCase{R"({"id":"p1","name":"Pro","subscription":true})", CatalogProduct{"p1", "Pro", true}},
        DecodeCase{R"({"id":"p1","name":"Pro","subscription":false,"price":3,"x":{}})",
                   CatalogProduct{"p1", "Pro", false}},
        DecodeCase{R"({"id":"p1","name":"Pro"})", std::nullopt},
        DecodeCase{R"({"name":"Pro","subscription":true})", std::nullopt},
        DecodeCase{R"({"id":"p1","subscription":true})", std::nullopt},
        DecodeCase{R"({"id":7,"name":"Pro","subscription":true})", std::nullopt},
        DecodeCase{R"({"id":"p1","name":"Pro","subscription":"true"})", std::nullopt},
        DecodeCase{R"({"id":"p1","name":null,"subscription":true})", std::nullopt}));

TEST(CatalogProductTest, ListEncodesAllKeysAndDecodesBack)
{
    // The empty name is deliberate: empty text is a valid value, unlike a missing name.
    const QList<CatalogProduct> products{{"p1", "Pro", true}, {"p2", "", false}};
    const QByteArray json = encodeCatalog(products);
    EXPECT_EQ(json, R"([{"id":"p1","name":"Pro","subscription":true},{"id":"p2","name":"","subscription":false}])");
    EXPECT_EQ(decodeCatalog(json), products);
    EXPECT_EQ(decodeCatalog("[]"), QList<CatalogProduct>());
    // One incomplete element rejects the whole list. An empty array is still a valid, empty
    // catalog.
    EXPECT_EQ(decodeCatalog(R"([{"id":"p1","name":"Pro"}])"), std::nullopt);
    EXPECT_EQ(decodeCatalog("{}"), std::nullopt);
}

TEST(CatalogProductTest, EqualityAndHashCoverEveryField)
{
    const CatalogProduct a{"p1", "Pro", true};
    // Each product differs from the first in exactly one field, so a field left out of the
    // comparison or hash shows up.
    for (const CatalogProduct& other : {CatalogProduct{"p2", "Pro", true}, CatalogProduct{"p1", "Max", true},
                                        CatalogProduct{"p1", "Pro", false}}) {
        EXPECT_NE(a, other);
        EXPECT_NE(qHash(a), qHash(other));
    }
    EXPECT_EQ(qHash(a), qHash(CatalogProduct{"p1", "Pro", true}));
}

} // namespace
} // namespace qf
