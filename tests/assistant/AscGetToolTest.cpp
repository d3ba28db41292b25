/*
 * Exercises asc_get, which passes a caller's path and query on to App Store Connect, here played
 * by a fake server that records its requests. A path is first judged by its shape and by whether
 * it names the team's members; what passes is sent with the query merged in, and the answer comes
 * back as text. The tests check those stages in that order, then the case without a stored key.
 * MCP::isTeamMembersPath and MCP::sentPath, the helpers for judging a path, are also tested alone.
 */
#include "LiveToolHarness.h"

#include "assistant/AscGetTool.h"
#include "support/Gzip.h"

namespace qf {
namespace {

using namespace test;

const QString pathShape = "path must start with /v1/ or /v2/, e.g. /v1/apps.";
const QString members = "Quillfen doesn't share the team's members or invitations (names, emails, roles) with assistants.";

class AscGetToolTest : public LiveToolFixture
{
protected:
    FakeAppStoreConnect server;
};

TEST_F(AscGetToolTest, RefusesPathsBeforeSendingAnything)
{
    // With a key stored, a path that got past the checks would really be sent and show up in the
    // server's requests.
    server.credentials().save();
    struct Case
    {
        QJsonValue path;
        QString expected;
    };
    // Which sentence comes back depends on the rule that applies. The /v1/ prefix is
    // case-sensitive, so /V1/users fails on shape, while the segment after it is matched without
    // regard to case. Plain escapes are decoded before judging: %75 is "u", so /v1/%75sers names
    // the members. A "." segment is tolerated and removed, but ".." is refused wherever it leads,
    // as are escaped dot segments. A blank or tab gives the URL sentence.
    const Case cases[] = {
        {QJsonValue::Undefined, "path is required, e.g. /v1/apps."},
        {5, "path is required, e.g. /v1/apps."},
        {"", "path is required, e.g. /v1/apps."},
        {"apps", pathShape},
        {"/v3/apps", pathShape},
        {"/V1/users", pathShape},
        {"/v1/apps/1/../users", pathShape},
        {"/v1/x://y", pathShape},
        {"/v1/users#x", pathShape},
        {"/v1/apps/%2E%2E/users", pathShape},
        {"/v1/a%2fb", pathShape},
        {"/v1/apps/1%5cusers", pathShape},
        {"/v1/userInvitations?limit=5", members},
        {"/v1/users/abc", members},
        {"/v1/Users?limit=1", members},
        {"/v1/%75sers", members},
        {"/v1//users", members},
        {"/v1/users;x", members},
        {"/v1/users.json", members},
        {"/v1/users", members},
        // Judged as sent: libcurl removes dot segments before the request goes out.
        {"/v1/./users", members},
        {"/v1/users/.", members},
        {"/v1/x/../users", pathShape},
        {"/v1/%2e/users", pathShape},
        {"/V1/Users", pathShape},
        {"/v1/./userInvitations?limit=5", members},
        {"/v1/apps/./.././users", pathShape},
        {"/v1/apps/a b", "That path isn't a valid URL."},
        {"/v1/apps\t", "That path isn't a valid URL."},
        // Only plain segments go out: a server may drop ";" parameters or read "\\" as "/".
        {"/v1/;/users", pathShape},
        {"/v1/;x/users", pathShape},
        {"/v1/\\users", pathShape},
        {"/v1/apps;x=1/users", pathShape},
        {"/v1/apps,users", pathShape},
        {"/v1/apps/1:users", pathShape},
        {"/v1/apps/%3Busers", pathShape},
        {"/v1/apps/%00", pathShape},
        {"/v1/apps/%zz", pathShape},
        {"/v1/apps/%7", pathShape},
        {"/v1/apps/\u00fc", pathShape},
    };
    for (const Case& c : cases) {
        QJsonObject arguments;
        // Undefined stands for leaving path out, which gets the same sentence as an empty or
        // non-text one.
        if (!c.path.isUndefined())
            arguments.insert("path", c.path);
        const ToolOutcome outcome = call("asc_get", arguments);
        EXPECT_TRUE(outcome.error) << c.path.toString().toStdString();
        EXPECT_EQ(outcome.text, c.expected) << c.path.toString().toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AscGetToolTest, SendsThePathWithTheMergedQuery)
{
    server.credentials().save();
    struct Case
    {
        QString path;
        QJsonValue query;
        QString sent;
    };
    // The first two paths show that the member rule needs the whole segment and /v1/. Query keys
    // go out in sorted order after whatever the path already carries. Text in the path's own query
    // stays as written, so its brackets aren't escaped, while those from the query argument become
    // %5B and %5D. Arrays are joined by commas, true and false become 1 and 0, and an object
    // becomes compact JSON. A query that is no object is ignored. A full address on the server
    // itself is accepted too.
    const Case cases[] = {
        {"/v1/usersX", QJsonValue::Undefined, "/v1/usersX"},
        {"/v2/users", QJsonValue::Undefined, "/v2/users"},
        {"/v1/apps/./123", QJsonValue::Undefined, "/v1/apps/123"},
        {"/v1/apps/a-b_c~d.e/%41%7e", QJsonValue::Undefined, "/v1/apps/a-b_c~d.e/%41%7e"},
        {"/v1/apps?filter[name]=a;b,c", QJsonValue::Undefined, "/v1/apps?filter[name]=a;b,c"},
        {"/v1/./apps?filter=./users", QJsonValue::Undefined, "/v1/apps?filter=./users"},
        {"/v1/apps", QJsonObject{{"limit", 50}, {"filter[platform]", "IOS"}}, "/v1/apps?filter%5Bplatform%5D=IOS&limit=50"},
        {"/v1/apps?limit=5", QJsonObject{{"fields[apps]", QJsonArray{"name", "bundleId"}}},
         "/v1/apps?limit=5&fields%5Bapps%5D=name,bundleId"},
        {"/v1/apps", QJsonObject{{"q", "a b&c=d+e"}, {"t", true}}, "/v1/apps?q=a%20b%26c%3Dd%2Be&t=1"},
        {"/v1/apps", QJsonObject{{"f", false}, {"r", 1.5}, {"n", QJsonValue::Null}, {"o", QJsonObject{{"a", 1}}}},
         "/v1/apps?f=0&n=null&o=%7B%22a%22:1%7D&r=1.5"},
        {"/v1/apps", QJsonObject{{"x", "#%[]ü"}}, "/v1/apps?x=%23%25%5B%5D%C3%BC"},
        {"/v1/apps?limit=1", "limit=2", "/v1/apps?limit=1"},
        {"/v1/apps?limit=1", 7, "/v1/apps?limit=1"},
        {"/v1/apps?limit=1", QJsonObject(), "/v1/apps?limit=1"},
        {server.baseAddress() + "/v1/apps?cursor=eyJvZmZzZXQiOiI1In0&limit=5", QJsonValue::Undefined,
         "/v1/apps?cursor=eyJvZmZzZXQiOiI1In0&limit=5"},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        QJsonObject arguments{{"path", c.path}};
        if (!c.query.isUndefined())
            arguments.insert("query", c.query);
        const ToolOutcome outcome = call("asc_get", arguments);
        // No reply is set up for these targets, so each call fails, but the server has recorded
        // the request by then, and the target is all that matters here.
        EXPECT_TRUE(outcome.error) << "the fake has no such resource";
        EXPECT_EQ(targets(server), QStringList{c.sent}) << c.path.toStdString();
    }
}

TEST_F(AscGetToolTest, HandsBackApplesAnswer)
{
    server.credentials().save();
    // The two reports differ in their query alone, and the second is sent compressed; the caller
    // gets plain text either way.
    server.on("/v1/salesReports?x=1").reply(200, "Provider\tUnits\nAPPLE\t3\n", "text/plain");
    server.on("/v1/salesReports?x=2").reply(Reply::gzip(gzip("Provider\tUnits\nAPPLE\t4\n")));
    // JSON is parsed and written again: the keys come out sorted, data before links, and the
    // escaped slashes come out plain.
    server.on("/v1/apps").reply(200, R"({"links":{"self":"https:\/\/example.com\/v1\/apps"},"data":[]})");
    server.on("/v1/apps/9").reply(404, FakeAppStoreConnect::errorDocument(404, "NOT_FOUND", "There is no app 9."));
    // The byte FF can't occur in UTF-8, so it turns into the replacement character instead of
    // failing the call.
    server.on("/v1/apps/8").reply(200, "\xff ok", "text/plain");

    const ToolOutcome tsv = call("asc_get", {{"path", "/v1/salesReports?x=1"}});
    EXPECT_FALSE(tsv.error);
    EXPECT_EQ(tsv.text, "Provider\tUnits\nAPPLE\t3\n");
    EXPECT_EQ(call("asc_get", {{"path", "/v1/salesReports?x=2"}}).text, "Provider\tUnits\nAPPLE\t4\n");
    EXPECT_EQ(call("asc_get", {{"path", "/v1/apps"}}).text, R"({"data":[],"links":{"self":"https://example.com/v1/apps"}})");
    EXPECT_EQ(call("asc_get", {{"path", "/v1/apps/8"}}).text, "\uFFFD ok");

    const ToolOutcome missing = call("asc_get", {{"path", "/v1/apps/9"}});
    EXPECT_TRUE(missing.error);
    // The first sentence stands for the status, and the detail from the error document follows it.
    EXPECT_EQ(missing.text, "Not found. Apple says: There is no app 9.");
    // Five calls, five requests: neither the compressed answer nor the 404 causes a second one.
    EXPECT_EQ(targets(server).size(), 5);
}

TEST_F(AscGetToolTest, WithoutAKeyNothingIsSentInDemoModeOrNot)
{
    EXPECT_EQ(call("asc_get", {{"path", "/v1/apps"}}).text, "Not connected to App Store Connect");
    startController(true);
    EXPECT_EQ(call("asc_get", {{"path", "/v1/apps"}}).text, "Not connected to App Store Connect");
    EXPECT_TRUE(server.requests().isEmpty());

    // The key is saved while the controller is already running, and the next call uses it without
    // another startController().
    server.credentials().save();
    server.on("/v1/apps").reply(200, R"({"data":[]})");
    EXPECT_EQ(call("asc_get", {{"path", "/v1/apps"}}).text, R"({"data":[]})") << "a stored key serves a demo as well";
}

TEST(TeamMembersPathTest, NamesTheUsersAndInvitationsHoweverSpelled)
{
    EXPECT_TRUE(MCP::isTeamMembersPath("/v1/users/ID/visibleApps"));
    EXPECT_TRUE(MCP::isTeamMembersPath("/v1/USERINVITATIONS"));
    EXPECT_TRUE(MCP::isTeamMembersPath("/v1///users?limit=1"));
    // The query isn't looked at, so "users" as a filter value doesn't count. The last two paths
    // below show that dot segments, plain or escaped, are removed before judging. asc_get itself
    // answers the escaped form with the shape sentence, but this function still recognises it.
    EXPECT_FALSE(MCP::isTeamMembersPath("/v1/apps?filter=users"));
    EXPECT_FALSE(MCP::isTeamMembersPath("/v1/userInvitationsX"));
    EXPECT_FALSE(MCP::isTeamMembersPath("/v2/users"));
    EXPECT_TRUE(MCP::isTeamMembersPath("/v1/./users"));
    EXPECT_TRUE(MCP::isTeamMembersPath("/v1/%2E/users"));
}

TEST(TeamMembersPathTest, TheSentPathHasNoDotSegments)
{
    // The result is the path alone: the query is cut off first, so the "/../" inside it has no
    // effect. A final "." leaves its slash behind, doubled slashes become one, and names that
    // merely begin with a dot, such as .hidden, stay.
    const struct
    {
        const char* given;
        const char* sent;
    } cases[] = {
        {"/v1/./users", "/v1/users"},
        {"/v1/users/.", "/v1/users/"},
        {"/v1/%2e/users?x=/../", "/v1/users"},
        {"/v1//a/./b/", "/v1/a/b/"},
        {"/v1/apps/.hidden/.x", "/v1/apps/.hidden/.x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MCP::sentPath(c.given), QString::fromLatin1(c.sent)) << c.given;
}

} // namespace
} // namespace qf
