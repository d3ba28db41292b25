/*
 * Renders metric values, testing the formatter first because calling an empty std::function
 * throws.
 */
#include "insight/Comparison.h"

namespace qf::Brain {

QString Comparison::Metric::render(double value) const
{
    return text ? text(value) : QString::number(value);
}

} // namespace qf::Brain
