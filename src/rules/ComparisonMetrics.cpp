/*
 * Builds comparison metrics that carry their own number format: each takes its two values and a
 * closure that turns a value into text, and the two functions differ only in the formatter called.
 */
#include "rules/ComparisonMetrics.h"

#include "insight/Formatters.h"

namespace qf {

Brain::Comparison::Metric percentMetric(const QString& label, double before, double after, bool higherIsBetter,
                                        const icu::Locale& locale)
{
    // The closure holds its own copy of the locale, as it may run after the caller's reference has
    // gone.
    return {label, before, after, [locale](double value) { return wholePercent(value, locale); }, higherIsBetter};
}

Brain::Comparison::Metric countMetric(const QString& label, double before, double after, bool higherIsBetter,
                                      const icu::Locale& locale)
{
    return {label, before, after, [locale](double value) { return compactDecimal(value, locale); }, higherIsBetter};
}

} // namespace qf
