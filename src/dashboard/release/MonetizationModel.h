#pragma once

#include "dashboard/release/ProductsModel.h"
#include "dashboard/release/ReleaseCards.h"
#include "dashboard/release/RevenueSourcesModel.h"
#include "derived/Derived.h"
#include "insight/InsightTypes.h"
#include "platform/Locale.h"
#include "store/Entities.h"

#include <QList>
#include <QString>

#include <optional>

#include <unicode/locid.h>

// What the Monetization tab of a release shows, as texts and the presence of each section,
// without widgets.

namespace qf {

// Whether the tab shows only the free-app state: the stored app is known to sell nothing, the
// release earned exactly nothing (or has no money figures) and no sale lacked a rate. An app
// missing from the stored ones, or whose flag was never learned, shows the sections.
bool showsFreeAppState(const Rows<TrackedApp>& apps, const ReleaseEvent& event);

// "Revenue per install": present only with proceeds; a dash and why without installs in either
// window. Amounts in base.
std::optional<ReleaseCard> revenuePerInstallCard(const ReleaseEvent& event, const QString& base,
                                                 const icu::Locale& locale = userLocale());

// The card grid's cards: the money cards, then revenue per install.
QList<ReleaseCard> monetizationCardModels(const ReleaseEvent& event, const QString& base,
                                          const icu::Locale& locale = userLocale());

// The sections in their order; each optional one is absent when it is not shown.
struct MonetizationModel
{
    QString compared; // "<version> · Compared: <windows>"
    QList<ReleaseCard> cards;
    std::optional<Channels> channels;
    std::optional<RevenueSourcesModel> revenueSources;
    std::optional<ProductsSectionModel> releaseProducts;
    bool noLiveDays = false;      // no proceeds and no currency without a rate
    bool productsPending = false; // the sentence that replaces the twelve-month list
    std::optional<ProductsSectionModel> allProducts;
};

MonetizationModel monetizationModel(const ReleaseEvent& event, const Derived& d,
                                    const icu::Locale& locale = userLocale());

} // namespace qf
