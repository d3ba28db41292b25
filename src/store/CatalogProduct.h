#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace qf {

// One product on sale of an app; kept as a list inside the app's row.
struct CatalogProduct {
    QString id;
    QString name;
    bool subscription = false;

    QJsonObject toJson() const;
    // Needs "id" and "name" as strings and "subscription" as a boolean; other keys are ignored.
    static std::optional<CatalogProduct> fromJson(const QJsonValue& value);

    friend bool operator==(const CatalogProduct&, const CatalogProduct&) = default;
};

size_t qHash(const CatalogProduct& product, size_t seed = 0) noexcept;

// The list as stored in its column: a compact JSON array.
QByteArray encodeCatalog(const QList<CatalogProduct>& products);
// Fails (nothing) when the text is not an array or any element fails to decode.
std::optional<QList<CatalogProduct>> decodeCatalog(const QByteArray& json);

} // namespace qf
