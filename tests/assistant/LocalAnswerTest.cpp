/*
 * Checks the MCP methods that are answered locally, ping, tools/list and initialize, and the
 * record of client names that initialize leaves in the settings. The fixture supplies a temporary
 * home and a clock that reads m_now, so recorded times can be compared exactly. The tests call the
 * functions directly and then read the stored map back through clients(), which opens a new
 * Settings object for each look and treats a missing map as empty.
 */
#include "assistant/LocalAnswer.h"

#include "assistant/Protocol.h"
#include "assistant/ToolCatalogue.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Text that is not a JSON object gives an empty object, so a typing slip in a test's params would
// pass as no params.
QJsonObject parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

class LocalAnswerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads m_now at each call, so a test moves time by assigning to it. It also
        // captures this, so TearDown has to remove it before the fixture is destroyed.
        setClockForTesting([this] { return m_now; });
    }
    void TearDown() override { setClockForTesting({}); }

    QVariantMap clients() const { return Settings().dictionary("mcpClients").value_or(QVariantMap()); }

    test::TempHome m_home;
    // The odd milliseconds let the comparisons show that a stored time keeps its full precision.
    QDateTime m_now = QDateTime::fromString("2025-02-03T04:05:06.007Z", Qt::ISODateWithMs);
};

TEST_F(LocalAnswerTest, AnswersOnlyTheThreeLocalMethodsByExactName)
{
    EXPECT_EQ(MCP::localAnswer("ping", parse(R"({"anything":[1]})")), QJsonValue(QJsonObject()));
    const auto list = MCP::localAnswer("tools/list", {});
    ASSERT_TRUE(list);
    EXPECT_EQ(list->toObject().value("tools").toArray(), MCP::toolCatalogue());
    EXPECT_TRUE(MCP::localAnswer("initialize", {}));
    // Names are compared exactly: another case or a trailing space is enough for no answer, which
    // is distinct from ping's empty object.
    for (const char* method : {"tools/call", "", "Tools/list", "PING", "initialize ", "resources/list"})
        EXPECT_FALSE(MCP::localAnswer(method, {})) << method;
}

TEST_F(LocalAnswerTest, InitializeRecordsTheClientNameWhenItIsAString)
{
    struct Case
    {
        const char* params;
        const char* recorded; // nullptr: nothing recorded
    };
    // The name must be a string inside a clientInfo object, but it may be empty. The last case
    // shows that a slash or a non-ASCII character reaches the stored key unchanged.
    const Case cases[] = {
        {R"({})", nullptr},
        {R"({"clientInfo":"claude"})", nullptr},
        {R"({"clientInfo":{"version":"1.0"}})", nullptr},
        {R"({"clientInfo":{"name":42}})", nullptr},
        {R"({"clientInfo":{"name":""}})", ""},
        {R"({"clientInfo":{"name":"an assistant","version":"2.1"}})", "an assistant"},
        {R"({"clientInfo":{"name":"$ with / and ✓"}})", "$ with / and ✓"},
    };
    std::optional<QJsonValue> firstAnswer;
    for (const Case& c : cases) {
        const QVariantMap before = clients();
        const auto answer = MCP::localAnswer("initialize", parse(c.params));
        ASSERT_TRUE(answer);
        if (!firstAnswer)
            firstAnswer = *answer;
        EXPECT_EQ(*answer, *firstAnswer) << "the answer never depends on the client: " << c.params;
        const QVariantMap after = clients();
        if (!c.recorded) {
            EXPECT_EQ(after, before) << c.params;
            continue;
        }
        // Each recorded name is a new one, so the map grows by one every time and ends with three
        // entries.
        EXPECT_EQ(after.size(), before.size() + 1) << c.params;
        EXPECT_EQ(after.value(c.recorded).toDateTime(), m_now) << c.params;
    }
}

TEST_F(LocalAnswerTest, RecordClientRefreshesOneEntryAndStartsOverFromAnotherShape)
{
    MCP::recordClient("one");
    MCP::recordClient("two");
    const QDateTime first = m_now;
    // A day later, recording "one" again moves its time forward, while "two" keeps the earlier
    // one.
    m_now = m_now.addDays(1);
    MCP::recordClient("one");
    EXPECT_EQ(clients(), (QVariantMap{{"one", m_now}, {"two", first}}));

    // A stored value that is not a map of dates is discarded whole. In the last shape "one" has a
    // valid date, yet the text under "two" means that neither survives.
    const QList<QVariant> otherShapes{
        QVariant("text"),
        QVariantList{m_now},
        QVariantMap{{"one", m_now}, {"two", "not a date"}},
    };
    for (const QVariant& shape : otherShapes) {
        {
            // The inner scope and sync() put the shape in the store before recordClient reads it.
            Settings settings;
            settings.setValue("mcpClients", shape);
            settings.sync();
        }
        MCP::recordClient("three");
        EXPECT_EQ(clients(), (QVariantMap{{"three", m_now}})) << shape.typeName();
    }
}

TEST_F(LocalAnswerTest, InitializeResultIsTheFixedHandshake)
{
    const auto answer = MCP::localAnswer("initialize", parse(R"({"protocolVersion":"2025-03-26"})"));
    ASSERT_TRUE(answer);
    const QJsonObject result = answer->toObject();
    // QJsonObject returns its keys sorted, so this checks the exact set of members, whatever order
    // they were added in.
    EXPECT_EQ(result.keys(), (QStringList{"capabilities", "instructions", "protocolVersion", "serverInfo"}));
    EXPECT_EQ(result.value("capabilities"), QJsonObject({{"tools", QJsonObject()}}));
    EXPECT_EQ(result.value("protocolVersion"), "2025-03-26");
    EXPECT_EQ(result.value("serverInfo"), MCP::serverInfo());
    const QString instructions = result.value("instructions").toString();
    // Just the start, the end and one phrase are pinned, so the rest of the wording can change
    // without breaking the test.
    EXPECT_TRUE(instructions.startsWith("Two levels, both read-only. Quillfen's own view"));
    EXPECT_TRUE(instructions.endsWith("from Apple's public lookup without a key."));
    EXPECT_TRUE(instructions.contains("asc_get and sales_report read App Store Connect directly"));
}

} // namespace
} // namespace qf
