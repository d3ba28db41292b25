#pragma once

#include <QJsonValue>
#include <QSettings>
#include <QVariant>

#include <optional>

class QIODevice;

namespace qf {

// The settings file: one JSON object whose members are the settings, written in UTF-8.
//
// A nested dictionary or list stays one value under its top-level key (its keys may hold "/",
// so it is never spread over QSettings groups). Values JSON cannot tell apart are tagged:
//   a date        {"$date": "2024-05-01T17:00:00.000Z"}   (UTC, milliseconds)
//   bytes         {"$data": "<base64>"}
//   a dictionary with a key beginning with "$"   {"$map": {...}}   so it never reads as a tag
// Integers are 64-bit and come back as integers; a double with an integral value may come back
// as an integer.
//
// A file that is not a JSON object reads as empty (QSettings reports FormatError). Because the
// next write would replace it, its bytes are first kept beside it as "<file>.bad".
class JsonSettingsFormat
{
public:
    // The format registered with QSettings; registration happens once, on first use.
    static QSettings::Format format();

    static bool read(QIODevice& device, QSettings::SettingsMap& map);
    static bool write(QIODevice& device, const QSettings::SettingsMap& map);

    // Nothing when the value (or anything inside it) has no stored form: an invalid date, a
    // non-finite double, or a type other than text, bool, integer, double, date, bytes, list,
    // dictionary. An invalid QVariant inside a list or dictionary is stored as null.
    static std::optional<QJsonValue> toJson(const QVariant& value);
    static QVariant fromJson(const QJsonValue& value);

    // The value as it would read back from the file (integers as qint64, string lists as
    // QVariantList, hashes as QVariantMap, dates in UTC), or nothing when it cannot be stored.
    static std::optional<QVariant> normalized(const QVariant& value);
};

} // namespace qf
