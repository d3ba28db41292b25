#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <optional>

// Readers for JSON from App Store Connect and the public lookup. They never fail on shape:
// an absent member or one of another kind reads as the empty text, an empty object or no date.
namespace qf {

// The value when it is a string, else "" (numbers are not converted).
QString jsonString(const QJsonValue& value);

// The resource's "attributes" when it is an object, else an empty object.
QJsonObject jsonAttributes(const QJsonObject& resource);

// An internet date-time: yyyy-MM-ddTHH:mm:ss followed by "Z" or ±HH:MM. Any other shape
// (fractional seconds, a bare date, a missing zone) and non-text give nothing.
std::optional<QDateTime> isoDate(const QJsonValue& value);

// relationships[name].data.id when every level is an object and the id is text, else "".
QString linkedID(QStringView name, const QJsonValue& relationships);

// The id of a resource's to-one relationship `name`, else "".
QString relationshipID(const QJsonObject& resource, QStringView name);

} // namespace qf
