#pragma once

#include <QtGlobal>

namespace qf::Brain {

// Downloads against ratings.
struct RatingGap {
    qint64 downloads = 0; // first-time downloads so far
    qint64 ratings = 0;   // of the latest rating snapshot
    double average = 0;

    friend bool operator==(const RatingGap&, const RatingGap&) = default;
};

} // namespace qf::Brain
