#pragma once

#include <QList>

#include <utility>

namespace qf {

// What a widget measured at its last few widths: layouts ask for the same few widths many times
// in one pass, and measuring wrapped text lays it out each time.
template <class T>
class WidthCache
{
public:
    // The value kept for the width, else what `measure(width)` gives, kept in place of the
    // oldest when the cache is full.
    template <class Measure>
    T at(int width, Measure measure)
    {
        for (const auto& [at, value] : std::as_const(m_values)) {
            if (at == width)
                return value;
        }
        if (m_values.size() == kWidthsKept)
            m_values.removeFirst();
        m_values.append({width, measure(width)});
        return m_values.last().second;
    }

    void clear() { m_values.clear(); }

private:
    static constexpr qsizetype kWidthsKept = 8;
    QList<std::pair<int, T>> m_values;
};

} // namespace qf
