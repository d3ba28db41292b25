#pragma once

#include "assistant/DerivedTools.h"
#include "assistant/Router.h"
#include "store/Entities.h"
#include "support/ControllerHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

// A controller over a small store whose derived value each test builds by hand and publishes.
namespace qf::test {

inline QCoro::Task<> callInto(QString name, QJsonObject arguments, SyncController& controller,
                              std::shared_ptr<QJsonObject> out)
{
    QCoro::Task<QJsonObject> call = MCP::callTool(name, arguments, controller);
    *out = co_await call;
}

class DerivedToolFixture : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        startController();
    }

    void addApp(const QString& appleID, const QString& name)
    {
        context->insert(std::make_shared<TrackedApp>(appleID, "com.example." + appleID, name));
        context->save();
    }

    void publish() { controller->setD(d); }

    // The object a tool answers through the router.
    QJsonObject call(const QString& name, const QJsonObject& arguments = {})
    {
        publish();
        auto out = std::make_shared<QJsonObject>();
        EXPECT_TRUE(runToEnd(callInto(name, arguments, *controller, out)));
        EXPECT_FALSE(out->value("isError").toBool());
        const QString text = out->value("content").toArray().first().toObject().value("text").toString();
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }

    Derived d;
};

// One field of every element of an array, as text.
inline QStringList fieldTexts(const QJsonValue& array, const QString& field)
{
    QStringList values;
    for (const QJsonValue& element : array.toArray()) {
        values << element.toObject().value(field).toVariant().toString();
    }
    return values;
}

} // namespace qf::test
