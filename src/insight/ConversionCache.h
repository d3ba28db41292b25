#pragma once

#include "fx/RateTable.h"
#include "insight/SmallTextCache.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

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

private:
    // The rate found for each day, by day number; looked up once per day.
    class RatesByDay
    {
    public:
        // 0 when no rate is found within the look-back.
        double rate(qint64 day, const QHash<QString, double>& quotes);

    private:
        double* slot(qint64 day);

        qint64 m_origin = 0;
        std::vector<double> m_dense; // NaN: not looked up yet
        std::unordered_map<qint64, double> m_far; // days too far from the others for m_dense
    };

    struct Currency {
        QString code;
        bool isBase = false;
        const QHash<QString, double>* quotes = nullptr;
        RatesByDay rates;
    };

    Currency& currency(const QString& text);

    const FX::RateTable* m_table;
    SmallTextCache<std::size_t> m_indexOfText;
    std::vector<Currency> m_currencies;
};

} // namespace qf
