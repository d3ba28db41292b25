#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// What the tools share: their text results, money values, the window of days they measure over,
// and the readers of their arguments.
namespace qf::MCP {

// A text result holding the compact JSON of the object (keys sorted, "/" unescaped).
QJsonObject jsonResult(const QJsonObject& object);

// A text result holding the text as it is.
QJsonObject textResult(const QString& text);

// The amount rounded to cents as JSON: a whole amount as an integer, -0.00 as 0, a value that
// is not finite as null. Independent of the C locale.
QJsonValue money(double amount);

struct DaysWindow
{
    QString start;
    QString end; // the newest day with data
    QString previousStart; // first day of the equally long window before start
};

// Over the days that have data, "days" of the arguments long (1 to 3650), else the default;
// nothing when there are no days.
std::optional<DaysWindow> daysWindow(const QStringList& days, const QJsonObject& arguments, int defaultDays);

// Arguments of the expected JSON type only; anything else reads as absent.
// Integers: a number with a whole value (3 and 3.0, not 3.5, "3" or true), saturating at 64 bits.
std::optional<qint64> integerArgument(const QJsonObject& arguments, const QString& name);
std::optional<bool> booleanArgument(const QJsonObject& arguments, const QString& name);
std::optional<QString> stringArgument(const QJsonObject& arguments, const QString& name);
std::optional<QJsonObject> objectArgument(const QJsonObject& arguments, const QString& name);
std::optional<QStringList> stringListArgument(const QJsonObject& arguments, const QString& name);

} // namespace qf::MCP
