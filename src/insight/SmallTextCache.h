#pragma once

#include "insight/DaySeries.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace qf {

// Where a text's characters are stored; null for a null text. Unlike constData(), costs no
// test in loops that compare texts by storage.
inline const void* storageOf(const QString& text)
{
    return text.data_ptr().data();
}

// Equal texts, without a call into the library for the usual short ones; shared texts compare
// by address.
inline bool sameText(const QString& a, const QString& b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    if (storageOf(a) == storageOf(b))
        return true;
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    if (n > 16)
        return std::memcmp(x, y, std::size_t(n) * sizeof(QChar)) == 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] != y[i])
            return false;
    }
    return true;
}

// A value per text for loops over many rows that repeat few texts (currencies, product types,
// product ids). Texts of up to three characters are packed into a number and found in a small
// open-addressed table; longer ones (and short ones beyond the first 64) check the last few
// texts in place before the hash is asked.
template <class Value>
class SmallTextCache
{
public:
    // The value of the text, made by `make(text)` on first sight.
    template <class Make>
    Value get(const QString& text, Make make)
    {
        const qsizetype n = text.size();
        if (n <= 3) {
            // The top bit keeps even the empty text apart from an empty slot.
            const char16_t* c = reinterpret_cast<const char16_t*>(text.constData());
            const quint64 key = (quint64(1) << 63) | (quint64(n) << 48) | (n > 0 ? quint64(c[0]) : 0) |
                                (n > 1 ? quint64(c[1]) << 16 : 0) | (n > 2 ? quint64(c[2]) << 32 : 0);
            std::size_t slot = std::size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - kShortBits));
            while (m_short[slot].key != 0) {
                if (m_short[slot].key == key)
                    return m_values[m_short[slot].index];
                slot = (slot + 1) & (kShortSlots - 1);
            }
            if (m_shortCount < kShortLimit) {
                m_values.push_back(make(text));
                m_short[slot] = {key, m_values.size() - 1};
                ++m_shortCount;
                return m_values.back();
            }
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
        m_short.fill(ShortSlot{});
        m_shortCount = 0;
        m_long.clear();
        m_values.clear();
        m_recentCount = 0;
    }

private:
    static constexpr std::size_t kRecent = 8;
    static constexpr int kShortBits = 7;
    static constexpr std::size_t kShortSlots = std::size_t(1) << kShortBits;
    static constexpr std::size_t kShortLimit = kShortSlots / 2; // more short texts go to the hash

    struct ShortSlot {
        quint64 key = 0; // 0: empty
        std::size_t index = 0;
    };

    std::array<ShortSlot, kShortSlots> m_short{};
    std::size_t m_shortCount = 0;
    QHash<QString, std::size_t> m_long;
    std::vector<Value> m_values;
    std::array<std::pair<QString, std::size_t>, kRecent> m_recent;
    std::size_t m_recentCount = 0;
    std::size_t m_nextSlot = 0;
};

// A SmallTextCache fronted by slots keyed by a text's storage address, so that a text whose
// storage is shared (the store hands out one storage per repeated text) is found without reading
// its characters. A text with storage of its own goes straight to its characters and leaves the
// slots to the shared ones. Only for texts that stay alive and unchanged while the cache is in
// use (the rows of one call), since an address must stand for one text throughout.
template <class Value>
class StoredTextCache
{
public:
    template <class Make>
    Value get(const QString& text, Make make)
    {
        Slot* slot = nullptr;
        const auto address = reinterpret_cast<quintptr>(text.constData());
        if (!text.isDetached()) {
            slot = &m_slots[((address >> 4) ^ (address >> 12)) & (kSlots - 1)];
            if (slot->address == address && slot->size == text.size())
                return slot->value;
        }
        const Value value = m_texts.get(text, make);
        if (slot)
            *slot = Slot{address, text.size(), value};
        return value;
    }

private:
    static constexpr std::size_t kSlots = 64;

    struct Slot {
        quintptr address = 0;
        qsizetype size = -1;
        Value value{};
    };

    std::array<Slot, kSlots> m_slots{};
    SmallTextCache<Value> m_texts;
};

// Day numbers of day-key texts, for loops whose texts repeat a few hundred days with shared
// storage (as texts read from the store do): each storage is read once. Same conditions as
// StoredTextCache.
class StoredDayNumbers
{
public:
    std::optional<qint64> get(const QString& text)
    {
        if (text.size() != 10 || text.isDetached())
            return canonicalDayNumber(text);
        // Keyed by storage address alone: a ten-character text at one address is one text
        // while the texts live. A collision only reads the text again.
        const auto address = reinterpret_cast<quintptr>(text.constData());
        Slot& slot = m_slots[((address >> 4) ^ (address >> 16)) & (kSlots - 1)];
        if (slot.address != address)
            slot = Slot{address, canonicalDayNumber(text)};
        return slot.day;
    }

private:
    static constexpr std::size_t kSlots = 4096; // a power of two, above the days of ten years

    struct Slot {
        quintptr address = 0;
        std::optional<qint64> day;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(kSlots);
};

} // namespace qf
