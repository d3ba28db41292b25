/*
 * Resolves each currency text to an entry once and keeps in that entry the rate found for each
 * day. A day not yet known goes to lookUp, which searches the quotes backwards and stores the
 * result, 0 included, so a day without a rate is not searched again. Entries point into the rate
 * table and copy its quotes on first use, so the table must outlive the cache and stay unchanged.
 */
#include "insight/ConversionCache.h"

#include "insight/DaySeries.h"

#include <algorithm>
#include <limits>

namespace qf {

namespace {

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
// Days a dense run may span (about 2,700 years); beyond it days go to the map.
constexpr qint64 kDenseLimit = qint64(1) << 20;
constexpr qint64 kSlack = 512;

} // namespace

ConversionCache::ConversionCache(const FX::RateTable* table)
    : m_table(table)
{
}

// Finds the day's place in the dense run, growing the run if needed, or gives null when the day
// belongs in m_far. Growing moves the storage, so a returned pointer holds only until the next
// call.
double* ConversionCache::RatesByDay::slot(qint64 day)
{
    // This bound also keeps the day arithmetic below from overflowing.
    if (day < -kDenseLimit * 1024 || day > kDenseLimit * 1024)
        return nullptr;
    if (m_dense.empty()) {
        // A first day of 1,000 makes the run cover days 488 to 1,511.
        m_origin = day - kSlack;
        m_dense.assign(std::size_t(2 * kSlack), kUnknown);
    }
    const qint64 end = m_origin + qint64(m_dense.size());
    if (day >= m_origin && day < end)
        return &m_dense[std::size_t(day - m_origin)];
    const qint64 origin = std::min(m_origin, day - kSlack);
    const qint64 newEnd = std::max(end, day + kSlack);
    if (newEnd - origin > kDenseLimit)
        return nullptr;
    std::vector<double> grown(std::size_t(newEnd - origin), kUnknown);
    std::copy(m_dense.begin(), m_dense.end(), grown.begin() + (m_origin - origin));
    m_dense = std::move(grown);
    m_origin = origin;
    return &m_dense[std::size_t(day - m_origin)];
}

double ConversionCache::RatesByDay::lookUp(qint64 day, const QHash<QString, double>& quotes)
{
    double* cached = slot(day);
    if (!cached) {
        const auto it = m_far.find(day);
        if (it != m_far.end())
            return it->second;
    }

    if (!m_quotesRead) {
        m_quotes.reserve(std::size_t(quotes.size()));
        for (auto it = quotes.cbegin(); it != quotes.cend(); ++it) {
            if (const std::optional<qint64> quoteDay = canonicalDayNumber(it.key()))
                m_quotes.emplace_back(*quoteDay, it.value());
        }
        std::sort(m_quotes.begin(), m_quotes.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        m_quotesRead = true;
    }
    // The latest positive quote of the day or the days before it within the look-back.
    double found = 0;
    auto it = std::upper_bound(m_quotes.begin(), m_quotes.end(), day,
                               [](qint64 wanted, const auto& quote) { return wanted < quote.first; });
    while (it != m_quotes.begin()) {
        --it;
        qint64 lag = 0;
        if (__builtin_sub_overflow(day, it->first, &lag) || lag >= FX::kLookBackDays)
            break;
        // A zero or negative quote is passed over and the search goes on to older ones.
        if (it->second > 0) {
            found = it->second;
            break;
        }
    }
    if (cached)
        *cached = found;
    else
        m_far.emplace(day, found);
    return found;
}

// "usd" and " USD" get separate entries, each with its own rates, but share one codeIndex.
std::size_t ConversionCache::add(const QString& text)
{
    Currency entry;
    entry.code = text.trimmed().toUpper();
    auto code = m_indexOfCode.constFind(entry.code);
    if (code == m_indexOfCode.cend()) {
        code = m_indexOfCode.insert(entry.code, std::size_t(m_codes.size()));
        m_codes.append(entry.code);
    }
    entry.codeIndex = code.value();
    if (m_table) {
        entry.isBase = entry.code == m_table->base;
        const auto quote = m_table->rates.constFind(entry.code);
        if (quote != m_table->rates.cend())
            entry.quotes = &quote.value();
    }
    m_currencies.push_back(std::move(entry));
    return m_currencies.size() - 1;
}

// The reference holds only until a new currency text is added, which can move m_currencies.
const QString& ConversionCache::code(const QString& text)
{
    return m_currencies[indexOf(text)].code;
}

std::optional<double> ConversionCache::convert(double amount, const QString& text, qint64 day)
{
    return convertAt(amount, indexOf(text), day);
}

} // namespace qf
