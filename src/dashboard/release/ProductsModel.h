#pragma once

#include "derived/Derived.h"
#include "insight/InsightTypes.h"
#include "platform/Locale.h"

#include <QList>
#include <QString>

#include <optional>

#include <unicode/locid.h>

// What the two product lists of the Monetization tab show, without widgets: units, money and
// shares per product around the picked release, and over the app's last twelve months.

namespace qf {

struct ProductRowTexts
{
    QString name;
    QString kind;                  // the kind of sale's title
    QString units;                 // "0.4 → 1.5 sold" or "12 sold"
    std::optional<QString> refunds; // twelve months only: "3 refunded", or empty (the cell stays)
    QString money;
    QString leftOut; // under the money: "leaves out TWD" when it leaves sales out, else empty
    QString shares; // "12% → 40% of proceeds"; twelve months "40% of proceeds" or empty

    friend bool operator==(const ProductRowTexts&, const ProductRowTexts&) = default;
};

struct ProductsSectionModel
{
    QString subtitle; // after the "· "
    QString info;
    QList<ProductRowTexts> rows;
    std::optional<QString> leftOut;
};

// Whether the tab lists the products around the release: at least two of them.
bool showsReleaseProducts(const ReleaseEvent& event);

// Around the release, in the event's order; per day when the after window is the shorter one.
// Amounts in base, the currency the derived data was computed in.
ProductsSectionModel releaseProductsModel(const ReleaseEvent& event, const QString& base,
                                          const icu::Locale& locale = userLocale());

// Over the last twelve months, in list order.
ProductsSectionModel allProductsModel(const AppProducts& products, const QString& base,
                                      const icu::Locale& locale = userLocale());

} // namespace qf
