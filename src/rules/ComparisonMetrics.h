#pragma once

#include "insight/Comparison.h"

#include <QString>

#include <unicode/locid.h>

namespace qf {

// A metric of two shares (fractions), shown as whole percents.
Brain::Comparison::Metric percentMetric(const QString& label, double before, double after, bool higherIsBetter,
                                        const icu::Locale& locale);

// A metric of two counts or rates, shown with compactDecimal.
Brain::Comparison::Metric countMetric(const QString& label, double before, double after, bool higherIsBetter,
                                      const icu::Locale& locale);

} // namespace qf
