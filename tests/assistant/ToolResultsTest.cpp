/*
 * Covers the helpers that read a tool's arguments and shape its answer. The first group deals with
 * money values, day windows, typed argument readers and JSON text. The second deals with answers
 * from App Store Connect: cutting long text, wording an HTTP error and flattening a resource. Most
 * tests run a table of inputs against exact outputs, since the rounding, the limits and the
 * wording are what the helpers promise.
 */
#include "assistant/LiveFrame.h"
#include "assistant/ToolResults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace qf {
namespace {

QString text(const QJsonObject& result)
{
    return result.value("content").toArray().first().toObject().value("text").toString();
}

// QJsonDocument holds an array or an object, not a bare value, so the value is wrapped. That is
// why the expected texts have square brackets.
QByteArray written(const QJsonValue& value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

TEST(ToolResultsTest, MoneyIsCentsWithoutArtefactsInAnyLocale)
{
    // 2.675 is stored as a double slightly below that number and gives 2.67, while 12.345 is
    // stored slightly above and gives 12.35. A tiny negative amount becomes 0 without a minus
    // sign, and a NaN is written as null.
    const QList<std::pair<double, QByteArray>> cases{
        {2.675, "[2.67]"}, {12.345, "[12.35]"}, {19.999, "[20]"}, {0.1 + 0.2, "[0.3]"},
        {-0.001, "[0]"},   {-12.5, "[-12.5]"},  {1e300, ""},       {std::nan(""), "[null]"},
    };
    auto check = [&](const char* where) {
        for (const auto& [amount, expected] : cases) {
            // The empty text marks the huge amount, which is compared as a number instead of by
            // its written digits.
            if (expected.isEmpty())
                EXPECT_EQ(MCP::money(amount).toDouble(), 1e300) << where;
            else
                EXPECT_EQ(written(MCP::money(amount)), expected) << where << " " << amount;
        }
    };
    check("C locale");
    // setlocale returns null if the German locale is not installed, and the second round is then
    // skipped. German uses a decimal comma, which must not reach the JSON.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        check("de_DE");
        // The locale belongs to the whole process, so it is put back for the tests that follow.
        std::setlocale(LC_ALL, "C");
    }
}

TEST(ToolResultsTest, DaysWindowClampsTheLengthAndReadsOnlyWholeNumbers)
{
    // The days are out of order on purpose: the window has to end on the latest, not on the first
    // or last in the list.
    const QStringList days{"2025-03-01", "2025-03-10", "2025-02-01"};
    struct Case
    {
        QJsonValue value;
        QString start;
        QString previousStart;
    };
    // Both ends count, so 7 days up to 03-10 start on 03-04, and the 7 before them on 02-25.
    // Lengths below 1 become 1, and 10000 is cut to 3650. 3.0 counts as whole, while 3.5, "7" and
    // true fall back to the default 30.
    const QList<Case> cases{
        {7, "2025-03-04", "2025-02-25"},   {0, "2025-03-10", "2025-03-09"},
        {-5, "2025-03-10", "2025-03-09"},  {10000, "2015-03-14", "2005-03-16"},
        {3.0, "2025-03-08", "2025-03-05"}, {3.5, "2025-02-09", "2025-01-10"},
        {"7", "2025-02-09", "2025-01-10"}, {true, "2025-02-09", "2025-01-10"},
    };
    for (const Case& c : cases) {
        const auto window = MCP::daysWindow(days, QJsonObject{{"days", c.value}}, 30);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->end, "2025-03-10");
        EXPECT_EQ(window->start, c.start) << written(c.value).toStdString();
        EXPECT_EQ(window->previousStart, c.previousStart) << written(c.value).toStdString();
    }
    // With no days there is no newest day to end on, so no window is returned.
    EXPECT_FALSE(MCP::daysWindow({}, {}, 30));
}

TEST(ToolResultsTest, ArgumentReadersTakeOnlyTheirOwnType)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it comes through intact only if
    // it is never turned into one. The values of 1e30 and -1e30 are beyond 64 bits and are limited
    // to the largest and smallest integer.
    const QJsonObject arguments = QJsonDocument::fromJson(
        R"({"whole":3.0,"big":1e30,"small":-1e30,"exact":9007199254740993,"half":3.5,"text":"3","flag":true,
            "list":["a","b"],"mixed":["a",1],"object":{"k":1}})").object();
    EXPECT_EQ(MCP::integerArgument(arguments, "whole"), 3);
    EXPECT_EQ(MCP::integerArgument(arguments, "big"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(MCP::integerArgument(arguments, "small"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(MCP::integerArgument(arguments, "exact"), 9007199254740993);
    for (const char* name : {"half", "text", "flag", "missing"})
        EXPECT_FALSE(MCP::integerArgument(arguments, name)) << name;
    EXPECT_EQ(MCP::booleanArgument(arguments, "flag"), true);
    EXPECT_FALSE(MCP::booleanArgument(arguments, "whole"));
    EXPECT_EQ(MCP::stringArgument(arguments, "text"), "3");
    EXPECT_FALSE(MCP::stringArgument(arguments, "whole"));
    EXPECT_EQ(MCP::stringListArgument(arguments, "list"), (QStringList{"a", "b"}));
    // One element of another type rejects the whole list; the strings in it are not returned on
    // their own.
    EXPECT_FALSE(MCP::stringListArgument(arguments, "mixed"));
    EXPECT_EQ(MCP::objectArgument(arguments, "object"), (QJsonObject{{"k", 1}}));
}

TEST(ToolResultsTest, JsonResultWritesSortedKeysAndPlainSlashes)
{
    EXPECT_EQ(text(MCP::jsonResult(QJsonObject{{"path", "/v1/apps"}, {"a", 1}})), R"({"a":1,"path":"/v1/apps"})");
}

TEST(LiveFrameTest, CappedTextCountsUserPerceivedCharacters)
{
    // A text of exactly the cap's length passes unchanged, and one more character brings the
    // notice.
    const QString exact(MCP::resultCap, 'x');
    EXPECT_EQ(text(MCP::cappedText(exact)), exact);

    const QString over = exact + "y";
    EXPECT_EQ(text(MCP::cappedText(over)),
              exact + QString::fromUtf8("\n…cut at 100000 of 100001 characters. Ask for less: a smaller limit, "
                                        "fields[…] filters, or a narrower report."));

    // Each flag is two code points and four UTF-16 units but one visible character. Counting units
    // would cut this text at a quarter of its length.
    QString flags;
    for (int i = 0; i < MCP::resultCap; ++i)
        flags += QString::fromUtf8("🇩🇪");
    EXPECT_EQ(text(MCP::cappedText(flags)), flags);
    EXPECT_TRUE(text(MCP::cappedText(flags + QString::fromUtf8("🇩🇪"))).startsWith(flags + "\n…cut at 100000 of 100001"));
    // A cut answer is still a success, so it must not be flagged as an error.
    EXPECT_FALSE(MCP::cappedText(over).contains("isError"));
}

TEST(LiveFrameTest, ErrorTextPutsAppleWordsAfterTheSentence)
{
    const QString forbidden = "This key's role can't read that. Quillfen's key usually has Sales and Reports + "
                              "Developer access.";
    const QString longBody(1000, 'z');
    // Apple's words are the error's detail, or its title if there is no detail. A detail of null
    // gives the raw body even though a title is there, as does JSON without errors. An empty body
    // adds nothing, and a long one is cut to 300 characters.
    const QList<std::tuple<int, QString, QString>> cases{
        {404, "", "Not found."},
        {500, "", "App Store Connect returned HTTP 500."},
        {503, "Service Unavailable", "App Store Connect returned HTTP 503. Apple says: Service Unavailable"},
        {403, R"({"errors":[{"title":"Forbidden","detail":"No access."}]})", forbidden + " Apple says: No access."},
        {403, R"({"errors":[{"title":"Forbidden"}]})", forbidden + " Apple says: Forbidden"},
        {403, R"({"errors":[{"title":"Forbidden","detail":null}]})",
         forbidden + R"( Apple says: {"errors":[{"title":"Forbidden","detail":null}]})"},
        {401, "{}", "Apple didn't accept the key. Apple says: {}"},
        {429, longBody, "Apple's rate limit: try again in a minute. Apple says: " + longBody.first(300)},
    };
    for (const auto& [code, message, expected] : cases)
        EXPECT_EQ(MCP::errorText(code, message), expected) << code << " " << message.left(40).toStdString();
}

TEST(LiveFrameTest, ResourceFieldsAddTheStringIdOnly)
{
    // A numeric ID is not converted: the field is still written, but empty.
    EXPECT_EQ(MCP::resourceFields(QJsonObject{{"id", 7}}), (QJsonObject{{"id", ""}}));
    // The attributes move up beside the ID, and the resource's own "7" wins over the attribute of
    // the same name.
    EXPECT_EQ(MCP::resourceFields(QJsonObject{{"id", "7"}, {"attributes", QJsonObject{{"id", "x"}, {"name", "A"}}}}),
              (QJsonObject{{"id", "7"}, {"name", "A"}}));
}

} // namespace
} // namespace qf
