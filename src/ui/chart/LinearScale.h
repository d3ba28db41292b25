#pragma once

#include <vector>

namespace qf {

// A linear map from a domain of values to a range of pixels, with "nice" mark values.
class LinearScale
{
public:
    LinearScale() = default;
    LinearScale(double domainStart, double domainEnd, double rangeStart = 0, double rangeEnd = 1);

    void setDomain(double start, double end);
    void setRange(double start, double end);
    double domainStart() const { return m_d0; }
    double domainEnd() const { return m_d1; }
    double rangeStart() const { return m_r0; }
    double rangeEnd() const { return m_r1; }

    double position(double value) const;
    double value(double position) const;

    // Mark values at a round step inside the domain, about count of them.
    std::vector<double> ticks(int count = 5) const;

    // A step of 1, 2 or 5 times a power of ten, close to span / count.
    static double niceStep(double span, int count);

    // A scale over the data rounded outward to whole steps. fromZero includes 0 (bars);
    // otherwise the data's own extent is used (lines).
    static LinearScale fitted(double dataMin, double dataMax, int count = 5, bool fromZero = true);

private:
    double m_d0 = 0;
    double m_d1 = 1;
    double m_r0 = 0;
    double m_r1 = 1;
};

} // namespace qf
