#include "dashboard/release/ProductsModel.h"

#include "dashboard/release/RevenueSourcesModel.h"
#include "insight/DaySeries.h"
#include "insight/FigureNotes.h"
#include "insight/Formatters.h"

#include <algorithm>

namespace qf {

namespace {

const QString kArrow = QStringLiteral(" \u2192 ");
const QString kOfProceeds = QStringLiteral(" of proceeds");
const QString kDash = QStringLiteral("\u2013");

// Adds the codes `into` lacks, keeping it in plain text order.
void addCodes(QStringList& into, const QStringList& codes)
{
    for (const QString& code : codes) {
        if (!into.contains(code))
            into.append(code);
    }
    std::sort(into.begin(), into.end(), [](const QString& a, const QString& b) { return plainTextLess(a, b); });
}

// The mark under money that leaves sales in these currencies out, as the apps table marks it.
QString leftOutMark(const QStringList& codes)
{
    return codes.isEmpty() ? QString() : leavesOutNote(codes);
}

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
    QStringList leftOut;
    for (const BeforeAfter<ProductSales>& pair : event.products) {
        beforeSum += pair.before.proceeds > 0 ? pair.before.proceeds : 0;
        afterSum += pair.after.proceeds > 0 ? pair.after.proceeds : 0;
        addCodes(leftOut, pair.before.unconverted);
        addCodes(leftOut, pair.after.unconverted);
    }
    const auto before = [&](double value) { return dailyAverages ? perWindowDay(value, event.windowDays) : value; };
    const auto after = [&](double value) { return dailyAverages ? perWindowDay(value, event.afterDays) : value; };
    // Money that leaves unconverted sales out shows its converted part, marked, and its share is
    // of the converted proceeds, which the section's line says leave sales out; "–" only when
    // nothing of it converted.
    const auto money = [&](const ProductSales& sales, double value) {
        return sales.noneConverted() ? kDash : moneyText(value, base, locale);
    };
    const auto share = [&](const ProductSales& sales, double sum) {
        return sales.noneConverted() ? kDash : proceedsShare(sales.proceeds, sum, locale);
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
        QStringList codes = pair.before.unconverted;
        addCodes(codes, pair.after.unconverted);
        row.leftOut = leftOutMark(codes);
        // Shares stay those of the window totals: dividing both sides by the days changes none.
        row.shares = share(pair.before, beforeSum) + kArrow + share(pair.after, afterSum) + kOfProceeds;
        model.rows.append(row);
    }
    model.leftOut = leftOutSalesLine(leftOut);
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
    for (const ProductSales& product : products.list)
        sum += product.proceeds > 0 ? product.proceeds : 0;
    for (const ProductSales& product : products.list) {
        ProductRowTexts row;
        row.name = product.name;
        row.kind = rawValue(product.source);
        row.units = groupedWholeNumber(product.units, locale) + QStringLiteral(" sold");
        row.refunds = product.refunds >= 1 ? groupedWholeNumber(product.refunds, locale) + QStringLiteral(" refunded")
                                           : QString();
        row.money = product.noneConverted() ? kDash : moneyText(product.proceeds, base, locale);
        row.leftOut = leftOutMark(product.unconverted);
        // Of the converted proceeds, as around a release.
        if (sum > 0)
            row.shares = (product.noneConverted() ? kDash : proceedsShare(product.proceeds, sum, locale)) + kOfProceeds;
        model.rows.append(row);
    }
    model.leftOut = leftOutSalesLine(products.unconverted);
    return model;
}

} // namespace qf
