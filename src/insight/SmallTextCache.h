#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace qf {

// Equal texts, without a call into the library for the usual short ones; shared texts compare
// by address.
inline bool sameText(const QString& a, const QString& b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    if (x == y)
        return true;
    if (n > 16)
        return std::memcmp(x, y, std::size_t(n) * sizeof(QChar)) == 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] != y[i])
            return false;
    }
    return true;
}

// A value per text for loops over many rows that repeat few texts (currencies, product types,
// product ids). Texts of up to three characters are packed into a number and found in a short
// list; longer ones (and short ones beyond the first 64) check the last few texts in place before the hash is asked.
template <class Value>
class SmallTextCache
{
public:
    // The value of the text, made by `make(text)` on first sight.
    template <class Make>
    Value get(const QString& text, Make make)
    {
        if (text.size() <= 3) {
            quint64 key = quint64(text.size()) << 48;
            for (qsizetype i = 0; i < text.size(); ++i)
                key |= quint64(text[i].unicode()) << (16 * i);
            for (const auto& [packed, index] : m_short) {
                if (packed == key)
                    return m_values[index];
            }
            if (m_short.size() < kShortLimit)
                return insertShort(key, text, make);
        }
        for (std::size_t i = 0; i < m_recentCount; ++i) {
            if (sameText(m_recent[i].first, text))
                return m_values[m_recent[i].second];
        }
        auto it = m_long.constFind(text);
        if (it == m_long.cend()) {
            m_values.push_back(make(text));
            it = m_long.insert(text, m_values.size() - 1);
        }
        const std::size_t slot = m_recentCount < kRecent ? m_recentCount++ : m_nextSlot++ % kRecent;
        m_recent[slot] = {it.key(), it.value()};
        return m_values[it.value()];
    }

    void clear()
    {
        m_short.clear();
        m_long.clear();
        m_values.clear();
        m_recentCount = 0;
    }

private:
    static constexpr std::size_t kRecent = 8;
    static constexpr std::size_t kShortLimit = 64; // more short texts go to the hash

    template <class Make>
    Value insertShort(quint64 key, const QString& text, Make& make)
    {
        m_values.push_back(make(text));
        m_short.emplace_back(key, m_values.size() - 1);
        return m_values.back();
    }

    std::vector<std::pair<quint64, std::size_t>> m_short;
    QHash<QString, std::size_t> m_long;
    std::vector<Value> m_values;
    std::array<std::pair<QString, std::size_t>, kRecent> m_recent;
    std::size_t m_recentCount = 0;
    std::size_t m_nextSlot = 0;
};

} // namespace qf
