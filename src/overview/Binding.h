#pragma once

#include <functional>

namespace qf {

// A value the page reads and writes but someone else owns, so that it outlives the page.
template <class T>
struct Binding
{
    std::function<T()> get;
    std::function<void(const T&)> set;

    // Reads and writes a variable that outlives the binding.
    static Binding to(T& storage)
    {
        return {[&storage] { return storage; }, [&storage](const T& value) { storage = value; }};
    }
};

} // namespace qf
