/*
 * Wraps tool output in the JSON shape of a text result and reads typed arguments out of a JSON
 * object. jsonResult serialises its object and passes the string to textResult, so both give a
 * "content" array with one text item. In the argument readers a missing key yields an undefined
 * value that fails the type check just as a wrong type does, so the caller sees nullopt either way
 * and chooses the default, as daysWindow does.
 */
#include "assistant/ToolResults.h"

#include "store/DayKey.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace qf::MCP {

QJsonObject textResult(const QString& text)
{
    const QJsonObject item{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
    return QJsonObject{{QStringLiteral("content"), QJsonArray{item}}};
}

QJsonObject jsonResult(const QJsonObject& object)
{
    return textResult(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

QJsonValue money(double amount)
{
    if (!std::isfinite(amount))
        return QJsonValue::Null;
    // Printed to cents and read back, so that no binary artefact survives: 2.675 is 2.67.
    char text[400];
    // The largest double has 309 digits before the point, so sign, point and two decimals still
    // fit the buffer.
    const auto printed = std::to_chars(text, text + sizeof text, amount, std::chars_format::fixed, 2);
    if (printed.ec != std::errc())
        return QJsonValue::Null;
    double cents = 0;
    std::from_chars(text, printed.ptr, cents, std::chars_format::fixed);
    constexpr double exactIntegers = 9007199254740992.0; // 2^53
    // 5.00 becomes the integer 5 while 2.50 stays a double. The bound also keeps the cast inside
    // the range of qint64.
    if (cents == std::trunc(cents) && std::abs(cents) < exactIntegers)
        return QJsonValue(qint64(cents)); // also turns -0.00 into 0
    return cents;
}

std::optional<DaysWindow> daysWindow(const QStringList& days, const QJsonObject& arguments, int defaultDays)
{
    if (days.isEmpty())
        return std::nullopt;
    // The days may come in any order. The newest is the greatest string, so the text order of the
    // keys must be their date order.
    const QString end = *std::max_element(days.cbegin(), days.cend());
    // Zero and negative counts become 1. The upper bound also keeps a saturated argument from
    // overflowing the arithmetic below.
    const qint64 count = std::clamp<qint64>(integerArgument(arguments, QStringLiteral("days")).value_or(defaultDays),
                                            1, 3650);
    // Both ends are inclusive: a count of 7 shifts by -6 and -13, so the earlier window runs from
    // end-13 to end-7.
    return DaysWindow{shiftDay(end, 1 - count), end, shiftDay(end, 1 - 2 * count)};
}

std::optional<qint64> integerArgument(const QJsonObject& arguments, const QString& name)
{
    const QJsonValue value = arguments.value(name);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::trunc(number))
        return std::nullopt;
    constexpr double limit = 9223372036854775808.0; // 2^63
    // 2^63 itself doesn't fit in a qint64 but -2^63 does, hence >= here and < below.
    if (number >= limit)
        return std::numeric_limits<qint64>::max();
    if (number < -limit)
        return std::numeric_limits<qint64>::min();
    return value.toInteger(qint64(number)); // exact for integers beyond 2^53
}

std::optional<bool> booleanArgument(const QJsonObject& arguments, const QString& name)
{
    const QJsonValue value = arguments.value(name);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<QString> stringArgument(const QJsonObject& arguments, const QString& name)
{
    const QJsonValue value = arguments.value(name);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QJsonObject> objectArgument(const QJsonObject& arguments, const QString& name)
{
    const QJsonValue value = arguments.value(name);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<QStringList> stringListArgument(const QJsonObject& arguments, const QString& name)
{
    const QJsonValue value = arguments.value(name);
    if (!value.isArray())
        return std::nullopt;
    QStringList strings;
    for (const QJsonValue& element : value.toArray()) {
        // One element of another type rejects the whole list, while an empty array gives an empty
        // list, not nullopt.
        if (!element.isString())
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

} // namespace qf::MCP
