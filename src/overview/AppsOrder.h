#pragma once

#include "insight/PortfolioOverview.h"
#include "overview/PortfolioOrder.h"
#include "platform/Locale.h"

#include <QList>
#include <QString>

#include <unicode/locid.h>

// The apps table's ranking and the texts of its cells.

namespace qf {

// The row's value for a numeric key; names have none.
double sortValue(const PortfolioOverview::AppRow& row, AppRowKey key);

// Ranks the rows: the first key decides, later ones break ties, and rows equal on all keep
// their order. Names compare by code point.
void sortRows(QList<PortfolioOverview::AppRow>& rows, const PortfolioOrder& order);

// The direction a column ranks in on its first click: A to Z for names, largest first else.
Qt::SortOrder firstDirection(AppRowKey key);

// The order after a click on a column's head: the active column turns around, another column
// starts in its first direction. Any tie-breakers are dropped.
PortfolioOrder sortBy(const PortfolioOrder& order, AppRowKey key, Qt::SortOrder first);

// "4.6★ (1,204)", or "–" without a rating.
QString ratingText(const PortfolioOverview::AppRow& row, const icu::Locale& locale = userLocale());

// The country code as regional indicators, which show as its flag.
QString marketFlag(const QString& country);

// "<p>% of proceeds", or "<p>% of first-time downloads".
QString marketShareText(double share, bool byProceeds);

// The apps section's subtitle, naming the previous period when there is one.
QString appsSubtitle(const PortfolioOverview& overview);

} // namespace qf
