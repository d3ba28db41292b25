/*
 * Ranks the rows of the apps table and words some of its texts. sortRows() goes through the
 * order's keys for a pair of rows and asks compareBy(), which compares names itself and takes the
 * other values from sortValue(). sortBy() works out the order that follows a click on a head.
 * Nothing here keeps state between calls.
 */
#include "overview/AppsOrder.h"

#include "insight/Formatters.h"

#include <algorithm>

namespace qf {
namespace {

// -1, 0 or 1 as the rows compare under one key, smallest first.
int compareBy(const PortfolioOverview::AppRow& a, const PortfolioOverview::AppRow& b, AppRowKey key)
{
    if (key == AppRowKey::name) {
        // UTF-16 units would put characters beyond the basic plane before U+E000…U+FFFF.
        const QList<uint> left = a.name.toUcs4();
        const QList<uint> right = b.name.toUcs4();
        if (std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end()))
            return -1;
        // Not smaller, so the name is either equal or larger.
        return left == right ? 0 : 1;
    }
    const double x = sortValue(a, key);
    const double y = sortValue(b, key);
    return x < y ? -1 : (y < x ? 1 : 0);
}

} // namespace

double sortValue(const PortfolioOverview::AppRow& row, AppRowKey key)
{
    switch (key) {
    case AppRowKey::name:
        // compareBy() deals with names before it asks for a value, so this 0 ranks nothing there.
        return 0;
    // A row whose proceeds leave unconverted sales out ranks by its converted part; the table
    // marks what it leaves out.
    case AppRowKey::proceeds:
        return row.proceeds;
    case AppRowKey::downloads:
        return double(row.downloads);
    case AppRowKey::revenuePerDownload:
        return row.revenuePerDownload();
    case AppRowKey::refunds:
        return row.refunds;
    case AppRowKey::ratingSortValue:
        return row.ratingSortValue();
    case AppRowKey::sessionsSortValue:
        return row.sessionsSortValue();
    }
    return 0;
}

void sortRows(QList<PortfolioOverview::AppRow>& rows, const PortfolioOrder& order)
{
    // The direction turns the sign of a comparison rather than the finished list, so tied rows
    // keep their incoming order in a descending ranking too.
    std::stable_sort(rows.begin(), rows.end(), [&order](const auto& a, const auto& b) {
        for (const PortfolioSortKey& sortKey : order) {
            const int c = compareBy(a, b, sortKey.key);
            if (c != 0)
                return sortKey.direction == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        // Rows equal on all keys must compare as false both ways, which the sort requires.
        return false;
    });
}

Qt::SortOrder firstDirection(AppRowKey key)
{
    return key == AppRowKey::name ? Qt::AscendingOrder : Qt::DescendingOrder;
}

PortfolioOrder sortBy(const PortfolioOrder& order, AppRowKey key, Qt::SortOrder first)
{
    if (!order.isEmpty() && order.first().key == key) {
        // Proceeds descending becomes Proceeds ascending, and the next click turns it back; the
        // argument first plays no part here.
        const Qt::SortOrder turned =
            order.first().direction == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        return {PortfolioSortKey{key, turned}};
    }
    return {PortfolioSortKey{key, first}};
}

QString ratingText(const PortfolioOverview::AppRow& row, const icu::Locale& locale)
{
    if (!row.rating)
        return QStringLiteral("–");
    return oneDecimal(*row.rating, locale) + QStringLiteral("★ (") + groupedWholeNumber(row.ratingCount, locale) +
           u')';
}

QString marketFlag(const QString& country)
{
    QString flag;
    for (const uint scalar : country.toUpper().toUcs4()) {
        // "de" is upper-cased first, then 'D' (68) becomes 127465, U+1F1E9, and 'E' (69) becomes
        // U+1F1EA.
        const uint shifted = scalar + 127397;
        // What lands past the last code point is no character at all.
        if (shifted > 0x10FFFF)
            continue;
        const char32_t code = shifted;
        flag += QString::fromUcs4(&code, 1);
    }
    return flag;
}

QString marketShareText(double share, bool byProceeds)
{
    // The share is a fraction: 0.256 becomes 25.6 and shows as "26%".
    const QString percent = QString::number(qint64(roundHalfAway(share * 100))) + u'%';
    return percent + (byProceeds ? QStringLiteral(" of proceeds") : QStringLiteral(" of first-time downloads"));
}

QString appsSubtitle(const PortfolioOverview& overview)
{
    const QString rest = QStringLiteral("Click a column to rank by it, a row to open the app");
    if (!overview.previous)
        return rest;
    return QStringLiteral("Changes under each number are vs ") + overview.previous->label + QStringLiteral(". ") + rest;
}

} // namespace qf
