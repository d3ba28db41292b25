#pragma once

#include "insight/InsightTypes.h"
#include "store/ModelContext.h"

#include <QString>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>
#include <unordered_map>

namespace qf {

// Every stored row of one entity type at a time, for one derived computation. Each type is read
// once with no filter and no order; a later ask for the same type gets the same list. A read
// that throws prints one line, counts as an empty list and marks the run incomplete.
// Rows come as copies the context doesn't track, which cost a fraction of tracked objects;
// only rows the run changes in the store are fetched as the context's own objects.
class StoreFetches
{
public:
    // `afterFirstFetch` runs once, right after the first read of the run (tests use it to change
    // the store from another connection).
    explicit StoreFetches(ModelContext& context, std::function<void()> afterFirstFetch = {})
        : m_context(context), m_afterFirstFetch(std::move(afterFirstFetch))
    {
    }

    template <class T>
    std::shared_ptr<const Rows<T>> all()
    {
        return list<T>([this](Rows<T>& rows) {
            std::vector<std::shared_ptr<const T>> read = m_context.read<T>();
            rows.reserve(read.size());
            // The copies are this run's alone, so handing them out as changeable is harmless.
            for (std::shared_ptr<const T>& row : read)
                rows.push_back(std::const_pointer_cast<T>(std::move(row)));
        });
    }

    // The context's own objects, for rows the run may change or remove.
    template <class T>
    std::shared_ptr<const Rows<T>> tracked()
    {
        return list<T>([this](Rows<T>& rows) { rows = m_context.fetch<T>(); });
    }

    // False once a read failed.
    bool complete() const { return m_complete; }
    // Prints the line of a failed read of `what` and marks the run incomplete.
    void markIncomplete(const char* what, const std::exception& error) { failed(what, error); }

private:
    template <class T, class Read>
    std::shared_ptr<const Rows<T>> list(const Read& read)
    {
        const std::type_index type(typeid(T));
        if (const auto found = m_lists.find(type); found != m_lists.end())
            return std::static_pointer_cast<const Rows<T>>(found->second);
        auto rows = std::make_shared<Rows<T>>();
        try {
            read(*rows);
        } catch (const std::exception& error) {
            rows->clear();
            failed(T::entityInfo().table, error);
        }
        m_lists.emplace(type, rows);
        if (m_afterFirstFetch)
            std::exchange(m_afterFirstFetch, {})();
        return rows;
    }

    void failed(const char* type, const std::exception& error);

    ModelContext& m_context;
    std::function<void()> m_afterFirstFetch;
    std::unordered_map<std::type_index, std::shared_ptr<const void>> m_lists;
    bool m_complete = true;
};

} // namespace qf
