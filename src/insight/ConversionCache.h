#pragma once

#include "fx/RateTable.h"
#include "insight/SmallTextCache.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qf {

// FX::convert for many amounts of few currencies and days: each currency text is trimmed and
// upper-cased once and each (currency, day) looks back for its rate once. Gives exactly what
// FX::convert gives for a canonical day key.
class ConversionCache
{
public:
    // Without a table nothing converts, not even the base currency.
    explicit ConversionCache(const FX::RateTable* table);

    std::optional<double> convert(double amount, const QString& currency, qint64 day);
    // The currency as the unconverted lists name it: trimmed and upper-cased.
    const QString& code(const QString& currency);

    // For loops over many rows: a currency text's index once, then conversions by index.
    std::size_t indexOf(const QString& currency)
    {
        return m_indexOfText.get(currency, [this](const QString& text) { return add(text); });
    }
    std::optional<double> convertAt(double amount, std::size_t currency, qint64 day);
    // Currency texts with the same code share its index; codes are numbered from 0 as met.
    std::size_t codeIndex(std::size_t currency) const { return m_currencies[currency].codeIndex; }
    const QStringList& codes() const { return m_codes; }

private:
    // The rate found for each day, by day number; looked up once per day in the quotes, which
    // are read into day order on first use.
    class RatesByDay
    {
    public:
        // 0 when no rate is found within the look-back.
        double rate(qint64 day, const QHash<QString, double>& quotes)
        {
            const quint64 offset = quint64(day) - quint64(m_origin);
            if (offset < m_dense.size() && !std::isnan(m_dense[offset]))
                return m_dense[offset];
            return lookUp(day, quotes);
        }

    private:
        double lookUp(qint64 day, const QHash<QString, double>& quotes);
        double* slot(qint64 day);

        qint64 m_origin = 0;
        std::vector<double> m_dense; // NaN: not looked up yet
        std::unordered_map<qint64, double> m_far; // days too far from the others for m_dense
        // The quotes by day number, ascending; only keys written as a day key is written can be
        // met, since the look-back builds its keys from day numbers.
        std::vector<std::pair<qint64, double>> m_quotes;
        bool m_quotesRead = false;
    };

    struct Currency {
        QString code;
        std::size_t codeIndex = 0;
        bool isBase = false;
        const QHash<QString, double>* quotes = nullptr;
        // The rate of the day asked last: rows come by day, so most rows ask for it again.
        qint64 lastDay = std::numeric_limits<qint64>::min();
        double lastRate = 0;
        RatesByDay rates;
    };

    std::size_t add(const QString& text);

    const FX::RateTable* m_table;
    SmallTextCache<std::size_t> m_indexOfText;
    std::vector<Currency> m_currencies;
    QHash<QString, std::size_t> m_indexOfCode;
    QStringList m_codes;
};

inline std::optional<double> ConversionCache::convertAt(double amount, std::size_t currency, qint64 day)
{
    if (!m_table)
        return std::nullopt;
    Currency& entry = m_currencies[currency];
    if (entry.isBase || amount == 0)
        return amount;
    if (!entry.quotes)
        return std::nullopt;
    if (entry.lastDay != day) {
        entry.lastRate = entry.rates.rate(day, *entry.quotes);
        entry.lastDay = day;
    }
    const double rate = entry.lastRate;
    if (rate > 0)
        return amount / rate;
    return std::nullopt;
}

} // namespace qf
