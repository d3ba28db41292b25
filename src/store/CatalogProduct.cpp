/*
 * Turns products into JSON objects and lists into one compact array, and back. Decoding is strict:
 * one bad element rejects the whole list, so a caller never gets a silently shortened one.
 * toJson() and fromJson() must agree on the three keys, or stored lists no longer decode.
 */
#include "store/CatalogProduct.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>

namespace qf {

QJsonObject CatalogProduct::toJson() const
{
    return QJsonObject{{"id", id}, {"name", name}, {"subscription", subscription}};
}

std::optional<CatalogProduct> CatalogProduct::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue subscription = object.value(QLatin1String("subscription"));
    // Types are checked first because Qt converts a wrong type to an empty string or false, which
    // would pass for real values.
    if (!id.isString() || !name.isString() || !subscription.isBool())
        return std::nullopt;
    return CatalogProduct{id.toString(), name.toString(), subscription.toBool()};
}

size_t qHash(const CatalogProduct& product, size_t seed) noexcept
{
    // Covers the same fields as ==, so equal products hash alike.
    return qHashMulti(seed, product.id, product.name, product.subscription);
}

QByteArray encodeCatalog(const QList<CatalogProduct>& products)
{
    QJsonArray array;
    for (const CatalogProduct& product : products)
        array.append(product.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<CatalogProduct>> decodeCatalog(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // An empty array is a valid empty list; empty text is a parse error and gives nullopt.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<CatalogProduct> products;
    for (const QJsonValue& element : document.array()) {
        auto product = CatalogProduct::fromJson(element);
        if (!product)
            return std::nullopt;
        products.append(std::move(*product));
    }
    return products;
}

} // namespace qf
