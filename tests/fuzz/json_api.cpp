// One JSON:API page as getPage reads it, then the field readers over every resource it gives.
// A "Z" date that reads gives its own text back.
#include "FuzzSupport.h"

#include "connect/ASCClient.h"
#include "connect/JsonReaders.h"

#include <QJsonArray>

namespace {

// Takes any JSON value, since attributes can hold any type. A value that isn't a date is fine; one
// that reads as a date has to be valid and in UTC.
void readValue(const QJsonValue& value)
{
    qf::jsonString(value);
    if (const std::optional<QDateTime> date = qf::isoDate(value)) {
        QF_FUZZ_CHECK(date->isValid() && date->timeSpec() == Qt::UTC);
        const QString text = value.toString();
        // Only "Z" texts are compared: a time given with another offset would be written
        // differently once in UTC.
        if (text.endsWith(u'Z'))
            QF_FUZZ_CHECK(date->toString(Qt::ISODate) == text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QList<QJsonObject> resources;
    try {
        resources = qf::pageData(qf::fuzz::bytes(data, size));
    } catch (const qf::ResponseFormatError&) {
        // A refused page is a normal outcome. Any other exception escapes and fails the run.
        return 0;
    }
    for (const QJsonObject& resource : std::as_const(resources)) {
        readValue(resource.value(QLatin1String("id")));
        readValue(resource.value(QLatin1String("type")));
        const QJsonObject attributes = qf::jsonAttributes(resource);
        for (auto it = attributes.begin(); it != attributes.end(); ++it) {
            readValue(it.value());
            if (it.value().isArray()) {
                for (const QJsonValue& element : it.value().toArray())
                    readValue(element);
            }
        }
        const QJsonValue relationships = resource.value(QLatin1String("relationships"));
        // A value that isn't an object gives no keys, so the loop is skipped.
        for (const QString& name : relationships.toObject().keys()) {
            // The ID has to be the same whether it is looked up from the resource or from its
            // relationships.
            const QString id = qf::relationshipID(resource, name);
            QF_FUZZ_CHECK(id == qf::linkedID(name, relationships));
        }
        // Asked for even when the resource has no such relationship.
        qf::relationshipID(resource, u"app");
    }
    return 0;
}
