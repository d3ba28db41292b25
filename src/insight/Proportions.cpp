/*
 * Scales the difference of the two proportions by a standard error taken from both samples
 * together.
 */
#include "insight/Proportions.h"

#include <cmath>

namespace qf {

double twoProportionZ(double a, double b, double c, double d)
{
    const double pooled = (a + c) / (b + d);
    const double variance = (1 / b + 1 / d) * (1 - pooled) * pooled;
    if (!(variance > 0))
        return 0;
    return (c / d - a / b) / std::sqrt(variance);
}

} // namespace qf
