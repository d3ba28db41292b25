/*
 * Checks what the router does between a tool's name and its handler: it resolves the app argument,
 * refuses bad calls with set texts, and wraps what the handler gives. SetUp registers small
 * handlers under three real tool names, so that a test sees what reached them; status is called as
 * the application has it. A test adds its apps, starts the controller and then uses call(), which
 * runs the coroutine to its end and reduces the result to a text and an error mark. Several tests
 * pin the order of the checks, since one call can break more than one rule.
 */
#include "assistant/Router.h"

#include "assistant/ToolResults.h"
#include "store/Entities.h"
#include "support/ControllerHarness.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace test;

struct Outcome
{
    QString text;
    bool error = false;
};

// A tool result holds its answer as text in the first content entry, even when that text is JSON.
// A result without isError reads as no error.
Outcome outcomeOf(const QJsonObject& result)
{
    return {result.value("content").toArray().first().toObject().value("text").toString(),
            result.value("isError").toBool()};
}

// Name and arguments are taken by value, so they live in the coroutine's frame while the call is
// suspended. The controller is only referred to and has to outlive the call. The result goes
// through a shared pointer, which keeps its target alive however long the coroutine runs.
QCoro::Task<> callInto(QString name, QJsonObject arguments, SyncController& controller, std::shared_ptr<QJsonObject> out)
{
    QCoro::Task<QJsonObject> call = MCP::callTool(name, arguments, controller);
    *out = co_await call;
}

class RouterTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // A tool that tells what the router handed it.
        MCP::registerTool("products", MCP::ToolAnswer::CappedObject, [](MCP::ToolCall call) -> QCoro::Task<QJsonObject> {
            co_return QJsonObject{{"app", call.app ? call.app->appleID : QString()}, {"client", call.client.has_value()}};
        });
        // This handler builds its own result, so the text reaches the test as it is. "no app"
        // makes a missing app visible.
        MCP::registerTool("reviews", MCP::ToolAnswer::Result, [](MCP::ToolCall call) -> QCoro::Task<QJsonObject> {
            co_return MCP::textResult(call.app ? call.app->appleID : QStringLiteral("no app"));
        });
        // The object comes back as JSON text. An empty key and a missing one give the same answer
        // here.
        MCP::registerTool("suggestions", MCP::ToolAnswer::Object, [](MCP::ToolCall call) -> QCoro::Task<QJsonObject> {
            co_return QJsonObject{{"key", call.key.value_or(QString())}};
        });
    }

    void addApp(const QString& id, const QString& name)
    {
        context->insert(std::make_shared<TrackedApp>(id, "com.example." + id, name));
        context->save();
    }

    // The controller is dereferenced, so startController() has to come first. The outcome is read
    // only after the coroutine has run.
    Outcome call(const QString& name, const QJsonObject& arguments = {})
    {
        auto out = std::make_shared<QJsonObject>();
        EXPECT_TRUE(runToEnd(callInto(name, arguments, *controller, out)));
        return outcomeOf(*out);
    }
};

TEST_F(RouterTest, ResolvesTheAppArgument)
{
    // The names overlap on purpose: "200" is an ID and also part of "Quill 200", while "ink" is
    // all of one name and the start of another. An exact ID comes first, then a whole name, then a
    // name that contains the text, if there is just one.
    const QMap<QString, QString> apps{{"100", "Quill 200"}, {"200", "Ink"}, {"300", "Inkwell"}, {"400", "İSTANBUL Guide"}};
    struct Case
    {
        const char* text;
        const char* expected; // empty: no app
    };
    const Case cases[] = {
        {"200", "200"},       // an exact ID wins over a name that contains it
        {"ink", "200"},       // the whole name but for case
        {"QUILL", "100"},     // the one name that contains it
        {"nk", ""},           // part of two names
        {"Nothing", ""},
    };
    const icu::Locale english("en", "US");
    for (const Case& c : cases) {
        const auto app = MCP::resolveApp(c.text, apps, english);
        EXPECT_EQ(app ? app->appleID : QString(), c.expected) << c.text;
    }
    // In Turkish the small form of İ is a plain i, so the text matches. English rules don't equate
    // the two, and no app is found.
    EXPECT_FALSE(MCP::resolveApp("istanbul", apps, english));
    const auto turkish = MCP::resolveApp("istanbul", apps, icu::Locale("tr", "TR"));
    ASSERT_TRUE(turkish);
    EXPECT_EQ(turkish->name, "İSTANBUL Guide");
}

TEST_F(RouterTest, ChecksComeInOrderWithTheirTexts)
{
    addApp("100", "Quill");
    addApp("200", "Inkwell");
    addApp("300", "Ink Pot");
    startController();

    // status takes no app, yet the app is resolved first and this error wins. "nk" is part of two
    // names, which counts as no match. The apps are listed by name, not in the order they were
    // added.
    EXPECT_EQ(call("status", {{"app", "nk"}}).text, "No app matches \"nk\". Apps: Ink Pot, Inkwell, Quill.");
    EXPECT_EQ(call("", {}).text, "Unknown tool: ");
    // Tool names are matched with their case.
    EXPECT_EQ(call("Status", {}).text, "Unknown tool: Status");

    EXPECT_EQ(call("reviews", {{"app", 100}}).text, "no app") << "an app given as a number counts as none";
    EXPECT_EQ(call("reviews", {{"app", "quill"}}).text, "100");
    const Outcome noApp = call("products", {{"app", 100}});
    EXPECT_TRUE(noApp.error);
    EXPECT_EQ(noApp.text, "Pass app: products is about one app. Apps: Ink Pot, Inkwell, Quill.");

    // A key belongs to one app's suggestions, so it is refused alone. With an app, a key that
    // names no open suggestion is refused before the handler runs, which would otherwise have
    // echoed it. An empty key is let through.
    EXPECT_EQ(call("suggestions", {{"key", "reviews.unanswered"}}).text, "Pass app together with key.");
    EXPECT_EQ(call("suggestions", {{"app", "quill"}, {"key", "reviews.unanswered"}}).text,
              "Quill has no open suggestion \"reviews.unanswered\": it may be fixed (see results without key) or "
              "hidden in Quillfen.");
    EXPECT_EQ(call("suggestions", {{"app", "quill"}, {"key", ""}}).text, R"({"key":""})");

    // Outside a demo, without a stored key.
    const Outcome notConnected = call("products", {{"app", "Quill"}});
    EXPECT_TRUE(notConnected.error);
    EXPECT_EQ(notConnected.text, "Quillfen isn't connected to App Store Connect. Connect a key in Quillfen first.");
}

TEST_F(RouterTest, RefusesAnArgumentTheToolDoesntTake)
{
    addApp("100", "Quill");
    startController();
    const struct
    {
        const char* tool;
        QJsonObject arguments;
        const char* text; // nothing: the call goes through
    } cases[] = {
        {"reviews", {{"app_id", "100"}},
         R"(reviews doesn't take "app_id". Its arguments: app, limit, max_rating, rating, territory, unanswered_only.)"},
        {"reviews", {{"app", "Quill"}, {"App", "x"}, {"days", 7}},
         R"(reviews doesn't take "App", "days". Its arguments: app, limit, max_rating, rating, territory, unanswered_only.)"},
        {"status", {{"verbose", true}}, R"(status doesn't take "verbose". It takes no arguments.)"},
        {"reviews", {{"app", "Quill"}, {"limit", 5}, {"unanswered_only", true}}, nullptr},
        {"status", {}, nullptr},
        {"Reviews", {{"app_id", "100"}}, "Unknown tool: Reviews"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const Outcome outcome = call(c.tool, c.arguments);
        if (c.text) {
            EXPECT_TRUE(outcome.error);
            EXPECT_EQ(outcome.text, QString::fromUtf8(c.text));
        } else {
            EXPECT_FALSE(outcome.error) << outcome.text.toStdString();
        }
    }
    EXPECT_EQ(call("reviews", {{"app", "nk"}, {"app_id", "1"}}).text, "No app matches \"nk\". Apps: Quill.")
        << "the app is resolved first, as for every tool";
}

TEST_F(RouterTest, StatusTellsTheControllerState)
{
    SyncController& c = startController();
    // Each use makes a new call, so it shows the controller's state at that moment.
    const auto status = [&] { return QJsonDocument::fromJson(call("status").text.toUtf8()).object(); };
    EXPECT_EQ(status().value("last_synced"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(status().value("apps"), 0);
    EXPECT_EQ(status().value("demo"), false);
    c.setLastSyncedAt(QDateTime::fromString("2024-05-01T17:00:00.250Z", Qt::ISODateWithMs));
    // The time is given in whole seconds: the 250 ms are dropped.
    EXPECT_EQ(status().value("last_synced"), "2024-05-01T17:00:00Z");
    // keys() is sorted, so this pins the exact set of fields and not their order in the text.
    EXPECT_EQ(status().keys(), (QStringList{"apps", "connected", "demo", "last_synced", "status"}));
}

TEST_F(RouterTest, NoAppsLeavesAnEmptyList)
{
    startController();
    EXPECT_EQ(call("ratings", {{"app", "x"}}).text, "No app matches \"x\". Apps: .");
}

TEST_F(RouterTest, LiveToolsRefuseInDemoModeEvenWithAKey)
{
    addApp("100", "Quill");
    // With a key stored, a missing connection can't be the reason for the refusal; demo mode alone
    // is.
    key().save();
    startController(true);
    const Outcome demo = call("products", {{"app", "Quill"}});
    EXPECT_TRUE(demo.error);
    EXPECT_TRUE(demo.text.startsWith("Demo mode has no App Store Connect key")) << demo.text.toStdString();
}

} // namespace
} // namespace qf
