/*
 * Converts between the key map of QSettings and the text of one JSON object. read() parses the
 * whole device and passes each member through fromJson(); write() builds the object with toJson()
 * and writes it in one go. The two conversions recurse through lists and dictionaries and are also
 * what normalized() runs. Values without a JSON type of their own travel as a one-member object
 * whose key is a tag, and an object whose tag doesn't decode is kept as an ordinary dictionary.
 */
#include "platform/JsonSettingsFormat.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace qf {

namespace {

// These spellings are part of the file format: with another one, dates and bytes already stored
// would read back as dictionaries.
const QString dateTag = QStringLiteral("$date");
const QString dataTag = QStringLiteral("$data");
const QString mapTag = QStringLiteral("$map");

// Mode 0600, for the settings file and its ".bad" copy alike.
constexpr auto privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// ISO 8601 text with four-digit years only: outside them the text form is not ISO any more.
bool hasStorableYear(const QDateTime& utc)
{
    const int year = utc.date().year();
    return year >= 1 && year <= 9999;
}

std::optional<QDateTime> dateFromTag(const QJsonValue& text)
{
    if (!text.isString())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    // Without a zone the text would be taken as local time, which is not what was written.
    if (!date.isValid() || date.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    // A zone can move a date past year 9999 or before year 1 in UTC, where it has no stored form:
    // the next write would drop the key. It reads as the plain object, which is written back.
    const QDateTime utc = date.toUTC();
    // For example 9999-12-31T23:30:00-01:00 is half past midnight on 1 January 10000 in UTC, so it
    // is refused here.
    if (!hasStorableYear(utc))
        return std::nullopt;
    return utc;
}

std::optional<QByteArray> bytesFromTag(const QJsonValue& text)
{
    if (!text.isString())
        return std::nullopt;
    // Strict decoding: by default Qt skips characters outside the Base64 alphabet, and {"$data":
    // "hello!"} would turn into bytes. Here the "!" makes it fail, and the object stays a
    // dictionary.
    auto decoded = QByteArray::fromBase64Encoding(text.toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QVariantMap plainMap(const QJsonObject& object)
{
    QVariantMap map;
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), JsonSettingsFormat::fromJson(it.value()));
    return map;
}

// One member without a stored form refuses the whole dictionary, so a nested value is never stored
// in part.
std::optional<QJsonValue> mapToJson(const QVariantMap& map)
{
    QJsonObject object;
    bool needsEscape = false;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const auto member = JsonSettingsFormat::toJson(it.value());
        if (!member)
            return std::nullopt;
        object.insert(it.key(), *member);
        needsEscape = needsEscape || it.key().startsWith(QLatin1Char('$'));
    }
    // The dictionary {"$date": "x"} is written as {"$map": {"$date": "x"}}. On reading, fromJson()
    // hands the inner object straight to plainMap(), which doesn't look for a tag at that level. A
    // "$map" key of the user's own is wrapped in the same way.
    if (needsEscape)
        return QJsonObject{{mapTag, object}};
    return object;
}

std::optional<QJsonValue> listToJson(const QVariantList& list)
{
    QJsonArray array;
    for (const QVariant& element : list) {
        const auto member = JsonSettingsFormat::toJson(element);
        if (!member)
            return std::nullopt;
        array.append(*member);
    }
    return array;
}

// The next write replaces the file, so a file we could not read is kept for the user to look at.
void keepMalformedCopy(QIODevice& device, const QByteArray& contents)
{
    // Only a device with a file name has a place beside it for the copy; a memory buffer, for one,
    // is passed over.
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    if (!file || file->fileName().isEmpty())
        return;
    const QString badPath = file->fileName() + QStringLiteral(".bad");
    qWarning("Settings file %s is not a JSON object; it reads as empty and a copy is kept as %s",
             qPrintable(file->fileName()), qPrintable(badPath));

    // The same malformed file may be read many times before it is replaced; a copy that already
    // has these bytes is left alone. Different contents replace the earlier copy.
    QFile existing(badPath);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == contents)
        return;
    // QSaveFile writes to a temporary file and renames it in commit(), so a failure leaves an
    // earlier copy whole. A failed write() also makes commit() fail, which is why only the latter
    // is checked.
    QSaveFile copy(badPath);
    if (!copy.open(QIODevice::WriteOnly)) {
        qWarning("Could not keep a copy of the unreadable settings file: %s", qPrintable(copy.errorString()));
        return;
    }
    copy.setPermissions(privateFile);
    copy.write(contents);
    if (!copy.commit())
        qWarning("Could not keep a copy of the unreadable settings file: %s", qPrintable(copy.errorString()));
}

} // namespace

QSettings::Format JsonSettingsFormat::format()
{
    // The static keeps this to one registration: each registerFormat() call takes another of the
    // limited number of custom formats. Case-sensitive keys keep "Name" and "name" apart, as JSON
    // does.
    static const QSettings::Format registered =
        QSettings::registerFormat(QStringLiteral("json"), &JsonSettingsFormat::read,
                                  &JsonSettingsFormat::write, Qt::CaseSensitive);
    return registered;
}

bool JsonSettingsFormat::read(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray contents = device.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    // Valid JSON such as [1, 2] is turned away too, since only an object has keys to map.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        keepMalformedCopy(device, contents);
        return false;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // JSON allows an empty member name but QSettings has no empty key, so such a member is
        // skipped.
        if (!it.key().isEmpty())
            map.insert(it.key(), fromJson(it.value()));
    }
    return true;
}

bool JsonSettingsFormat::write(QIODevice& device, const QSettings::SettingsMap& map)
{
    // QSettings hands us the file before it is put in place (a QSaveFile) and, for a new file,
    // would give it the umask's permissions; the settings may hold the user's business data.
    if (auto* file = qobject_cast<QFileDevice*>(&device))
        file->setPermissions(privateFile);

    // Keys stay flat: "window/width" becomes one member with the slash in its name, not an object
    // within an object.
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const auto value = toJson(it.value());
        if (!value) {
            // Settings refuses such values before they get here; never fail the whole file for one.
            qWarning("Settings: %s holds a value of type %s that has no stored form; it is left out",
                     qPrintable(it.key()), it.value().typeName());
            continue;
        }
        object.insert(it.key(), *value);
    }
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // A short write and an error (-1) both differ from the full size and so report failure.
    return device.write(text) == text.size();
}

std::optional<QJsonValue> JsonSettingsFormat::toJson(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QJsonValue(QJsonValue::Null);
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong unsignedValue = value.toULongLong();
        // Above 9223372036854775807 the value doesn't fit a qint64 and is stored as the nearest
        // double, losing its low digits: 18446744073709551615 becomes 18446744073709551616.
        if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max()))
            return QJsonValue(double(unsignedValue));
        return QJsonValue(qint64(unsignedValue));
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        // A float is widened first, so 0.1f is stored as 0.10000000149011612. JSON has no numeral
        // for NaN or infinity.
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        return QJsonValue(number);
    }
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return std::nullopt;
        // The instant is kept but not the zone: 19:00 at +02:00 is stored as 17:00 with a "Z".
        // That "Z" is needed, as dateFromTag() refuses text without a zone.
        const QDateTime utc = date.toUTC();
        if (!hasStorableYear(utc))
            return std::nullopt;
        return QJsonObject{{dateTag, utc.toString(Qt::ISODateWithMs)}};
    }
    case QMetaType::QByteArray:
        return QJsonObject{{dataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QStringList: {
        const QStringList strings = value.toStringList();
        return QJsonValue(QJsonArray::fromStringList(strings));
    }
    case QMetaType::QVariantList:
        return listToJson(value.toList());
    case QMetaType::QVariantMap:
        return mapToJson(value.toMap());
    case QMetaType::QVariantHash: {
        // Copied to a map so that hashes get the same "$" escape as dictionaries.
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return mapToJson(map);
    }
    default:
        return std::nullopt;
    }
}

QVariant JsonSettingsFormat::fromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        // An integer in the text keeps its 64 bits: toVariant() gives qint64 for it.
        return value.toVariant();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        const QJsonArray array = value.toArray();
        list.reserve(array.size());
        for (const QJsonValue& element : array)
            list.append(fromJson(element));
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        // toJson() writes a tag as the sole member, so {"$date": "...", "note": 1} is an ordinary
        // dictionary. A tag whose content fails to decode falls through to plainMap() below, and
        // nothing in it is lost.
        if (object.size() == 1) {
            const QString tag = object.begin().key();
            const QJsonValue tagged = object.begin().value();
            if (tag == dateTag) {
                if (const auto date = dateFromTag(tagged))
                    return *date;
            } else if (tag == dataTag) {
                if (const auto bytes = bytesFromTag(tagged))
                    return *bytes;
            } else if (tag == mapTag && tagged.isObject()) {
                return plainMap(tagged.toObject());
            }
        }
        return plainMap(object);
    }
    // Null gives an invalid QVariant, which toJson() turns back into null.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

// Runs both conversions with no text in between: an int 5 gives a qint64 5, and a list with NaN
// anywhere inside gives nothing.
std::optional<QVariant> JsonSettingsFormat::normalized(const QVariant& value)
{
    const auto json = toJson(value);
    if (!json)
        return std::nullopt;
    return fromJson(*json);
}

} // namespace qf
