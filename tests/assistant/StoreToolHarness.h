#pragma once

#include "assistant/StoreTools.h"
#include "store/DayKey.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"
#include "support/ControllerHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace qf::test {

struct StoreToolOutcome
{
    QJsonObject object; // the answer's JSON text, read back
    QString text;
    bool error = false;
};

// A controller over a store that each test fills through its own context; the tools read it
// through the controller's main context.
class StoreToolFixture : public ControllerFixture
{
protected:
    void addApp(const QString& appleID, const QString& name)
    {
        context->insert(std::make_shared<TrackedApp>(appleID, "com.example." + appleID, name));
    }

    template <class T, class... Fields>
    std::shared_ptr<T> add(Fields&&... fields)
    {
        auto row = std::make_shared<T>(std::forward<Fields>(fields)...);
        context->insert(row);
        return row;
    }

    StoreToolOutcome run(MCP::StoreTool tool, const QJsonObject& arguments = {},
                    const std::optional<QString>& appleID = std::nullopt)
    {
        context->save();
        if (!controller)
            startController();
        const QJsonObject result = tool(appleID, arguments, *controller);
        StoreToolOutcome outcome;
        outcome.text = result.value("content").toArray().first().toObject().value("text").toString();
        outcome.error = result.value("isError").toBool();
        outcome.object = QJsonDocument::fromJson(outcome.text.toUtf8()).object();
        return outcome;
    }
};

// The day `offset` days after `day`.
inline QString dayAfter(const QString& day, qint64 offset)
{
    return shiftDay(day, offset);
}

// One field of every element of an array, as text.
inline QStringList fieldsOf(const QJsonValue& array, const QString& field)
{
    QStringList values;
    for (const QJsonValue& element : array.toArray()) {
        const QJsonValue value = element.toObject().value(field);
        values << (value.isString() ? value.toString() : QString::number(value.toDouble()));
    }
    return values;
}

} // namespace qf::test
