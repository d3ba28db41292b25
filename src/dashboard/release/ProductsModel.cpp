#include "dashboard/release/ProductsModel.h"

#include "dashboard/release/RevenueSourcesModel.h"
#include "insight/Formatters.h"

namespace qf {

namespace {

const QString kArrow = QStringLiteral(" \u2192 ");
const QString kOfProceeds = QStringLiteral(" of proceeds");
const QString kDash = QStringLiteral("\u2013");

} // namespace

bool showsReleaseProducts(const ReleaseEvent& event)
{
    // Where the sales data starts there is no before window to set the products against.
    return event.products.size() >= 2 && !event.dataStart;
}

ProductsSectionModel releaseProductsModel(const ReleaseEvent& event, const QString& base, const icu::Locale& locale)
{
    const bool dailyAverages = event.afterDays < event.windowDays;
    ProductsSectionModel model;
    model.subtitle = dailyAverages ? QStringLiteral("Daily averages, before \u2192 after")
                                   : QStringLiteral("Period totals, before \u2192 after");
    model.info = QStringLiteral("Units sold and money earned per product, best seller after the release first; "
                                "products on sale that sold nothing show 0. Refunds are subtracted.");
    double beforeSum = 0;
    double afterSum = 0;
    bool beforeWhole = true;
    bool afterWhole = true;
    for (const BeforeAfter<ProductSales>& pair : event.products) {
        beforeSum += pair.before.proceeds > 0 ? pair.before.proceeds : 0;
        afterSum += pair.after.proceeds > 0 ? pair.after.proceeds : 0;
        beforeWhole = beforeWhole && !pair.before.leavesOut;
        afterWhole = afterWhole && !pair.after.leavesOut;
    }
    const auto before = [&](double value) { return dailyAverages ? perWindowDay(value, event.windowDays) : value; };
    const auto after = [&](double value) { return dailyAverages ? perWindowDay(value, event.afterDays) : value; };
    // Money that leaves unconverted sales out is no figure for the product, nor a share of a whole.
    const auto money = [&](const ProductSales& sales, double value) {
        return sales.leavesOut ? kDash : moneyText(value, base, locale);
    };
    const auto share = [&](const ProductSales& sales, double sum, bool whole) {
        return whole ? proceedsShare(sales.proceeds, sum, locale) : kDash;
    };
    for (const BeforeAfter<ProductSales>& pair : event.products) {
        ProductRowTexts row;
        row.name = pair.after.name;
        row.kind = rawValue(pair.after.source);
        const auto [unitsBefore, unitsAfter] =
            decimalPair(before(double(pair.before.units)), after(double(pair.after.units)), locale);
        row.units = unitsBefore + kArrow + unitsAfter + QStringLiteral(" sold");
        row.money =
            money(pair.before, before(pair.before.proceeds)) + kArrow + money(pair.after, after(pair.after.proceeds));
        // Shares stay those of the window totals: dividing both sides by the days changes none.
        row.shares = share(pair.before, beforeSum, beforeWhole) + kArrow + share(pair.after, afterSum, afterWhole) +
                     kOfProceeds;
        model.rows.append(row);
    }
    return model;
}

ProductsSectionModel allProductsModel(const AppProducts& products, const QString& base, const icu::Locale& locale)
{
    ProductsSectionModel model;
    model.subtitle = QStringLiteral("Last 12 months, all releases");
    model.info = QStringLiteral("Everything the app sold since ") + screenDate(products.since, currentTime(), locale) +
                 QStringLiteral(", best seller first; products on sale that sold nothing show 0. Units are net of "
                                "refunds.");
    double sum = 0;
    bool whole = true;
    for (const ProductSales& product : products.list) {
        sum += product.proceeds > 0 ? product.proceeds : 0;
        whole = whole && !product.leavesOut;
    }
    for (const ProductSales& product : products.list) {
        ProductRowTexts row;
        row.name = product.name;
        row.kind = rawValue(product.source);
        row.units = groupedWholeNumber(product.units, locale) + QStringLiteral(" sold");
        row.refunds = product.refunds >= 1 ? groupedWholeNumber(product.refunds, locale) + QStringLiteral(" refunded")
                                           : QString();
        // Money that leaves unconverted sales out is no figure for the product, nor a share of a whole.
        row.money = product.leavesOut ? kDash : moneyText(product.proceeds, base, locale);
        if (sum > 0 && whole)
            row.shares = proceedsShare(product.proceeds, sum, locale) + kOfProceeds;
        model.rows.append(row);
    }
    model.leftOut = leftOutSalesLine(products.unconverted);
    return model;
}

} // namespace qf
