/*
 * Wraps the client's blocking reads as worker tasks and reshapes what they return into rows for
 * the live tools. Exceptions from a read pass through the awaiting coroutine unchanged, and a tool
 * can turn them into an error object for one section of its answer. The price reader joins each
 * price with its territory and price point from the same response, so it needs no further
 * requests.
 */
#include "assistant/LiveReads.h"

#include "assistant/LiveFrame.h"
#include "assistant/LiveWork.h"
#include "connect/ASCError.h"
#include "connect/JsonReaders.h"
#include "platform/Clock.h"
#include "store/DayKey.h"

#include <QHash>
#include <QUrl>

#include <unicode/uchar.h>

namespace qf::MCP {

QCoro::Task<QList<QJsonObject>> readPage(ASCClient client, QString path)
{
    QCoro::Task<QList<QJsonObject>> reading = onWorker([client, path] { return client.getPage(path); });
    co_return co_await reading;
}

QCoro::Task<ASCClient::Documents> readAll(ASCClient client, QString path, bool followNext)
{
    QCoro::Task<ASCClient::Documents> reading =
        onWorker([client, path, followNext] { return client.getAll(path, followNext); });
    co_return co_await reading;
}

QString failureText(const std::exception& error)
{
    // Only an ASCError carries a status and body for errorText to interpret; other exceptions get
    // their general user message.
    if (const auto* asc = dynamic_cast<const ASCError*>(&error))
        return errorText(asc->code, asc->message);
    return userMessage(error);
}

QJsonObject sectionError(const std::exception& error)
{
    return QJsonObject{{QStringLiteral("error"), failureText(error)}};
}

QString pathSegment(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString queryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString territoryLetters(const QString& text)
{
    QString letters;
    // Going through UCS-4 tests whole code points, so a letter stored as a surrogate pair is kept
    // in one piece. Upper-casing comes first and can lengthen the text: "ß" becomes "SS".
    for (const uint c : text.toUpper().toUcs4()) {
        if (u_isalpha(UChar32(c)))
            letters.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
    }
    return letters;
}

QString resourceID(const QJsonObject& resource)
{
    return jsonString(resource.value(QStringLiteral("id")));
}

QJsonArray fieldRows(const QList<QJsonObject>& resources)
{
    QJsonArray rows;
    for (const QJsonObject& resource : resources)
        rows.append(resourceFields(resource));
    return rows;
}

namespace {

// The explicit null keeps the column in the row: a missing attribute reads as undefined, and
// QJsonObject drops a key that is given an undefined value.
QJsonValue attributeOrNull(const QJsonObject& attributes, const QString& name)
{
    return attributes.contains(name) ? attributes.value(name) : QJsonValue(QJsonValue::Null);
}

} // namespace

QCoro::Task<QJsonArray> pricePoints(ASCClient client, QString path, QString relationship, std::optional<QString> filter)
{
    const QString today = todayKey(currentTime());
    QString request = path + QStringLiteral("?include=") + relationship + QStringLiteral(",territory&limit=200");
    if (filter)
        request += QStringLiteral("&filter%5Bterritory%5D=") + *filter;
    QCoro::Task<ASCClient::Documents> reading = readAll(client, request, true);
    const ASCClient::Documents documents = co_await reading;

    QHash<QString, QJsonObject> included;
    for (const QJsonObject& resource : documents.included) {
        // Ids are unique only within a type, hence the "type/id" key. If a resource appears more
        // than once, the first one stays.
        const QString key = jsonString(resource.value(QStringLiteral("type"))) + u'/' + resourceID(resource);
        if (!included.contains(key))
            included.insert(key, jsonAttributes(resource));
    }

    QJsonArray rows;
    for (const QJsonObject& price : documents.data) {
        const QJsonObject attributes = jsonAttributes(price);
        const QJsonValue end = attributes.value(QStringLiteral("endDate"));
        // Dates are compared as text, which works only while both sides have the same year-first,
        // zero-padded form. An end of 2025-03-01 is dropped on that day and kept the day before. A
        // price without an end date is open-ended and stays.
        if (end.isString() && end.toString() <= today)
            continue;
        const QString territory = relationshipID(price, QStringLiteral("territory"));
        const QJsonObject place = included.value(QStringLiteral("territories/") + territory);
        // The included type is taken to be the relationship's name plus "s":
        // "subscriptionPricePoint" looks under "subscriptionPricePoints/". If nothing is found
        // there the row still appears, with null price and proceeds.
        const QJsonObject point = included.value(relationship + QStringLiteral("s/") + relationshipID(price, relationship));
        rows.append(QJsonObject{
            {QStringLiteral("territory"), territory},
            {QStringLiteral("currency"), attributeOrNull(place, QStringLiteral("currency"))},
            {QStringLiteral("price"), attributeOrNull(point, QStringLiteral("customerPrice"))},
            {QStringLiteral("proceeds"), attributeOrNull(point, QStringLiteral("proceeds"))},
            {QStringLiteral("start_date"), attributeOrNull(attributes, QStringLiteral("startDate"))},
            {QStringLiteral("end_date"), attributeOrNull(attributes, QStringLiteral("endDate"))},
        });
    }
    co_return rows;
}

} // namespace qf::MCP
