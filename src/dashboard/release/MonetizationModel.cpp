#include "dashboard/release/MonetizationModel.h"

#include "insight/Formatters.h"
#include "insight/ReleaseTexts.h"

#include <algorithm>

namespace qf {

bool showsFreeAppState(const Rows<TrackedApp>& apps, const ReleaseEvent& event)
{
    const auto app = std::find_if(apps.begin(), apps.end(),
                                  [&](const std::shared_ptr<TrackedApp>& a) { return a->appleID == event.appleID; });
    if (app == apps.end() || (*app)->monetized != false)
        return false;
    // A value that is no number is not a zero: something was sold, only it cannot be told.
    const bool earnedNothing = !event.proceeds || (event.proceeds->before == 0 && event.proceeds->after == 0);
    return earnedNothing && event.unconverted.isEmpty();
}

std::optional<ReleaseCard> revenuePerInstallCard(const ReleaseEvent& event, const QString& base,
                                                 const icu::Locale& locale)
{
    if (!event.proceeds)
        return std::nullopt;
    ReleaseCard card;
    card.title = QStringLiteral("Revenue per install");
    card.symbol = Symbol::receipt;
    card.explanation = proceedsPerDownloadLine(event, base, locale);
    if (event.installs.before <= 0 || event.installs.after <= 0) {
        card.reason = QStringLiteral("No analytics for these days");
        return card;
    }
    // Money a day times the window's days, shared among the window's installs.
    const double before = event.proceeds->before * event.windowDays / double(event.installs.before);
    const double after = event.proceeds->after * event.afterDays / double(event.installs.after);
    card.value = moneyText(after, base, locale);
    card.badge = moneyChangeBadge(QStringLiteral("New revenue"), false, base, before, after, locale);
    // Part of the money over all the installs: the figure says what it leaves out.
    if (!event.unconverted.isEmpty())
        card.note = moneyNote(*event.proceeds, event.unconverted);
    return card;
}

QList<ReleaseCard> monetizationCardModels(const ReleaseEvent& event, const QString& base, const icu::Locale& locale)
{
    QList<ReleaseCard> cards = moneyCardModels(event, base, locale);
    if (std::optional<ReleaseCard> perInstall = revenuePerInstallCard(event, base, locale))
        cards.append(*perInstall);
    return cards;
}

MonetizationModel monetizationModel(const ReleaseEvent& event, const Derived& d, const icu::Locale& locale)
{
    MonetizationModel model;
    model.compared = event.version + QStringLiteral(" \u00b7 ") + comparedText(event, locale);
    model.cards = monetizationCardModels(event, d.base, locale);
    if (const auto channels = d.channels.constFind(event.id); channels != d.channels.cend())
        model.channels = *channels;
    if (showsRevenueSources(event))
        model.revenueSources = revenueSourcesModel(event, d.base, locale);
    if (showsReleaseProducts(event))
        model.releaseProducts = releaseProductsModel(event, d.base, locale);
    model.noLiveDays = !event.proceeds && event.unconverted.isEmpty();
    // Sales stored before products were recorded would make the list look short, so it waits.
    model.productsPending = d.productsPending;
    if (!d.productsPending) {
        if (const auto products = d.products.constFind(event.appleID);
            products != d.products.cend() && !products->list.isEmpty())
            model.allProducts = allProductsModel(*products, d.base, locale);
    }
    return model;
}

} // namespace qf
