#include "fx/RateTable.h"

#include "store/DayKey.h"

namespace qf::FX {

namespace {

template <class Row>
void add(RateTable& table, const Row& row)
{
    if (row.base == table.base)
        table.rates[row.quote].insert(row.day, row.rate);
}

} // namespace

RateTable table(const QString& base, const std::vector<std::shared_ptr<FXRate>>& rows)
{
    RateTable result{base, {}};
    for (const std::shared_ptr<FXRate>& row : rows) {
        if (row)
            add(result, *row);
    }
    return result;
}

RateTable table(const QString& base, const std::vector<FXRate>& rows)
{
    RateTable result{base, {}};
    for (const FXRate& row : rows)
        add(result, row);
    return result;
}

std::optional<double> convert(double amount, const QString& currency, const QString& day, const RateTable& table)
{
    const QString code = currency.trimmed().toUpper();
    if (code == table.base)
        return amount;
    if (amount == 0)
        return amount;
    const auto quote = table.rates.constFind(code);
    if (quote == table.rates.cend())
        return std::nullopt;

    const qint64 start = dayNumber(day);
    if (start == kInvalidDayNumber)
        return std::nullopt;
    // Rates are published on working days only, so an amount of a weekend or holiday takes the
    // latest rate before it; a rate from ten or more days earlier is too old to trust.
    for (int offset = 0; offset < kLookBackDays; ++offset) {
        const auto rate = quote->constFind(shiftDay(day, -offset));
        if (rate != quote->cend() && *rate > 0)
            return amount / *rate;
    }
    return std::nullopt;
}

} // namespace qf::FX
