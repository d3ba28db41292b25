#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace qf {

namespace Brain {

// What the App Store shows for one version in one language. An absent field has no source for
// the version and is left out of comparisons; an empty text is a value.
struct Page {
    std::optional<QString> name;
    std::optional<QString> subtitle;
    QString keywords; // entries separated by commas, as stored
    QString description;
    QString promo;
    std::optional<QString> marketing;
    std::optional<QString> support;
    // Asset key → count; absent when the version has no counts on record at all.
    std::optional<QMap<QString, qint64>> assets;

    friend bool operator==(const Page&, const Page&) = default;
};

// Locale identifier → page.
using PageSet = QMap<QString, Page>;

} // namespace Brain

// An App Store category identifier as text: HEALTH_AND_FITNESS reads "Health and Fitness",
// GAMES_ROLE_PLAYING "Games: Role Playing".
QString categoryName(const QString& identifier);

} // namespace qf
