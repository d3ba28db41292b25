#pragma once

#include "store/EntityInfo.h"
#include "store/SqlValue.h"

#include <optional>
#include <type_traits>
#include <vector>

namespace qf {

// Eq and NotEqual are null-safe (SQL `IS` / `IS NOT`): comparing an optional field with nothing
// finds the absent values. The ordering comparisons are false for absent values.
enum class Compare { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
enum class SortOrder { Ascending, Descending };

namespace detail {

struct Filter {
    int column;
    Compare op;
    SqlValue value;
};

struct SortKey {
    int column;
    SortOrder order;
};

struct QuerySpec {
    std::vector<Filter> filters; // all must hold
    std::vector<SortKey> sort;
    std::optional<qint64> limit;
};

// A query compares an interned column with a plain text: looking a row up keeps no new text.
template <class V>
struct QueryValueOf {
    using type = V;
};
template <>
struct QueryValueOf<InternedText> {
    using type = QString;
};
template <class V>
using QueryValue = typename QueryValueOf<V>::type;

} // namespace detail

// Which rows of T to read, in which order. Values are bound as parameters; column names come
// from T's field list. Example:
//   Query<SalesRow>().where(&SalesRow::appleID, id).whereBetween(&SalesRow::day, from, to)
//       .orderBy(&SalesRow::day, SortOrder::Descending).limit(1)
template <class T>
class Query {
public:
    template <class V>
    Query& where(V T::*field, const detail::QueryValue<V>& value)
    {
        return where(field, Compare::Equal, value);
    }

    template <class V>
    Query& where(V T::*field, Compare op, const detail::QueryValue<V>& value)
    {
        m_spec.filters.push_back({detail::columnOf(field), op, detail::toSqlValue(value)});
        return *this;
    }

    // Both ends included.
    template <class V>
    Query& whereBetween(V T::*field, const detail::QueryValue<V>& low, const detail::QueryValue<V>& high)
    {
        where(field, Compare::GreaterOrEqual, low);
        return where(field, Compare::LessOrEqual, high);
    }

    // Several calls sort by the first, then the next; ties keep the order rows were written in.
    template <class V>
    Query& orderBy(V T::*field, SortOrder order = SortOrder::Ascending)
    {
        m_spec.sort.push_back({detail::columnOf(field), order});
        return *this;
    }

    Query& limit(qint64 count)
    {
        m_spec.limit = count;
        return *this;
    }

    const detail::QuerySpec& spec() const { return m_spec; }

private:
    detail::QuerySpec m_spec;
};

} // namespace qf
