#pragma once

#include <QString>

namespace qf::Brain {

// A labelled value shown under a suggestion, marked good or bad.
struct Fact {
    QString label;
    QString value;
    bool ok = false; // false: this value is the problem the suggestion is about

    friend bool operator==(const Fact&, const Fact&) = default;
};

} // namespace qf::Brain
