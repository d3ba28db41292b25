#pragma once

#include <QList>
#include <Qt>

namespace qf {

// The columns the overview's apps table ranks by.
enum class AppRowKey { name, proceeds, downloads, revenuePerDownload, refunds, ratingSortValue, sessionsSortValue };

// One key of the apps table's order: the first decides, later ones break ties.
struct PortfolioSortKey
{
    AppRowKey key = AppRowKey::proceeds;
    Qt::SortOrder direction = Qt::DescendingOrder;

    friend bool operator==(const PortfolioSortKey&, const PortfolioSortKey&) = default;
};

using PortfolioOrder = QList<PortfolioSortKey>;

// Largest proceeds first.
inline PortfolioOrder defaultPortfolioOrder()
{
    return {PortfolioSortKey{AppRowKey::proceeds, Qt::DescendingOrder}};
}

} // namespace qf
