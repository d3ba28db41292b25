/*
 * Reads JSON values by checking their kind before use. The relationship readers descend one level
 * at a time through member, so a gap at any level travels on as Undefined until jsonString makes
 * it empty text. The date reader settles length and separators first, which is what lets digits
 * index the text freely.
 */
#include "connect/JsonReaders.h"

#include <QDate>
#include <QTime>

namespace qf {

namespace {

// Reads `count` ASCII digits at `pos`; -1 when any of them is not a digit.
int digits(QStringView text, qsizetype pos, int count)
{
    // No bounds are checked here: the caller must ensure that pos + count stays within the text.
    int result = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        result = result * 10 + (c - u'0');
    }
    return result;
}

QJsonValue member(const QJsonValue& object, QStringView name)
{
    return object.isObject() ? object.toObject().value(name) : QJsonValue(QJsonValue::Undefined);
}

} // namespace

QString jsonString(const QJsonValue& value)
{
    return value.isString() ? value.toString() : QString();
}

QJsonObject jsonAttributes(const QJsonObject& resource)
{
    return resource.value(QLatin1String("attributes")).toObject();
}

std::optional<QDateTime> isoDate(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // yyyy-MM-ddTHH:mm:ss is 19 characters; then "Z" (20) or ±HH:MM (25).
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    // These fixed positions may be read only because the length is already known to be 20 or 25.
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;

    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Digits alone don't make a date: 2023-02-29 fails as a QDate, and hour 24 or second 60 fails
    // as a QTime.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (text[19] != u'Z')
            return std::nullopt;
    } else {
        const QChar sign = text[19];
        if ((sign != u'+' && sign != u'-') || text[22] != u':')
            return std::nullopt;
        const int offsetHours = digits(text, 20, 2), offsetMinutes = digits(text, 23, 2);
        if (offsetHours < 0 || offsetMinutes < 0 || offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        // "+02:30" gives 9000 seconds and "-02:30" gives -9000.
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (sign == u'-' ? -1 : 1);
    }
    // Local time is UTC plus the offset, so the offset is taken away: 12:00:00+02:30 becomes
    // 09:30:00 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

QString linkedID(QStringView name, const QJsonValue& relationships)
{
    const QJsonValue data = member(member(relationships, name), u"data");
    return jsonString(member(data, u"id"));
}

QString relationshipID(const QJsonObject& resource, QStringView name)
{
    return linkedID(name, resource.value(QLatin1String("relationships")));
}

} // namespace qf
