#pragma once

#include "assistant/Router.h"
#include "store/Entities.h"
#include "support/ControllerHarness.h"
#include "support/FakeAppStoreConnect.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

// What the tests of the live tools share: a controller over a temporary home, a call through the
// router or straight to a tool function, and the result taken apart.
namespace qf::test {

struct ToolOutcome
{
    QString text;
    bool error = false;

    QJsonObject object() const { return QJsonDocument::fromJson(text.toUtf8()).object(); }
};

inline ToolOutcome outcomeOf(const QJsonObject& result)
{
    return {result.value("content").toArray().first().toObject().value("text").toString(),
            result.value("isError").toBool()};
}

inline QCoro::Task<> awaitInto(QCoro::Task<QJsonObject> task, std::shared_ptr<QJsonObject> out)
{
    *out = co_await task;
}

// Drives a tool's task to its end on this thread's event loop.
inline QJsonObject finish(QCoro::Task<QJsonObject> task)
{
    auto out = std::make_shared<QJsonObject>();
    EXPECT_TRUE(runToEnd(awaitInto(std::move(task), out), 20000));
    return *out;
}

class LiveToolFixture : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ASCClient::setSleeperForTesting([](std::chrono::milliseconds, std::stop_token) {});
    }
    void TearDown() override
    {
        ASCClient::setSleeperForTesting({});
        ControllerFixture::TearDown();
    }

    ToolOutcome call(const QString& name, const QJsonObject& arguments = {})
    {
        if (!controller)
            startController();
        return outcomeOf(finish(MCP::callTool(name, arguments, *controller)));
    }

    // The targets the fake received, in order; every one must have carried a good token.
    static QStringList targets(const FakeAppStoreConnect& server)
    {
        QStringList list;
        for (const RecordedRequest& request : server.requests()) {
            EXPECT_TRUE(request.tokenAccepted) << request.target.toStdString();
            list.append(request.target);
        }
        return list;
    }
};

} // namespace qf::test
