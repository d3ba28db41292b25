/*
 * Maps values linearly between a domain and a range, and picks round numbers for axes. The tick
 * list and the fitted domain both take their step from niceStep(), so with the same count a fitted
 * domain normally starts and ends on a tick. Fitting settles only the domain; the range is set
 * separately.
 */
#include "ui/chart/LinearScale.h"

#include <algorithm>
#include <cmath>

namespace qf {

LinearScale::LinearScale(double domainStart, double domainEnd, double rangeStart, double rangeEnd)
    : m_d0(domainStart), m_d1(domainEnd), m_r0(rangeStart), m_r1(rangeEnd)
{
}

void LinearScale::setDomain(double start, double end)
{
    m_d0 = start;
    m_d1 = end;
}

void LinearScale::setRange(double start, double end)
{
    m_r0 = start;
    m_r1 = end;
}

double LinearScale::position(double value) const
{
    // A domain of one value would divide by zero, so it lands mid-range. Values outside the domain
    // are extrapolated, not clamped.
    if (m_d1 == m_d0)
        return (m_r0 + m_r1) / 2;
    return m_r0 + (value - m_d0) / (m_d1 - m_d0) * (m_r1 - m_r0);
}

double LinearScale::value(double position) const
{
    if (m_r1 == m_r0)
        return m_d0;
    return m_d0 + (position - m_r0) / (m_r1 - m_r0) * (m_d1 - m_d0);
}

double LinearScale::niceStep(double span, int count)
{
    span = std::abs(span);
    // Written negated so that NaN also falls back to 1.
    if (!(span > 0) || !std::isfinite(span))
        return 1;
    const double raw = span / std::max(1, count);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double error = raw / power;
    double factor = 1;
    // The thresholds are the geometric means of neighbouring factors 1, 2, 5 and 10. Span 94 with
    // count 5 gives raw 18.8, error 1.88, step 20.
    if (error >= std::sqrt(50.0))
        factor = 10;
    else if (error >= std::sqrt(10.0))
        factor = 5;
    else if (error >= std::sqrt(2.0))
        factor = 2;
    return factor * power;
}

std::vector<double> LinearScale::ticks(int count) const
{
    std::vector<double> out;
    const double lo = std::min(m_d0, m_d1);
    const double hi = std::max(m_d0, m_d1);
    const double step = niceStep(hi - lo, count);
    // The tolerance keeps an end tick that division pushed slightly off a whole number.
    const double first = std::ceil(lo / step - 1e-9);
    const double last = std::floor(hi / step + 1e-9);
    for (double i = first; i <= last && out.size() < 1000; i += 1) {
        // Multiplying the index avoids the drift of repeated addition.
        double v = i * step;
        if (std::abs(v) < step * 1e-9)
            v = 0; // no "-0"
        out.push_back(v);
    }
    return out;
}

LinearScale LinearScale::fitted(double dataMin, double dataMax, int count, bool fromZero)
{
    double lo = std::min(dataMin, dataMax);
    double hi = std::max(dataMin, dataMax);
    if (fromZero) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    if (!(hi > lo)) {
        // One value (or none): a span of one step around it.
        if (lo == 0) {
            hi = 1;
        } else {
            const double pad = niceStep(std::abs(lo), count);
            if (fromZero && lo > 0)
                hi = lo + pad, lo = 0;
            else if (fromZero)
                hi = 0;
            else
                lo -= pad, hi += pad;
        }
    }
    // Rounding outward can change the step; a few rounds settle it.
    for (int round = 0; round < 10; ++round) {
        // For 3 to 97 and count 5, step 20 widens to 0 to 100; the next round changes nothing and
        // stops.
        const double step = niceStep(hi - lo, count);
        const double newLo = std::floor(lo / step) * step;
        const double newHi = std::ceil(hi / step) * step;
        if (newLo == lo && newHi == hi)
            break;
        lo = newLo;
        hi = newHi;
    }
    return LinearScale(lo, hi);
}

} // namespace qf
