#pragma once

#include "platform/Locale.h"

#include <QDateTime>
#include <QStringList>

#include <memory>
#include <vector>

namespace qf {

// A linear map from UTC instants to pixels, with mark instants aligned to the calendar of a
// time zone (the Pacific zone on every dashboard chart).
class TimeScale
{
public:
    enum class Unit { day, week, month, year };
    struct Stride
    {
        Unit unit = Unit::day;
        int count = 1;
    };
    struct Marks
    {
        std::vector<qint64> instants; // milliseconds since the epoch
        Stride stride;
    };

    TimeScale();
    TimeScale(const QDateTime& start, const QDateTime& end, double rangeStart = 0, double rangeEnd = 1,
              const icu::TimeZone& zone = pacificTimeZone());

    void setDomain(const QDateTime& start, const QDateTime& end);
    void setDomainMs(qint64 start, qint64 end);
    void setRange(double start, double end);
    qint64 startMs() const { return m_start; }
    qint64 endMs() const { return m_end; }
    double rangeStart() const { return m_r0; }
    double rangeEnd() const { return m_r1; }
    const icu::TimeZone& zone() const { return *m_zone; }

    double position(const QDateTime& instant) const;
    double positionMs(double ms) const;
    QDateTime instant(double position) const;
    double instantMs(double position) const;

    // Midnights (in the zone) of every stride-th day, week, month or year inside the domain.
    Marks marks(Stride stride) const;
    // The stride that gives about count marks.
    Marks marks(int count = 5) const;
    Stride automaticStride(int count) const;

    // "Mar 3" for days and weeks, "Mar" for months (with the year on January and on the first
    // mark), "2025" for years, in the locale and the scale's zone.
    QStringList labels(const Marks& marks, const icu::Locale& locale = userLocale()) const;

private:
    qint64 m_start = 0;
    qint64 m_end = 1;
    double m_r0 = 0;
    double m_r1 = 1;
    std::shared_ptr<const icu::TimeZone> m_zone;
};

} // namespace qf
