#include "connect/JsonReaders.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qf {
namespace {

QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(JsonReadersTest, StringsAndAttributesNeverFailOnShape)
{
    const QJsonObject doc = parse(R"({"s": "text", "n": 5, "b": true, "nul": null, "o": {}, "a": []})");
    EXPECT_EQ(jsonString(doc.value("s")), "text");
    for (const char* key : {"n", "b", "nul", "o", "a", "absent"})
        EXPECT_EQ(jsonString(doc.value(key)), "") << key;

    EXPECT_EQ(jsonAttributes(parse(R"({"attributes": {"name": "Quill"}})")).value("name").toString(), "Quill");
    EXPECT_TRUE(jsonAttributes(parse(R"({"id": "1"})")).isEmpty());
    EXPECT_TRUE(jsonAttributes(parse(R"({"attributes": [1, 2]})")).isEmpty());
    EXPECT_TRUE(jsonAttributes(parse(R"({"attributes": "x"})")).isEmpty());
}

TEST(JsonReadersTest, IsoDateReadsZuluAndOffsetsAsOneInstant)
{
    const auto zulu = isoDate(QJsonValue("2024-05-01T17:00:00Z"));
    const auto offset = isoDate(QJsonValue("2024-05-01T10:00:00-07:00"));
    const auto east = isoDate(QJsonValue("2024-05-02T02:30:00+09:30"));
    ASSERT_TRUE(zulu && offset && east);
    EXPECT_EQ(*zulu, *offset);
    EXPECT_EQ(*zulu, *east);
    EXPECT_EQ(zulu->toSecsSinceEpoch(), 1714582800);
}

TEST(JsonReadersTest, IsoDateRejectsOtherShapes)
{
    const char* rejected[] = {
        "2024-05-01",                    // bare date
        "2024-05-01T17:00:00.123Z",      // fractional seconds
        "2024-05-01T17:00:00",           // no zone
        "2024-05-01T17:00Z",             // no seconds
        "2024-05-01 17:00:00Z",          // space for T
        "2024-05-01T17:00:00+0700",      // offset without colon
        "2024-02-30T17:00:00Z",          // no such day
        "2024-05-01T24:00:00Z",          // no such hour
        "2024-5-01T17:00:00Z",           // unpadded
        "２０２４-05-01T17:00:00Z",      // non-ASCII digits
        "",
    };
    for (const char* text : rejected)
        EXPECT_FALSE(isoDate(QJsonValue(QString::fromUtf8(text)))) << text;
    EXPECT_FALSE(isoDate(QJsonValue(1714582800)));
    EXPECT_FALSE(isoDate(QJsonValue()));
    EXPECT_FALSE(isoDate(QJsonValue(QJsonValue::Undefined)));
}

TEST(JsonReadersTest, RelationshipIdFollowsOnlyObjectsToATextId)
{
    const struct
    {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"relationships": {"territory": {"data": {"type": "territories", "id": "USA"}}}})", "USA"},
        {R"({"relationships": {"territory": {"data": null}}})", ""},
        {R"({"relationships": {"territory": {"data": {"id": 7}}}})", ""},
        {R"({"relationships": {"territory": {"data": [{"id": "USA"}]}}})", ""},
        {R"({"relationships": {"territory": "USA"}})", ""},
        {R"({"relationships": []})", ""},
        {R"({"relationships": {"other": {"data": {"id": "X"}}}})", ""},
        {R"({"id": "1"})", ""},
    };
    for (const auto& c : cases) {
        const QJsonObject resource = parse(c.json);
        EXPECT_EQ(relationshipID(resource, u"territory"), c.expected) << c.json;
        EXPECT_EQ(linkedID(u"territory", resource.value("relationships")), c.expected) << c.json;
    }
}

} // namespace
} // namespace qf
