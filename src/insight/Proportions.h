#pragma once

#include <QtGlobal>

namespace qf {

// The pooled two-proportion z statistic of a out of b (earlier) against c out of d (recent);
// 0 when the pooled variance is not above 0.
double twoProportionZ(double a, double b, double c, double d);

} // namespace qf
