#pragma once

#include "store/ReportEntities.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace qf::FX {

// Cached exchange rates for one base currency, ready for converting amounts.
struct RateTable
{
    QString base; // exactly as passed to table()
    // quote code -> day key -> units of the quote that one unit of `base` buys
    QHash<QString, QHash<QString, double>> rates;
};

// The rows whose base equals `base` exactly; a later row for the same quote and day wins.
RateTable table(const QString& base, const std::vector<std::shared_ptr<FXRate>>& rows);
RateTable table(const QString& base, const std::vector<FXRate>& rows);

// How many days, the amount's own day included, a rate may lag behind the amount.
inline constexpr int kLookBackDays = 10;

// `amount` in `currency` (trimmed and upper-cased here) on `day`, in the table's base currency;
// nothing when no positive rate is known on that day or the nine days before it. An amount
// already in the base currency, or of zero, comes back unchanged without a rate.
std::optional<double> convert(double amount, const QString& currency, const QString& day, const RateTable& table);

} // namespace qf::FX
